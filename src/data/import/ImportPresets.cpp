/*
 * Keeps every import preset in one JSON object, keyed by preset name, in import-presets.json in
 * the given folder. Each Load, Names, Save and Remove reads the whole file again. Save and Remove
 * write the whole object back through the atomic writer. Fields a preset lacks take the defaults
 * of a default-constructed ReadSettings.
 */
#include "data/import/ImportPresets.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing, unreadable or non-object file gives an empty object. Then Names is empty, Load
    // finds nothing, and Save starts a fresh file.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeAll(const QString &folder, const QString &path, const QJsonObject &all, QString &error)
{
    // The folder is created first, since the first Save may come before it exists.
    QDir().mkpath(folder);
    return AtomicFile::Write(path, QJsonDocument(all).toJson(), AtomicFile::NewFileMode::Default, &error);
}

QString charText(QChar c)
{
    return c.isNull() ? QString() : QString(c);
}

QChar textChar(const QJsonValue &v, QChar fallback)
{
    // A missing or non-string value keeps the fallback; an empty string gives a null character.
    if (!v.isString())
        return fallback;
    const QString s = v.toString();
    return s.isEmpty() ? QChar() : s[0];
}

} // namespace

QString ImportPresets::FilePath() const
{
    return m_folder + QStringLiteral("/import-presets.json");
}

QStringList ImportPresets::Names() const
{
    QStringList names = readAll(FilePath()).keys();
    // JSON keys are unique, so the list has no duplicates; only the order is changed.
    names.sort(Qt::CaseInsensitive);
    return names;
}

std::optional<ImportPreset> ImportPresets::Load(const QString &name) const
{
    const QJsonObject all = readAll(FilePath());
    if (!all.contains(name))
        return std::nullopt;
    const QJsonObject o = all.value(name).toObject();
    ImportPreset preset;
    formats::ReadSettings &s = preset.settings;
    preset.format = o.value("format").toString();
    s.delimiter = textChar(o.value("delimiter"), s.delimiter);
    s.quote = textChar(o.value("quote"), s.quote);
    s.titleRow = o.value("titleRow").toBool(s.titleRow);
    s.encoding = o.value("encoding").toString(s.encoding);
    // Falls back to false, not to the default in s.
    s.fixedWidth = o.value("fixedWidth").toBool(false);
    for (const QJsonValue &w : o.value("fieldWidths").toArray())
        s.fieldWidths.push_back(w.toInt());
    s.dateSeparator = textChar(o.value("dateSeparator"), s.dateSeparator);
    s.timeSeparator = textChar(o.value("timeSeparator"), s.timeSeparator);
    s.thousandsSeparator = o.value("thousandsSeparator").toString(s.thousandsSeparator);
    s.decimalSeparator = o.value("decimalSeparator").toString(s.decimalSeparator);
    s.currency = o.value("currency").toString(s.currency);
    s.trueText = o.value("trueText").toString(s.trueText);
    s.falseText = o.value("falseText").toString(s.falseText);
    // Missing gives an empty part.
    s.part = o.value("part").toString();
    // A missing or unrecognized value leaves the default binary form.
    const QString binary = o.value("binaryValues").toString();
    if (binary == QLatin1String("asRead"))
        s.binaryForm = formats::BinaryForm::AsRead;
    else if (binary == QLatin1String("base64"))
        s.binaryForm = formats::BinaryForm::Base64;
    else if (binary == QLatin1String("hex"))
        s.binaryForm = formats::BinaryForm::Hex;
    // A preset saved before the setting existed keeps the values as they are.
    preset.convertFormats = o.value("convertFormats").toBool(true);
    const QJsonObject mapping = o.value("mapping").toObject();
    for (auto it = mapping.begin(); it != mapping.end(); ++it)
        preset.mapping.insert(it.key(), it.value().toString());
    return preset;
}

bool ImportPresets::Save(const QString &name, const ImportPreset &preset, QString &error)
{
    QJsonObject all = readAll(FilePath());
    const formats::ReadSettings &s = preset.settings;
    QJsonArray widths;
    for (int w : s.fieldWidths)
        widths.append(w);
    QJsonObject mapping;
    for (auto it = preset.mapping.begin(); it != preset.mapping.end(); ++it)
        mapping.insert(it.key(), it.value());
    // A preset of the same name is replaced.
    all.insert(name, QJsonObject{{"format", preset.format},
                                 {"delimiter", charText(s.delimiter)},
                                 {"quote", charText(s.quote)},
                                 {"titleRow", s.titleRow},
                                 {"encoding", s.encoding},
                                 {"fixedWidth", s.fixedWidth},
                                 {"fieldWidths", widths},
                                 {"dateSeparator", charText(s.dateSeparator)},
                                 {"timeSeparator", charText(s.timeSeparator)},
                                 {"thousandsSeparator", s.thousandsSeparator},
                                 {"decimalSeparator", s.decimalSeparator},
                                 {"currency", s.currency},
                                 {"trueText", s.trueText},
                                 {"falseText", s.falseText},
                                 {"part", s.part},
                                 {"binaryValues", s.binaryForm == formats::BinaryForm::AsRead   ? "asRead"
                                                  : s.binaryForm == formats::BinaryForm::Base64 ? "base64"
                                                                                                : "hex"},
                                 {"convertFormats", preset.convertFormats},
                                 {"mapping", mapping}});
    return writeAll(m_folder, FilePath(), all, error);
}

bool ImportPresets::Remove(const QString &name, QString &error)
{
    QJsonObject all = readAll(FilePath());
    // Removing a name that is not there succeeds without writing the file.
    if (!all.contains(name))
        return true;
    all.remove(name);
    return writeAll(m_folder, FilePath(), all, error);
}
