#pragma once

#include "core/Colors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The parsed content of an INI file, for many reads from one snapshot (the
// language file is read this way once per language change).
// Section and key names compare without regard to case; the first section and
// the first key of a name win. Values are trimmed, a matching pair of enclosing
// quotes is removed, and at most MaxValueLength characters are returned.
class IniDocument
{
public:
    static constexpr int MaxValueLength = 2047;

    // A missing or unreadable file gives an empty document. Files are read as
    // UTF-8, or as Windows-1252 when they are not valid UTF-8.
    static IniDocument Load(const QString &path);
    static IniDocument Parse(const QString &text);

    bool HasValue(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    QStringList Sections() const;

private:
    struct Section
    {
        QString name;
        QHash<QString, QString> values; // case-folded key -> value
    };
    const Section *findSection(const QString &name) const;
    std::vector<Section> m_sections;
};

// The settings file: every read sees the file as it is on disk, every write
// rewrites it at once (atomically, so a crash never leaves half a file), so
// another IniFile on the same path, or another program, sees each write.
// Reads take the file's stamp and parse it again only when it changed (a
// file changed within the last tick of its file system's clock, or on a
// network file system, is parsed on every read: a rewrite in place within
// one tick keeps its stamp). Thread-safe.
// Typed reads follow one rule: a missing file, a missing key or a value that is
// not of the type gives the default the reader passes.
class IniFile
{
public:
    explicit IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or "0x" and hexadecimal digits (which may wrap to a negative value).
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer; any value but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // A colour name or "$" and hexadecimal digits (Colors::StringToColor).
    TColor ReadColor(const QString &section, const QString &key, TColor defaultValue) const;
    bool ValueExists(const QString &section, const QString &key) const;

    // Writes return false when the file could not be written (LastError says
    // why); the old file is then left as it was, byte for byte. An existing
    // file that cannot be read is never written: the rewrite would lose every
    // other key. Line breaks in a value are written as blanks; any other value
    // reads back as written (enclosing blanks and quotes included).
    [[nodiscard]] bool WriteString(const QString &section, const QString &key, const QString &value);
    [[nodiscard]] bool WriteInteger(const QString &section, const QString &key, int value);
    [[nodiscard]] bool WriteBool(const QString &section, const QString &key, bool value); // "1" or "0"
    [[nodiscard]] bool WriteColor(const QString &section, const QString &key, TColor value);
    [[nodiscard]] bool DeleteKey(const QString &section, const QString &key);
    // The system's reason for the last failed write.
    const QString &LastError() const { return m_lastError; }

    // The integer rule of ReadInteger, for other readers of INI texts.
    static bool ParseInteger(const QString &text, int &value);

private:
    bool rewrite(const QString &section, const QString &key, const QString *value);
    std::shared_ptr<const IniDocument> document() const;
    QString m_fileName;
    QString m_lastError;
};
