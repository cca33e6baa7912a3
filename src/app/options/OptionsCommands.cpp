/*
 * Runs the options command: each click fills the options dialog from the settings file, shows it
 * modally, and lets the dialog's OK call back into store. store writes every value and applies the
 * markup colours at once. The dialog is looked up in the window registry, and its three callbacks
 * are bound, only once. After the dialog closes, apply reads the settings again and updates the
 * quick help, button bar and menu look, whether or not OK was pressed. The standard-profile list
 * comes from the profile feature's table when that feature exists and its table is open.
 */
#include "app/options/OptionsCommands.h"

#include "app/options/TFOptionen.h"
#include "app/profiles/ProfileCommands.h"
#include "app/profiles/ProfileTable.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "helpinfo/TFHelpContent.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"
#include "texttable/TAsciiDataset.h"
#include "ui_TFOptionen.h"

namespace {

// The setting value for "no standard profile": written for entry 0 of the combo box, and compared
// against in fill.
const QString kNoStandardProfile = QStringLiteral("0");

} // namespace

// m_profiles may be null when the profile feature is absent; fill checks it before it reads the
// table.
OptionsCommands::OptionsCommands(MainFrame &main) : m_main(main), m_profiles(main.Feature<ProfileCommands>())
{
    main.SetCommand(main.Control<QAction>("M_Einstellungen"), [this] { M_EinstellungenClick(); });
}

TFOptionen *OptionsCommands::window()
{
    // Lookup and callback binding happen on the first successful lookup only; a failed lookup
    // leaves m_window null, so the next click tries again.
    if (!m_window) {
        m_window = m_main.Windows().Find<TFOptionen>();
        if (!m_window)
            return nullptr;
        m_window->OnLanguage = [this](const QString &language) { m_main.ChangeLan(language); };
        m_window->OnHelp = [this](const QString &page) { m_main.ShowHilfe(page); };
        // OnStore runs from the dialog's B_OKClick; when it returns false the dialog stays open
        // with its values.
        m_window->OnStore = [this] { return store(*m_window); };
    }
    return m_window;
}

void OptionsCommands::M_EinstellungenClick()
{
    if (TFOptionen *dialog = window()) {
        // fill must run before the dialog is shown so the controls hold the stored values; store
        // runs inside the modal loop, on OK.
        fill(*dialog);
        dialog->FormShow();
        prompts().showModal(dialog); // OK stores (TFOptionen::B_OKClick)
    }
    // apply also runs when the window could not be found or the dialog was cancelled.
    apply();
}

void OptionsCommands::fill(TFOptionen &dialog)
{
    const IniFile &s = m_main.SettingsFile();
    Ui::TFOptionen &f = dialog.Form();
    using namespace Settings;

    dialog.SetLanguageButtons(s.ReadString(General, Language, DefaultLanguage));

    f.CB_SecureEnd->setChecked(s.ReadBool(General, SecureEnd, true));
    f.CB_SecureDBDelete->setChecked(s.ReadBool(General, SecureDbDelete, true));
    f.CB_SecureTableDelete->setChecked(s.ReadBool(General, SecureTableDelete, true));
    f.CB_ShowButtons->setChecked(s.ReadBool(General, ShowButtons, true));
    f.CB_CatchData->setChecked(s.ReadBool(General, CatchData, false));
    f.CB_Limit->setChecked(s.ReadBool(General, Limit, false));
    f.CB_MarkColor->setChecked(s.ReadBool(General, UseMarkup, true));
    f.SE_Limit->setValue(s.ReadInteger(General, LimitValue, 1)); // clamped by the field
    dialog.SetMarkColor(1, s.ReadColor(General, MarkColor1, Colors::clWindow));
    dialog.SetMarkColor(2, s.ReadColor(General, MarkColor2, Colors::clBtnFace));
    // The limit field is editable only while its box is checked, the same rule CB_LimitClick
    // applies.
    f.SE_Limit->setEnabled(f.CB_Limit->isChecked());

    // Entry 0 stands for "no standard profile"; then the profiles in table order.
    f.CB_StdProf->clear();
    // Entry 0's text comes from the language table; profile names follow from index 1, so table
    // row r becomes entry r + 1.
    f.CB_StdProf->addItem(m_main.GetText(9043));
    if (m_profiles && m_profiles->T_Profile().Active()) {
        const TAsciiDataset &table = m_profiles->T_Profile();
        const TField *name = table.FieldByName(ProfileTable::Name);
        for (qint64 row = 0; row < table.RowCount(); ++row)
            f.CB_StdProf->addItem(name->AsStringAt(row));
    }
    // Example: with profiles A and B and a stored standard of B, the loop finds B at index 2; a
    // stored name not in the list leaves index 0, no standard profile.
    const QString standard = s.ReadString(General, StdProf, kNoStandardProfile);
    int selected = 0;
    if (standard != kNoStandardProfile) {
        for (int i = 1; i < f.CB_StdProf->count(); ++i) {
            if (f.CB_StdProf->itemText(i) == standard) {
                selected = i;
                break;
            }
        }
        // A standard profile and no profiles at all: nothing is selected, and
        // OK keeps the setting as it is.
        if (f.CB_StdProf->count() == 1)
            selected = -1;
    }
    // Index -1 clears the selection, which store reads back as neither 0 nor positive, so StdProf
    // is not written.
    f.CB_StdProf->setCurrentIndex(selected);

    // Check boxes CB_1..CB_38 map to keys "1".."38" of section CheckNames; a missing key reads as
    // checked.
    for (int n = 1; n <= TFOptionen::NameCheckCount; ++n)
        dialog.NameCheck(n)->setChecked(s.ReadBool(CheckNames, QString::number(n), true));
}

