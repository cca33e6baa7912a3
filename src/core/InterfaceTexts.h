#pragma once

#include "core/FileStamp.h"
#include "core/IniFile.h"

#include <QMutex>
#include <QString>

// The interface texts of the language file: one section per language, keys
// by text id ("9001") and by control tag ("502cap", "163hint").
// GetText follows the current language (LAN of section ALLGEMEIN, default
// "Deutsch") and the language file at every call, so messages follow a changed
// setting or file at once; both files are parsed again only when they changed
// on disk (the monitor asks for texts per statement). A missing file, section
// or key gives an empty text. Safe to call from any thread.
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

    mutable QMutex m_mutex;
    mutable FileStamp m_fileStamp;
    mutable IniDocument m_file;
    mutable bool m_fileRead = false;
    QString languageLocked() const;
};

// A hint holds a short part and a long part separated by "|": the tooltip shows
// the short part, the quick help the long part; without "|" both are the whole.
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);
