#pragma once

#include "formats/TableReader.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What the wizard was set to for one kind of file: format, text and data
// formats, and which column of the file fills which field.
struct ImportPreset
{
    QString format;
    formats::ReadSettings settings;
    bool convertFormats = true;
    QMap<QString, QString> mapping; // field -> column of the file; empty: skipped
};

// The user's saved presets by name, kept in one JSON file in a
// folder (the user's config folder), rewritten atomically.
class ImportPresets
{
public:
    explicit ImportPresets(QString folder) : m_folder(std::move(folder)) {}

    QStringList Names() const;
    std::optional<ImportPreset> Load(const QString &name) const;
    // Return false with the reason in error when the file cannot be written.
    bool Save(const QString &name, const ImportPreset &preset, QString &error);
    bool Remove(const QString &name, QString &error);

    QString FilePath() const;

private:
    QString m_folder;
};
