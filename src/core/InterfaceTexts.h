#pragma once

#include "core/IniFile.h"

#include <QString>

// The interface texts of the language file: one section per language, keys
// by text id ("9001") and by control tag ("502cap", "163hint").
// GetText reads the current language (LAN of section ALLGEMEIN, default
// "Deutsch") from the settings at every call, so messages follow a changed
// setting at once. A missing file, section or key gives an empty text.
class InterfaceTexts
{
public:
    InterfaceTexts(const IniFile &settings, QString languageFile)
        : m_settings(settings), m_languageFile(std::move(languageFile))
    {}

    QString GetText(int id) const;
    // The language setting; "Deutsch" when none (or an empty one) is stored.
    QString Language() const;
    const QString &LanguageFile() const { return m_languageFile; }
    // A fresh snapshot of the language file (read once per language change).
    IniDocument LoadLanguageFile() const { return IniDocument::Load(m_languageFile); }

private:
    const IniFile &m_settings;
    QString m_languageFile;
};

// A hint holds a short part and a long part separated by "|": the tooltip shows
// the short part, the quick help the long part; without "|" both are the whole.
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);
