#pragma once

#include "schema/export/StructureScript.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace StructureScript {

// The statements of a script in the order FileText describes, handed to
// out piece by piece (UTF-8, each statement ended by ";" and CR LF).
// afterTable is called right after each base table's CREATE text, with the
// table's name: the rows of a script with data go there.
void WriteStatements(const Entries &entries, const QString &quotedDatabase, bool databaseName,
                     const std::function<void(const QByteArray &)> &out,
                     const std::function<void(const QString &table)> &afterTable = {});

} // namespace StructureScript
