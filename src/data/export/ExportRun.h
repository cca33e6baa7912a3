#pragma once

#include "access/TFieldInfo.h"
#include "formats/TableFormat.h"

#include <QString>

#include <functional>
#include <vector>

class TMySQLServer;

// The columns of a result as the file formats see them.
std::vector<formats::Column> FormatColumns(const std::vector<TFieldInfo> &infos);

// Streams the rows of sql (run in database on a connection of its own) into
// a file of the given format at path: written under a temporary name and
// renamed into place at the end, so a failure or a cancel leaves whatever
// was at path untouched. progress is told the number of rows written after
// each batch. Returns the number of rows written; raises the server's error,
// EStatementCancelled, or formats::FormatError.
qint64 ExportQuery(TMySQLServer &server, const QString &database, const QString &sql,
                   const formats::WriterInfo &format, const QString &path, const formats::Settings &settings,
                   const std::function<void(qint64 rows)> &progress = {});
