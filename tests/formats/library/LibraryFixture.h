#pragma once

#include "formats/FileSink.h"
#include "formats/TableFormat.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// One table of awkward values, as the server sends them (text of each
// value, bytes for the BLOB), written by each writer under test.
namespace libtest {

using formats::Column;
using formats::ValueKind;
using Value = std::optional<QByteArray>; // nothing: NULL

enum Col { Id, Txt, Dec, Big, Dbl, Day, Stamp, Clock, Flag, Blob, ColumnCount };

inline std::vector<Column> FixtureColumns()
{
    auto col = [](const char *name, ValueKind kind, int length, int precision = 0, int scale = 0,
                  bool isUnsigned = false) {
        Column c;
        c.name = QString::fromUtf8(name);
        c.kind = kind;
        c.length = length;
        c.precision = precision;
        c.scale = scale;
        c.isUnsigned = isUnsigned;
        return c;
    };
    return {col("id", ValueKind::Integer, 11),          col("txt", ValueKind::Text, 400),
            col("dec", ValueKind::Decimal, 32, 30, 10), col("big", ValueKind::Integer, 20, 0, 0, true),
            col("dbl", ValueKind::Float, 22, 0, 31),    col("day", ValueKind::Date, 10),
            col("stamp", ValueKind::DateTime, 19),      col("clock", ValueKind::Time, 10),
            col("flag", ValueKind::Boolean, 1),         col("blob", ValueKind::Binary, 65535)};
}

// A binary value as the fixture's readers print it: 0x and upper-case hex.
inline QByteArray Hex(const QByteArray &bytes)
{
    return "0x" + bytes.toHex().toUpper();
}

inline Value V(const char *text)
{
    return QByteArray(text);
}

// Row 3 holds the only characters outside code page 1252 (an emoji).
inline std::vector<std::vector<Value>> FixtureRows()
{
    return {
        {V("1"), V("say \"hi\", it's; a|b\tc"), V("12345678901234567890.1234567890"),
         V("18446744073709551615"), V("3.25"), V("2024-02-29"), V("2024-02-29 13:45:07"), V("838:59:59"),
         QByteArray(1, '\x01'), QByteArray("\x00\xff'\"", 4)},
        {V("2"), V("line1\r\nline2\nline3"), V("-0.0000000001"), V("0"), V("-2.5e-300"), V("1999-12-31"),
         V("1970-01-01 00:00:00"), V("-01:02:03"), QByteArray(1, '\x00'), V("")},
        {V("3"), V("Grüße 😀 Ümlaut"), V("0.5000000000"), V("9007199254740993"), V("1.7976931348623157e308"),
         std::nullopt, std::nullopt, V("00:00:00"), std::nullopt, std::nullopt},
        {V("-2147483648"), V(""), V("-99999999999999999999.9999999999"), std::nullopt, std::nullopt,
         V("1000-01-01"), V("9999-12-31 23:59:59"), std::nullopt, std::nullopt, std::nullopt},
        {V("5"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
    };
}

// Writes rows as ExportQuery does: under a temporary name, renamed into
// place after finish.
inline void WriteFile(const QString &id, const QString &path, const std::vector<std::vector<Value>> &rows,
                      const formats::Settings &settings = {})
{
    const formats::WriterInfo *info = formats::FindWriter(id);
    ASSERT_NE(info, nullptr) << id.toStdString();
    const std::vector<Column> columns = FixtureColumns();
    formats::TemporaryTarget target(path);
    std::unique_ptr<formats::TableWriter> writer = info->make();
    writer->begin(target.path(), columns, settings);
    std::vector<formats::Cell> cells(columns.size());
    for (const std::vector<Value> &row : rows) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = row[c] ? formats::Cell{QByteArrayView(*row[c]), false} : formats::Cell{{}, true};
        writer->writeRow(formats::Row(cells));
    }
    writer->finish();
    target.commit();
}

// The rows without the one that holds an emoji (for the 1252 formats).
inline std::vector<std::vector<Value>> Without(std::vector<std::vector<Value>> rows, size_t index)
{
    rows.erase(rows.begin() + qsizetype(index));
    return rows;
}

} // namespace libtest
