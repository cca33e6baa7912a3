#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
namespace Ui {
class TFLan;
}

// The language choice at first start: either button stores the language (LAN)
// and closes with OK; closing by the title bar stores nothing. Its texts are
// fixed, since no language is known yet.
class TFLan : public QDialog
{
    Q_OBJECT

public:
    explicit TFLan(AppContext &ctx, QWidget *parent = nullptr);
    ~TFLan() override;

    void B_DeutschClick();
    void B_EnglischClick();

private:
    void choose(const QString &language);

    std::unique_ptr<Ui::TFLan> ui;
    AppContext &m_ctx;
};
