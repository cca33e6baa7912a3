/*
 * Runs the help viewer. It maps a page name to an HTML file under the program directory for the
 * current language, loads it into the browser and shows hovered links in the status bar. Each
 * window activation reloads the requested page, so links followed since then are dropped when the
 * window comes back. Home loads the contents page without changing the request.
 */
#include "helpinfo/TFHilfe.h"

#include "core/AppContext.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFHilfe.h"

#include <QEvent>
#include <QFileInfo>

TFHilfe::TFHilfe(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TFHilfe>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->B_Home, &QPushButton::clicked, this, &TFHilfe::B_HomeClick);
    connect(ui->B_Schliessen, &QPushButton::clicked, this, &TFHilfe::B_SchliessenClick);
    connect(ui->HTML, qOverload<const QUrl &>(&QTextBrowser::highlighted), this, [this](const QUrl &url) {
        ui->StatusBar1->showMessage(url.isEmpty() ? QString() : url.toString());
    });
    CenterOnScreen(this);
}

TFHilfe::~TFHilfe() = default;

QTextBrowser *TFHilfe::HTML() const
{
    return ui->HTML;
}

QString TFHilfe::PageFile(const QString &page) const
{
    // For the page "inhalt" this is help/<language>/inhalt.html, resolved against the program
    // paths.
    return m_ctx.paths.ProgramFile(QStringLiteral("help/%1/%2.html").arg(m_ctx.texts.Language(), page));
}

void TFHilfe::load(const QString &page)
{
    const QString file = PageFile(page);
    // A missing page shows an empty view; nothing is reported.
    if (!QFileInfo::exists(file)) {
        ui->HTML->clear();
        ui->StatusBar1->clearMessage();
        return;
    }
    ui->HTML->setSource(QUrl::fromLocalFile(file));
}

void TFHilfe::ShowFor(QWidget *over)
{
    const Qt::WindowModality wanted = over ? Qt::ApplicationModal : Qt::NonModal;
    // The modality is changed only when it differs, since that needs the window hidden; the show
    // below brings the window back.
    if (windowModality() != wanted) {
        // Modality only changes on a hidden window.
        hide();
        setWindowModality(wanted);
    }
    if (over)
        PlaceBeside(this, over);
    show();
    raise();
    activateWindow();
}

void TFHilfe::FormActivate()
{
    if (m_requestedPage.isEmpty())
        m_requestedPage = QStringLiteral("inhalt");
    load(m_requestedPage);
}

void TFHilfe::B_HomeClick()
{
    load(QStringLiteral("inhalt"));
}

void TFHilfe::B_SchliessenClick()
{
    hide();
}

bool TFHilfe::event(QEvent *event)
{
    // Handled before the base class, so the page loads as the window becomes active.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}
