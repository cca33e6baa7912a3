/*
 * Builds the options dialog and wires its buttons to local handlers and to the three callbacks
 * OnLanguage, OnHelp and OnStore that the options command sets. It keeps the two mark colours in
 * m_colors and mirrors them on their swatches. Each time the dialog is shown it returns to the
 * general panel. OK closes it only when OnStore is unset or returns true.
 */
#include "app/options/TFOptionen.h"

#include "core/Prompts.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFOptionen.h"

namespace {

// Key n of section CHECKNAMES forbids the character of entry n - 1.
constexpr char16_t kNameCheckCharacters[TFOptionen::NameCheckCount] = {
    u' ', u'Ä', u'ä', u'Ö', u'ö', u'Ü',  u'ü', u'ß', u'&', u'%', u'$', u'§', u'"',
    u'!', u'*', u'+', u'~', u'#', u'\'', u'>', u'<', u'|', u'.', u':', u';', u',',
    u'°', u'^', u'´', u'`', u'/', u'(',  u')', u'=', u'{', u'}', u'[', u']'};

} // namespace

// Numbers outside 1..NameCheckCount give a null QChar instead of reading past the table.
QChar TFOptionen::NameCheckCharacter(int number)
{
    return number >= 1 && number <= NameCheckCount ? QChar(kNameCheckCharacters[number - 1]) : QChar();
}

TFOptionen::TFOptionen(AppContext &, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFOptionen>())
{
    ui->setupUi(this);
    // The title bar gets no context-help button; help is reached through BitBtn1 instead.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->B_Allgemein, &QPushButton::clicked, this, [this] { ShowPanel(true); });
    connect(ui->B_Namen, &QPushButton::clicked, this, [this] { ShowPanel(false); });
    connect(ui->B_Deutsch, &QPushButton::clicked, this, &TFOptionen::B_DeutschClick);
    connect(ui->B_Englisch, &QPushButton::clicked, this, &TFOptionen::B_EnglischClick);
    connect(ui->CB_Limit, &QCheckBox::clicked, this, &TFOptionen::CB_LimitClick);
    connect(ui->B_MarkColor1, &QPushButton::clicked, this, [this] { ChooseMarkColor(1); });
    connect(ui->B_MarkColor2, &QPushButton::clicked, this, [this] { ChooseMarkColor(2); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFOptionen::BitBtn1Click);
    connect(ui->B_OK, &QPushButton::clicked, this, &TFOptionen::B_OKClick);
    connect(ui->B_Abort, &QPushButton::clicked, this, &QDialog::reject);
    // The swatches start at the same defaults as m_colors, so both agree before fill sets the
    // stored colours.
    SetMarkColor(1, Colors::clWindow);
    SetMarkColor(2, Colors::clBtnFace);
    FormShow();
    CenterOnScreen(this);
}

TFOptionen::~TFOptionen() = default;

QCheckBox *TFOptionen::NameCheck(int number) const
{
    // Looks the box up by object name on each call; a number with no CB_n child, such as 0 or 39,
    // gives nullptr.
    return findChild<QCheckBox *>(QStringLiteral("CB_%1").arg(number));
}

TColor TFOptionen::MarkColor(int which) const
{
    // Any value other than 2 selects the first colour, so 0 or 3 act like 1.
    return m_colors[which == 2 ? 1 : 0];
}

void TFOptionen::SetMarkColor(int which, TColor color)
{
    m_colors[which == 2 ? 1 : 0] = color;
    QFrame *swatch = which == 2 ? ui->P_MarkColor2 : ui->P_MarkColor1;
    // The frame's palette is copied, changed in one role and set back, so its other colours stay
    // as they were.
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, Colors::ToQColor(color));
    swatch->setPalette(palette);
}

void TFOptionen::FormShow()
{
    ShowPanel(true);
}

void TFOptionen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The base class runs first; then every showing resets the dialog to the general panel.
    FormShow();
}

void TFOptionen::ShowPanel(bool general)
{
    ui->P_Allgemein->setVisible(general);
    ui->P_Namen->setVisible(!general);
    // The pairs of toggle buttons exclude each other here rather than by
    // auto-exclusiveness, which would keep the unchecked one out of the tab chain.
    ui->B_Allgemein->setChecked(general);
    ui->B_Namen->setChecked(!general);
}

void TFOptionen::SetLanguageButtons(const QString &language)
{
    // Any other string clears both buttons, and store then writes no language.
    ui->B_Deutsch->setChecked(language == QLatin1String("Deutsch"));
    ui->B_Englisch->setChecked(language == QLatin1String("English"));
}

void TFOptionen::B_DeutschClick()
{
    SetLanguageButtons(QStringLiteral("Deutsch"));
    // The buttons are updated before the optional callback, so the choice shows even without a
    // listener.
    if (OnLanguage)
        OnLanguage(QStringLiteral("Deutsch"));
}

void TFOptionen::B_EnglischClick()
{
    SetLanguageButtons(QStringLiteral("English"));
    if (OnLanguage)
        OnLanguage(QStringLiteral("English"));
}

void TFOptionen::CB_LimitClick()
{
    ui->SE_Limit->setEnabled(ui->CB_Limit->isChecked());
}

void TFOptionen::ChooseMarkColor(int which)
{
    QColor color = Colors::ToQColor(MarkColor(which));
    // The swatch changes only when chooseColor returns true; the current colour is its starting
    // value.
    if (prompts().chooseColor(color))
        SetMarkColor(which, Colors::FromQColor(color));
}

void TFOptionen::BitBtn1Click()
{
    if (OnHelp)
        OnHelp(QStringLiteral("einstellungen"));
}

void TFOptionen::B_OKClick()
{
    // With no OnStore set, OK accepts without storing anything.
    if (OnStore && !OnStore())
        return;
    accept();
}
