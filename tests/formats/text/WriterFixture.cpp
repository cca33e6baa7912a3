/*
 * Helpers shared by the writer tests: a fixed set of seven columns, rows that use every value
 * kind, a routine that runs a registered writer over them, and ways to read output back. Write
 * looks the writer up by id, begins it with Columns(), feeds each Table row as cells and finishes
 * it. ParseDelimited splits CSV-like text into rows of optional strings, keeping a quoted empty
 * field apart from a missing one. ThroughGnumeric converts a written file to CSV with ssconvert
 * and parses the result. SheetValue and Normalized turn an expected value into the text that a
 * spreadsheet round trip should give, so the two can be compared.
 */
#include "WriterFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace writertest {

using formats::Column;
using formats::ValueKind;

std::vector<Column> Columns()
{
    // Seven columns, in the order every row of Rows fills them; the values after the kind fill
    // further Column members in their declared order.
    std::vector<Column> c(7);
    c[0] = {QStringLiteral("id"), ValueKind::Integer, {}, 11};
    c[1] = {QStringLiteral("txt"), ValueKind::Text, {}, 200};
    c[2] = {QStringLiteral("dec"), ValueKind::Decimal, {}, 32, 30, 10};
    c[3] = {QStringLiteral("big"), ValueKind::Integer, {}, 20, 0, 0, true};
    c[4] = {QStringLiteral("d"), ValueKind::Date, {}, 10};
    c[5] = {QStringLiteral("flag"), ValueKind::Boolean, {}, 1};
    c[6] = {QStringLiteral("blob"), ValueKind::Binary, {}, 20};
    return c;
}

Table Rows(bool all)
{
    // A default Value is NULL. v wraps a C string as a present value, while raw bytes containing
    // zeros are built with explicit lengths.
    const Value null;
    const auto v = [](const char *s) { return Value(QByteArray(s)); };
    // Six rows with ids 1 to 6 use quotes and delimiters, line breaks, a 30-digit decimal, the
    // largest unsigned 64-bit integer, a leap day, non-ASCII text, markup with escapes, and NULLs
    // in every column but id.
    Table rows = {
        {v("1"), v("He said \"hi\"; a,b"), v("12345678901234567890.1234567890"), v("18446744073709551615"),
         v("2024-02-29"), Value(QByteArray("\x01", 1)), Value(QByteArray("\x00\xff", 2))},
        {v("2"), v("line1\r\nline2\nend"), v("-0.5000000000"), v("0"), null, Value(QByteArray("\x00", 1)),
         null},
        {v("3"), v(""), null, null, v("1999-12-31"), null, v("")},
        {v("4"), null, v("0.0000000000"), v("42"), null, null, null},
        {v("5"), v("Grüße 😀 Ünï"), v("1.5000000000"), v("7"), null, null, null},
        {v("6"), v("Straße <b>&amp;</b> tab\there|pipe\\"), v("-99.2500000000"), v("9007199254740993"),
         v("2000-01-01"), null, null},
    };
    // Without all, ids 2 and 5 are dropped. Index 4 is erased first so that index 1 still names id
    // 2; the other order would remove ids 2 and 6. The rows left are ids 1, 3, 4 and 6.
    if (!all) {
        rows.erase(rows.begin() + 4);
        rows.erase(rows.begin() + 1);
    }
    return rows;
}

void Write(const QString &id, const QString &path, const Table &rows, const formats::Settings &settings)
{
    const formats::WriterInfo *info = formats::FindWriter(id);
    // ASSERT in a void function only returns from it, so a missing writer ends Write with a
    // recorded failure.
    ASSERT_NE(info, nullptr) << id.toStdString();
    auto writer = info->make();
    writer->begin(path, Columns(), settings);
    // One cell vector, sized to the column count, is reused for every row; its views point into
    // rows, which stays alive until finish.
    std::vector<formats::Cell> cells(Columns().size());
    for (const auto &row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            cells[i] = row[i] ? formats::Cell{QByteArrayView(*row[i]), false} : formats::Cell{{}, true};
        writer->writeRow(formats::Row(cells));
    }
    writer->finish();
}

std::vector<std::vector<std::optional<QString>>> ParseDelimited(const QString &text, QChar delimiter)
{
    std::vector<std::vector<std::optional<QString>>> rows;
    std::vector<std::optional<QString>> row;
    QString field;
    // quoted records that the current field opened a quote, so an empty quoted field gives ""
    // while an empty unquoted one gives nullopt; any records whether characters were seen since
    // the last line end.
    bool quoted = false, inQuotes = false, any = false;
    const auto endField = [&] {
        row.push_back(quoted || !field.isEmpty() ? std::optional<QString>(field) : std::nullopt);
        field.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (inQuotes) {
            // Inside quotes a doubled quote is one literal quote and a single quote closes the
            // value; delimiters and line ends there stay in the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end, as does a lone CR or LF; a blank line gives a row
            // holding one nullopt.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endField();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    // Text that does not end with a line end still yields its last row, while a final line end
    // adds no empty row. For example, a,"", followed by LF gives one row: "a", "" and nullopt.
    if (any) {
        endField();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool HaveGnumeric()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty();
}

std::optional<std::vector<QStringList>> ThroughGnumeric(const QString &path, const QString &importer)
{
    if (!HaveGnumeric())
        return std::nullopt;
    // The CSV is written beside the input, at its path with .csv appended.
    const QString out = path + QStringLiteral(".csv");
    QStringList args;
    if (!importer.isEmpty())
        args << QStringLiteral("--import-type=") + importer;
    args << QStringLiteral("--export-type=Gnumeric_stf:stf_csv") << path << out;
    QProcess p;
    p.start(QStringLiteral("ssconvert"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    QFile f(out);
    // If no output appears, the failure is recorded and an empty table is returned, unlike the
    // nullopt returned when ssconvert is missing.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "ssconvert wrote nothing: " << p.readAllStandardError().toStdString();
        return std::vector<QStringList>{};
    }
    std::vector<QStringList> rows;
    for (const auto &r : ParseDelimited(QString::fromUtf8(f.readAll()))) {
        QStringList cells;
        for (const auto &c : r)
            cells << c.value_or(QString());
        rows.push_back(cells);
    }
    return rows;
}

QString Normalized(const QString &cell)
{
    // The trimmed text is used only for matching; a cell that is neither a boolean word nor a
    // short number comes back untrimmed.
    const QString t = cell.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    bool ok = false;
    const double d = t.toDouble(&ok);
    int digits = 0;
    for (QChar c : t)
        digits += c.isDigit() ? 1 : 0;
    if (ok && digits <= 15)
        return QString::number(d, 'g', 15);
    return cell;
}

QString SheetValue(const Column &column, const Value &value)
{
    // A NULL value expects an empty cell.
    if (!value)
        return {};
    // Booleans are judged by their first byte only: 0x01 gives 1 and anything else gives 0.
    if (column.kind == ValueKind::Boolean)
        return value->front() == '\x01' ? QStringLiteral("1") : QStringLiteral("0");
    if (column.kind == ValueKind::Binary)
        return QStringLiteral("0x") + QString::fromLatin1(value->toHex().toUpper());
    // Other values are decoded as UTF-8 and normalized the same way as the cells read back.
    return Normalized(QString::fromUtf8(*value));
}

} // namespace writertest
