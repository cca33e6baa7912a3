#pragma once

#include "helpinfo/ProductInfo.h"

#include <QDialog>
#include <memory>

struct AppContext;
namespace Ui {
class TFInfo;
}

// The information dialog: version, publisher, and links to the web site and
// the support team's mail address. Modal; lives for the whole run.
class TFInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TFInfo(AppContext &ctx, QWidget *parent = nullptr);
    ~TFInfo() override;

    // Opens an address with the desktop's handler; a failure is told to the user.
    void OeffneLink(const QString &address);
    void Label3Click(); // the web address
    void Label6Click(); // the support address, as "mailto:"
    // The addresses shown (the build's, at first); a row whose address is
    // empty is hidden, so no link leads nowhere.
    void SetAddresses(const QString &web, const QString &mail);
    // The publisher's lines, in the interface language.
    void SetPublisher(const QString &lines);

    // How addresses are opened; tests replace it.
    UrlOpener OpenUrl = DesktopOpenUrl;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFInfo> ui;
};
