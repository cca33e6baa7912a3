/*
 * Builds the first-start language dialog. Each of its two buttons calls choose(), which stores a
 * fixed language name in the settings and then accepts the dialog. The clicks reach the handlers
 * through guarded() wrappers.
 */
#include "shell/TFLan.h"

#include "shell/Guarded.h"

#include "core/AppContext.h"
#include "core/Settings.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFLan.h"

TFLan::TFLan(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFLan>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Locks the dialog to the size the form gave it after setupUi, so the user cannot resize it.
    setFixedSize(size());
    connect(ui->B_Deutsch, &QPushButton::clicked, this, guarded([this] { B_DeutschClick(); }));
    connect(ui->B_Englisch, &QPushButton::clicked, this, guarded([this] { B_EnglischClick(); }));
    CenterOnScreen(this);
}

TFLan::~TFLan() = default;

void TFLan::choose(const QString &language)
{
    // A failed write is reported; the choice then holds for this run only.
    m_ctx.CheckSettingsWrite(m_ctx.settings.WriteString(Settings::General, Settings::Language, language));
    // accept() runs even when the settings write failed, so the dialog still closes with OK.
    accept();
}

void TFLan::B_DeutschClick()
{
    choose(QStringLiteral("Deutsch"));
}

void TFLan::B_EnglischClick()
{
    choose(QStringLiteral("English"));
}
