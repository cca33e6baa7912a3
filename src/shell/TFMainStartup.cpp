// The main window's own steps of the start-up sequence; features add theirs
// (profiles, import messages, start-up connection) with AddStartupStep.
#include "core/AppContext.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "helpinfo/TFHelpContent.h"
#include "shell/TFArbeite.h"
#include "shell/TFLan.h"
#include "shell/TFMain.h"
#include "shell/WindowRegistry.h"

// Only registers the steps. FormShow later stable-sorts all steps by their StartupStep value, so
// the order of the calls here does not set the run order. A step that comes after Terminate() is
// skipped.
void TFMain::addShellStartupSteps()
{
    AddStartupStep(StartupStep::WorkingClip, [this] {
        // Working() may find no working window; the clip is then not loaded.
        if (TFArbeite *working = Working())
            working->SetClip(m_ctx.paths.ProgramFile(QStringLiteral("ani.gif")));
    });

    AddStartupStep(StartupStep::Markup, [this] {
        const IniFile &s = m_ctx.settings;
        // Without stored values, markup is on and uses the window and button-face colours.
        m_markup.use = s.ReadBool(Settings::General, Settings::UseMarkup, true);
        m_markup.color1 = s.ReadColor(Settings::General, Settings::MarkColor1, Colors::clWindow);
        m_markup.color2 = s.ReadColor(Settings::General, Settings::MarkColor2, Colors::clBtnFace);
    });

    AddStartupStep(StartupStep::MonitorPanels, [this] {
        ShowMonitorPanel(m_ctx.settings.ReadBool(Settings::View, Settings::Summary, true));
        ShowQueryPanel(m_ctx.settings.ReadBool(Settings::View, Settings::Query, true));
    });

    // The language dialog opens only while no language is stored, so it appears on the first start
    // and again after the setting is cleared.
    AddStartupStep(StartupStep::FirstLanguage, [this] {
        if (!m_ctx.settings.ReadString(Settings::General, Settings::Language, QString()).isEmpty())
            return;
        // If the dialog is closed by the title bar, nothing is stored, and the dialog returns at
        // the next start.
        if (TFLan *lan = m_windows.Find<TFLan>())
            prompts().showModal(lan);
    });

    AddStartupStep(StartupStep::ButtonsAndMenuLook, [this] {
        ShowButtonBar(m_ctx.settings.ReadBool(Settings::General, Settings::ShowButtons, true));
        SetMenuLook(m_ctx.settings.ReadBool(Settings::General, Settings::XpLook, true));
    });

    // Applies the language reported by m_ctx.texts. The caption and control texts are set on every
    // registered window.
    AddStartupStep(StartupStep::ApplyLanguage, [this] { ChangeLan(m_ctx.texts.Language()); });

    AddStartupStep(StartupStep::QuickHelp, [this] {
        // The quick help window is off unless the setting is present and true.
        if (!m_ctx.settings.ReadBool(Settings::General, Settings::HelpContent, false))
            return;
        if (TFHelpContent *quickHelp = m_windows.Find<TFHelpContent>())
            quickHelp->show();
    });
}
