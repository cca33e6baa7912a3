#pragma once

#include "shell/MainFeature.h"

class TFMain;

// The help menu and the help buttons of the button bar: help contents (F1),
// the quick-help window, web help and the information dialog.
class HelpCommands : public MainFeature
{
public:
    explicit HelpCommands(TFMain &main);

    void Inhalt1Click();              // help contents
    void Kurzhilfeeinblenden1Click(); // quick-help window
    void WebInfos1Click();            // the product's web site
    void Infos1Click();               // information dialog, modal

private:
    TFMain &m_main;
};
