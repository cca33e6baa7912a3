/*
 * Maps the server's column descriptions to the columns the file writers expect, and streams a
 * query's rows batch by batch into a writer. The writer targets a temporary file that is committed
 * only after the writer finishes. For a format without an extension it targets no path at all.
 * Progress is reported after each batch.
 */
#include "data/export/ExportRun.h"

#include "access/TMySQLRowStream.h"
#include "formats/FileSink.h"

#include <optional>

namespace {

formats::ValueKind kindOf(const TFieldInfo &info)
{
    using formats::ValueKind;
    // Codes with no case fall to the default: a charsetNr of 63 gives Binary, anything else gives
    // Text.
    switch (info.fieldType) {
    case 1: // TINYINT
    case 2: // SMALLINT
    case 3: // INT
    case 8: // BIGINT
    case 9: // MEDIUMINT
        return ValueKind::Integer;
    case 13:
        return ValueKind::Year;
    case 0:
    case 246:
        return ValueKind::Decimal;
    case 4:
    case 5:
        return ValueKind::Float;
    case 10:
    case 14:
        return ValueKind::Date;
    case 11:
        return ValueKind::Time;
    case 7:
    case 12:
        return ValueKind::DateTime;
    case 16:
        // Only a length of exactly 1 counts as Boolean; every other length of this code is Binary.
        return info.length == 1 ? ValueKind::Boolean : ValueKind::Binary;
    case 255: // geometry: the server's binary form
        return ValueKind::Binary;
    default:
        return info.charsetNr == 63 ? ValueKind::Binary : ValueKind::Text;
    }
}

} // namespace

std::vector<formats::Column> FormatColumns(const std::vector<TFieldInfo> &infos)
{
    std::vector<formats::Column> columns;
    columns.reserve(infos.size());
    for (const TFieldInfo &info : infos) {
        formats::Column c;
        c.name = info.name;
        c.kind = kindOf(info);
        c.length = int(info.length);
        c.isUnsigned = info.hasFlag(TFieldInfo::UnsignedFlag);
        c.scale = int(info.decimals);
        if (c.kind == formats::ValueKind::Decimal) {
            // The display length holds the sign (signed columns) and the point.
            c.precision = int(info.length) - (info.decimals > 0 ? 1 : 0) - (c.isUnsigned ? 0 : 1);
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

qint64 ExportQuery(TMySQLServer &server, const QString &database, const QString &sql,
                   const formats::WriterInfo &format, const QString &path, const formats::Settings &settings,
                   const std::function<void(qint64)> &progress)
{
    TMySQLRowStream stream(server);
    stream.Open(database, sql);
    const std::vector<formats::Column> columns = FormatColumns(stream.Columns());
    // A format without a file extension writes no file (the clipboard).
    const bool toFile = !format.extension.isEmpty();
    std::optional<formats::TemporaryTarget> target;
    if (toFile)
        target.emplace(path);
    std::unique_ptr<formats::TableWriter> writer = format.make();
    // An empty path tells the writer it has no file to write.
    writer->begin(toFile ? target->path() : QString(), columns, settings);
    // One cell vector is reused for every row. Each cell is a view into the stream's value buffer,
    // not a copy, so the writer must use it within writeRow.
    std::vector<formats::Cell> cells(columns.size());
    qint64 rows = 0;
    const auto take = [&](const TMySQLValueView *values) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = {QByteArrayView(values[c].data, qsizetype(values[c].size)), values[c].isNull()};
        writer->writeRow(formats::Row(cells));
        ++rows;
    };
    bool more = true;
    while (more) {
        // take runs once per row of the batch. The last call returns false, and its batch is still
        // written and reported.
        more = stream.NextBatch(take);
        if (progress)
            progress(rows);
    }
    writer->finish();
    // Reached only when no call above threw. An exception skips the commit, so the temporary file
    // never replaces path.
    if (target)
        target->commit();
    return rows;
}
