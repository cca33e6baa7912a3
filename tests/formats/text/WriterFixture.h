#pragma once

#include "formats/TableFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The awkward values every writer is tried on, and readers that are not
// ours: an RFC 4180 parse written here, and Gnumeric's converter.
namespace writertest {

using Value = std::optional<QByteArray>; // nullopt: NULL
using Table = std::vector<std::vector<Value>>;

std::vector<formats::Column> Columns();
// All rows; rows(false) leaves out the rows with a line break and an emoji,
// which the classic sheet formats cannot hold.
Table Rows(bool all = true);

// Writes rows through the writer of id into path.
void Write(const QString &id, const QString &path, const Table &rows, const formats::Settings &settings = {});

// Delimited text as RFC 4180 reads it: a quoted field is a value, an
// unquoted empty field is NULL.
std::vector<std::vector<std::optional<QString>>> ParseDelimited(const QString &text, QChar delimiter = u',');

// The file converted to CSV by Gnumeric's ssconvert and parsed; empty when
// the tool is missing (the caller skips).
std::optional<std::vector<QStringList>> ThroughGnumeric(const QString &path, const QString &importer = {});
bool HaveGnumeric();

// The value a sheet shows for a server value: numbers compared as numbers,
// flags as 1/0, NULL as empty.
QString SheetValue(const formats::Column &column, const Value &value);
QString Normalized(const QString &cell);

} // namespace writertest
