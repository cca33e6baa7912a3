#pragma once

#include "core/IniFile.h"
#include "core/InterfaceTexts.h"
#include "core/Paths.h"

// What every window and command reads: where the files are, the settings file
// (quarzel.ini in the data directory) and the interface texts (lan.ini in the
// program directory). Made once at start-up (or by a test on a temporary
// directory) and passed by reference; it outlives every window.
struct AppContext
{
    explicit AppContext(const ProgramPaths &p)
        : paths(p), settings(p.DataFile(QStringLiteral("quarzel.ini"))),
          texts(settings, p.ProgramFile(QStringLiteral("lan.ini")))
    {}
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    QString GetText(int id) const { return texts.GetText(id); }

    const ProgramPaths paths;
    IniFile settings;
    const InterfaceTexts texts;
};
