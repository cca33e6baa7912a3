/*
 * Runs the quick-help tool window. It opens at the primary screen's top left and shows the long
 * part of each hint passed to AppHelp. On closing, or when shown from the menu, it asks whether to
 * stop showing it at start, and writes "0" to the HelpContent setting on yes.
 */
#include "helpinfo/TFHelpContent.h"

#include "core/AppContext.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "ui_TFHelpContent.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TFHelpContent::TFHelpContent(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TFHelpContent>()),
      m_ctx(ctx)
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->B_Schliessen, &QPushButton::clicked, this, &TFHelpContent::B_SchliessenClick);
    placeTopLeft();
}

TFHelpContent::~TFHelpContent() = default;

QLabel *TFHelpContent::L_Hilfe() const
{
    return ui->L_Hilfe;
}

void TFHelpContent::placeTopLeft()
{
    QPoint origin;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        origin = screen->availableGeometry().topLeft();
    // Offset 2 and 3 pixels from the available area's corner; with no primary screen, the offset
    // counts from the origin.
    move(origin + QPoint(2, 3));
}

void TFHelpContent::AppHelp(const QString &hint)
{
    ui->L_Hilfe->setText(GetLongHint(hint));
}

void TFHelpContent::showEvent(QShowEvent *event)
{
    // Only a show requested by the program clears the old hint; a spontaneous show from the window
    // system keeps it.
    if (!event->spontaneous())
        ui->L_Hilfe->clear();
    QDialog::showEvent(event);
}

void TFHelpContent::B_SchliessenClick()
{
    if (prompts().askYesNo(m_ctx.GetText(9085)))
        m_ctx.CheckSettingsWrite(
            m_ctx.settings.WriteString(Settings::General, Settings::HelpContent, QStringLiteral("0")));
    hide();
}

void TFHelpContent::reject()
{
    // Escape goes through reject, so it asks the same question as the button.
    B_SchliessenClick();
}

void TFHelpContent::ShowFromMenu()
{
    show();
    raise();
    if (prompts().askYesNo(m_ctx.GetText(9044)))
        m_ctx.CheckSettingsWrite(
            m_ctx.settings.WriteString(Settings::General, Settings::HelpContent, QStringLiteral("0")));
}

void TFHelpContent::closeEvent(QCloseEvent *event)
{
    event->accept();
}
