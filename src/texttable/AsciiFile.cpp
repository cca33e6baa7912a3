/*
 * Reads and writes whole text-table files on top of AsciiFormat: parse decodes the bytes, splits
 * the lines and turns the first into columns and the rest into per-column byte values, while
 * recordItems and compose go the other way. save writes either a full replacement or, in log mode,
 * the old contents with new lines appended, and both paths go through writeAtomic. A test hook set
 * with setBeforeCommitHook is held in one function-local static and runs inside each atomic write.
 */
#include "texttable/AsciiFile.h"

#include "core/AtomicFile.h"
#include "core/LayerTexts.h"
#include "core/TextDecoding.h"

#include "dataset/DatabaseError.h"
#include "texttable/AsciiFormat.h"

#include <QDir>
#include <QFile>

namespace AsciiFile {

namespace {

// The static is created on first use and shared by all saves; an empty function means no hook.
std::function<void(const QString &)> &commitHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

[[noreturn]] void writeFailed(const QString &path, const QString &why)
{
    throw EDatabaseError(
        LayerTexts::Text(LayerTexts::Id::FileNotSaved, {QDir::toNativeSeparators(path), why}));
}

} // namespace

QString decode(const QByteArray &bytes)
{
    return TextDecoding::utf8OrWindows1252PerLine(bytes);
}

// Example: "a\r\nb\n" gives ["a", "b"], "a\n\nb" gives ["a", "", "b"], and empty text gives no
// lines.
QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        // CR LF counts as one line end; without this skip the LF would add an empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

Table parse(const QByteArray &bytes, const QString &tableName, bool readRecords)
{
    Table table;
    const QStringList lines = splitLines(decode(bytes));
    // An empty file yields a table with no columns and no records.
    if (lines.isEmpty())
        return table;
    QStringView schema = lines.front();
    const qsizetype nul = schema.indexOf(QChar(0));
    // The schema line is cut at its first NUL character, and anything after it is ignored.
    if (nul >= 0)
        schema = schema.left(nul);
    QList<int> positions;
    table.columns = AsciiFormat::parseSchema(schema, tableName, &positions);
    if (!readRecords)
        return table;

    table.records.reserve(lines.size() - 1);
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList items = AsciiFormat::splitList(lines[l]);
        Record record;
        record.resize(table.columns.size());
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            // Items are found through the positions from parseSchema; a line with fewer items,
            // such as one whose trailing empty values were omitted, leaves the remaining values
            // empty.
            const int pos = positions[c];
            if (pos >= items.size())
                continue;
            const QString &item = items[pos];
            // Blob columns are read as "0x" hex or raw text; all other columns keep their text as
            // UTF-8 bytes.
            record[c] = table.columns[c].isBinary() ? AsciiFormat::decodeBlobItem(item) : item.toUtf8();
        }
        table.records.append(std::move(record));
    }
    return table;
}

QStringList recordItems(const QList<TAsciiFieldInfo> &columns, const Record &record)
{
    QStringList items;
    items.reserve(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const TAsciiFieldInfo &column = columns[c];
        // A record shorter than the column list counts as empty in its missing columns, and an
        // empty value is written as an empty item even for blob columns.
        const QByteArray value = c < record.size() ? record[c] : QByteArray();
        if (value.isEmpty()) {
            items.append(QString());
            continue;
        }
        if (column.isBinary()) {
            items.append(AsciiFormat::hexBlob(value));
            continue;
        }
        QString text = QString::fromUtf8(value);
        const AsciiKind kind = column.kind();
        // Only string, enum and set texts are cut to the column size; memo text is written in
        // full.
        if (kind == AsciiKind::String || kind == AsciiKind::Enum || kind == AsciiKind::Set)
            text = AsciiFormat::cutToSize(text, column.size);
        items.append(text);
    }
    return items;
}

QByteArray compose(const QList<TAsciiFieldInfo> &columns, const QList<Record> &records, bool withSchema)
{
    QString text;
    auto addLine = [&text](const QString &line) {
        // The check covers the schema line as well and throws before anything is written.
        if (AsciiFormat::hasLineBreak(line))
            throw EDatabaseError(QStringLiteral("A value of a text table cannot contain a line break"));
        text += line;
        text += QLatin1String("\r\n");
    };
    if (withSchema && !columns.isEmpty())
        addLine(AsciiFormat::canonicalSchema(columns));
    for (const Record &record : records)
        addLine(AsciiFormat::joinList(recordItems(columns, record)));
    return text.toUtf8();
}

QString joinPath(const QString &databaseName, const QString &tableName)
{
    return databaseName + u'/' + tableName;
}

QString withDefaultExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // lastIndexOf gives -1 without a slash, so the search then covers the whole path. Example:
    // "dir.x/name" becomes "dir.x/name.dat", while "name.txt" is kept.
    if (path.indexOf(u'.', slash + 1) >= 0)
        return path;
    return path + QStringLiteral(".dat");
}

void writeAtomic(const QString &path, const QByteArray &contents)
{
    QString error;
    std::function<void()> beforeCommit;
    if (commitHook())
        beforeCommit = [&path] { commitHook()(path); }; // may throw: nothing is replaced
    if (!AtomicFile::Write(path, contents, AtomicFile::NewFileMode::OwnerOnly, &error, beforeCommit))
        writeFailed(path, error);
}

void save(const QString &path, const QList<TAsciiFieldInfo> &columns, const QList<Record> &records,
          bool logMode)
{
    // Without columns no value could be represented; writing would only
    // replace whatever the file holds with blank lines.
    if (columns.isEmpty())
        return;
    if (!logMode) {
        writeAtomic(path, compose(columns, records));
        return;
    }
    // Log mode appends. The old contents are copied into the new file so the
    // replacement stays atomic.
    QByteArray contents;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            writeFailed(path, existing.errorString());
        contents = existing.readAll();
        existing.close();
        // With no records and a non-empty file the file is not rewritten; a missing or empty file
        // still gets its schema line.
        if (records.isEmpty() && !contents.isEmpty())
            return; // nothing to append
    }
    // A last line without a line end is ended first, so the new lines do not join it.
    if (!contents.isEmpty() && !contents.endsWith('\n') && !contents.endsWith('\r'))
        contents += "\r\n";
    // The schema line is written only when there is no previous content.
    contents += compose(columns, records, contents.isEmpty());
    writeAtomic(path, contents);
}

void setBeforeCommitHook(std::function<void(const QString &path)> hook)
{
    commitHook() = std::move(hook);
}

} // namespace AsciiFile
