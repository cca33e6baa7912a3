#pragma once

#include "data/querybuilder/QueryModel.h"

#include <QString>

// The query model as a text file (UTF-8): the two header lines, then the
// sections [Options], [Database], [Tables], [Links], [Columns] and [End].
// Entries of the lists are one line each with tab-separated fields, in
// which backslash, tab, carriage return and line feed are written \\, \t,
// \r and \n. The file never holds a host, a user name or a password: it is
// opened on whatever connection the builder runs on.
namespace QueryModelFile {

inline constexpr const char *HeaderLine1 = "# Quarzel - QueryBuilder";
inline constexpr const char *HeaderLine2 = "# Don't change this file !";

QString ToText(const QueryModel &model);
// Parses a file's text; false (with the model untouched) when the text
// lacks the two header lines or its sections do not end with [End].
bool FromText(const QString &text, QueryModel &model);

// Writes the file atomically; false with the reason set when it fails.
bool Save(const QString &fileName, const QueryModel &model, QString &reason);
// Reads the file; false with the reason set (empty when the file is not a
// query model file) when it fails.
bool Load(const QString &fileName, QueryModel &model, QString &reason);

} // namespace QueryModelFile
