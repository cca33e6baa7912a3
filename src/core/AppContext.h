#pragma once

#include "core/IniFile.h"
#include "core/InterfaceTexts.h"
#include "core/LayerTexts.h"
#include "core/Paths.h"

// What every window and command reads: where the files are, the settings file
// (quarzel.ini in the data directory) and the interface texts (lan.ini in the
// program directory). Made once at start-up (or by a test on a temporary
// directory) and passed by reference; it outlives every window.
// While it lives, the lower layers' messages come in the interface language
// (LayerTexts).
struct AppContext
{
    explicit AppContext(const ProgramPaths &p)
        : paths(p), settings(p.DataFile(QStringLiteral("quarzel.ini"))),
          texts(settings, p.ProgramFile(QStringLiteral("lan.ini")))
    {
        m_previousTexts = LayerTexts::Install([this](int id) { return GetText(id); });
    }
    ~AppContext() { LayerTexts::Install(std::move(m_previousTexts)); }
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    QString GetText(int id) const { return texts.GetText(id); }

    // For the result of a settings write: false is reported to the user
    // (which file, and why) through the prompt seam. Returns ok.
    bool CheckSettingsWrite(bool ok) const;
    // The message for a file that could not be saved, in the interface language.
    QString SaveFailedText(const QString &file, const QString &reason) const;

    const ProgramPaths paths;
    IniFile settings;
    const InterfaceTexts texts;

private:
    LayerTexts::Lookup m_previousTexts;
};
