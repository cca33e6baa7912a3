#pragma once

#include "app/MainFeature.h"

class TFMain;
class TFOptionen;
class TProfileCommands;

// The options command (M_Einstellungen, TaskButton1): fills the options
// dialog from the settings file, shows it, stores it on OK and applies the
// markup colours, the button bar, the quick help and the menu look.
class TOptionsCommands : public TMainFeature
{
public:
    // The standard-profile list reads the profile feature's table, when it
    // was added before this one.
    explicit TOptionsCommands(TFMain &main);

    void M_EinstellungenClick();

private:
    TFOptionen *window();
    void fill(TFOptionen &dialog);
    void store(TFOptionen &dialog);
    void apply();

    TFMain &m_main;
    TProfileCommands *m_profiles;
    TFOptionen *m_window = nullptr;
};
