#pragma once

#include "core/Colors.h"

// The row colours every grid uses, read at start-up and set by the options.
struct MarkupSettings
{
    bool use = true;
    TColor color1 = Colors::clWindow;  // even record numbers
    TColor color2 = Colors::clBtnFace; // odd record numbers
};