bool OptionsCommands::store(TFOptionen &dialog)
{
    IniFile &s = m_main.SettingsFile();
    Ui::TFOptionen &f = dialog.Form();
    using namespace Settings;

    // Every write goes to the file at once; the first one that fails stops
    // the rest, so the message comes once and the dialog keeps its values.
    bool ok = s.WriteBool(General, SecureEnd, f.CB_SecureEnd->isChecked()) &&
              s.WriteBool(General, SecureDbDelete, f.CB_SecureDBDelete->isChecked()) &&
              s.WriteBool(General, SecureTableDelete, f.CB_SecureTableDelete->isChecked()) &&
              s.WriteBool(General, ShowButtons, f.CB_ShowButtons->isChecked()) &&
              s.WriteBool(General, CatchData, f.CB_CatchData->isChecked()) &&
              s.WriteBool(General, Limit, f.CB_Limit->isChecked()) &&
              s.WriteInteger(General, LimitValue, f.SE_Limit->value()) &&
              s.WriteBool(General, UseMarkup, f.CB_MarkColor->isChecked()) &&
              s.WriteColor(General, MarkColor1, dialog.MarkColor(1)) &&
              s.WriteColor(General, MarkColor2, dialog.MarkColor(2));
    // Markup reaches the main window only when all ten general writes succeeded, so a failed save
    // leaves the display unchanged.
    if (ok) {
        MarkupSettings markup;
        markup.use = f.CB_MarkColor->isChecked();
        markup.color1 = dialog.MarkColor(1);
        markup.color2 = dialog.MarkColor(2);
        m_main.SetMarkup(markup);
    }

    // The ok test in the loop condition stops at the first failed write, like the chain above.
    for (int n = 1; ok && n <= TFOptionen::NameCheckCount; ++n)
        ok = s.WriteBool(CheckNames, QString::number(n), dialog.NameCheck(n)->isChecked());

    // The standard profile is written only after every earlier write succeeded.
    const int selected = f.CB_StdProf->currentIndex();
    if (ok && selected == 0)
        ok = s.WriteString(General, StdProf, kNoStandardProfile);
    else if (ok && selected > 0)
        ok = s.WriteString(General, StdProf, f.CB_StdProf->itemText(selected));

    // With neither language button checked, the language setting keeps its old value.
    if (ok && f.B_Deutsch->isChecked())
        ok = s.WriteString(General, Language, QStringLiteral("Deutsch"));
    else if (ok && f.B_Englisch->isChecked())
        ok = s.WriteString(General, Language, QStringLiteral("English"));
    // The combined result goes through CheckSettingsWrite; its return value decides whether
    // B_OKClick closes the dialog.
    return m_main.Context().CheckSettingsWrite(ok);
}

// Whether or not the dialog was confirmed.
void OptionsCommands::apply()
{
    const IniFile &s = m_main.SettingsFile();
    // The quick help is only shown here, never hidden, and only when its window already exists in
    // the registry.
    if (s.ReadBool(Settings::General, Settings::HelpContent, false))
        if (TFHelpContent *quickHelp = m_main.Windows().Find<TFHelpContent>())
            quickHelp->show();
    m_main.ShowButtonBar(s.ReadBool(Settings::General, Settings::ShowButtons, true));
    m_main.SetMenuLook(s.ReadBool(Settings::General, Settings::XpLook, true));
    m_main.Window().update();
}
