#pragma once

#include <QDialog>
#include <memory>

struct AppContext;
class QTextBrowser;
namespace Ui {
class TFHilfe;
}

// The help viewer: a tool window on top of the others that shows the HTML help
// page requested last, in the current language. Every activation loads the
// requested page again, so the page asked for wins over links followed since.
// Lives for the whole run; shown and hidden, never closed.
class TFHilfe : public QDialog
{
    Q_OBJECT

public:
    explicit TFHilfe(AppContext &ctx, QWidget *parent = nullptr);
    ~TFHilfe() override;

    // The page to show on the next activation ("inhalt" when empty).
    const QString &RequestedPage() const { return m_requestedPage; }
    void SetRequestedPage(const QString &page) { m_requestedPage = page; }

    // The file of a page: program directory/help/<LAN>/<page>.html.
    QString PageFile(const QString &page) const;

    // Shows the viewer. Opened from a modal dialog (over), it is itself
    // modal on top of that dialog, so it takes input, and placed beside it;
    // otherwise it is the usual tool window.
    void ShowFor(QWidget *over);

    void FormActivate();      // load the requested page
    void B_HomeClick();       // load "inhalt"; the requested page stays
    void B_SchliessenClick(); // hide

    QTextBrowser *HTML() const;

protected:
    bool event(QEvent *event) override;

private:
    void load(const QString &page);

    std::unique_ptr<Ui::TFHilfe> ui;
    AppContext &m_ctx;
    QString m_requestedPage;
};
