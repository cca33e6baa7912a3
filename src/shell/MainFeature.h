#pragma once

// The steps of the start-up sequence that runs when the main window is first
// shown, in their order. Steps that share a position run in the order added.
enum class StartupStep {
    WorkingClip = 1,    // the working window's animation
    Markup,             // held row-colour settings
    Profiles,           // open the profile table, fill the profile menu
    ImportMessages,     // the import wizard's message list
    MonitorPanels,      // monitor and query summary visible or not
    FirstLanguage,      // language choice at first start
    ButtonsAndMenuLook, // button bar, flat menu look
    ApplyLanguage,      // ChangeLan with the stored language
    QuickHelp,          // quick-help window at start
    StartConnection,    // standard profile or profile window
};

// One feature of the main window (help commands, profiles, tree, monitor,
// menus, ...): a class in its own files, owned by the main window for the
// whole run. Its constructor takes the MainFrame and wires itself to the
// frame's controls (MainFrame::Control) and hooks (AddStartupStep,
// AddLanguageListener, AddShutdownStep, Provide).
class MainFeature
{
public:
    virtual ~MainFeature() = default;
};
