#pragma once

#include "shell/MainFeature.h"

class MainFrame;
class TFOptionen;
class ProfileCommands;

// The options command (M_Einstellungen, TaskButton1): fills the options
// dialog from the settings file, shows it, stores it on OK and applies the
// markup colours, the button bar, the quick help and the menu look. A
// settings write that fails is reported and keeps the dialog open.
class OptionsCommands : public MainFeature
{
public:
    // The standard-profile list reads the profile feature's table, when it
    // was added before this one.
    explicit OptionsCommands(MainFrame &main);

    void M_EinstellungenClick();

private:
    TFOptionen *window();
    void fill(TFOptionen &dialog);
    bool store(TFOptionen &dialog);
    void apply();

    MainFrame &m_main;
    ProfileCommands *m_profiles;
    TFOptionen *m_window = nullptr;
};
