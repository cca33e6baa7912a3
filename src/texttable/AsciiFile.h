#pragma once

#include "texttable/AsciiTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Whole-file reading and writing of text tables.
//
// Values are held per record and column as bytes: the UTF-8 value text for
// ordinary columns, the raw bytes for blob and memo columns; an empty array is
// "no value". Files are written as UTF-8 without BOM and CR LF line ends and
// replaced atomically; a line that is not valid UTF-8 is read as Windows-1252.
namespace AsciiFile {

using Record = QList<QByteArray>;

struct Table
{
    QList<TAsciiFieldInfo> columns;
    QList<Record> records; // one value per column, in column order
};

// The file's text: UTF-8 (a leading BOM is dropped), line by line, or
// Windows-1252 for a line that is not valid UTF-8.
QString decode(const QByteArray &bytes);

// Splits text into lines at CR LF, CR or LF. A final line end does not start
// another line.
QStringList splitLines(QStringView text);

// Parses a whole file. Without readRecords only the columns are read.
Table parse(const QByteArray &bytes, const QString &tableName, bool readRecords = true);

// The items of one record line in column order.
QStringList recordItems(const QList<TAsciiFieldInfo> &columns, const Record &record);

// The file contents for the columns and records: canonical schema line (when
// there are columns) and one line per record, each ended by CR LF. Throws
// EDatabaseError when a value holds a line break, which no line could carry.
QByteArray compose(const QList<TAsciiFieldInfo> &columns, const QList<Record> &records,
                   bool withSchema = true);

// DatabaseName "/" TableName.
QString joinPath(const QString &databaseName, const QString &tableName);
// Appends ".dat" when the last path component has no ".".
QString withDefaultExtension(const QString &path);

// Replaces the file's contents atomically: a temporary file beside it is
// written, flushed and renamed over it, so a failure at any point leaves the
// previous file as it was. A new file is created with mode 0600 (it may hold
// secrets); an existing file keeps its permissions. Throws EDatabaseError.
void writeAtomic(const QString &path, const QByteArray &contents);

// Saves a table: the whole file, or in log mode the record lines appended
// (with the schema line first when the file is new or empty). Nothing is
// written when there are no columns.
void save(const QString &path, const QList<TAsciiFieldInfo> &columns, const QList<Record> &records,
          bool logMode = false);

// Test seam: called after the temporary file has been written and before it
// replaces the file. A hook that throws abandons the save.
void setBeforeCommitHook(std::function<void(const QString &path)> hook);

} // namespace AsciiFile
