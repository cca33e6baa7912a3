// Zip + XML files (XLSX, ODS, DOCX) written from the awkward fixture and
// read back with libzip and Qt's XML reader, cell by cell.

#include "../text/WriterFixture.h"
#include "LibraryFixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <map>

using namespace libtest;

namespace {

QByteArray ZipEntry(const QString &path, const char *name)
{
    // The entry is read whole, by the size from its stat. An archive that does not open, a missing
    // entry or a short read all give empty bytes.
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        zip_file_t *file = zip_fopen(archive, name, 0);
        bytes.resize(qsizetype(st.size));
        if (zip_fread(file, bytes.data(), st.size) != zip_int64_t(st.size))
            bytes.clear();
        zip_fclose(file);
    }
    zip_close(archive);
    return bytes;
}

// One cell of a sheet read back from XLSX or ODS XML; a cell the file does not list keeps an empty
// type.
struct SheetCell
{
    QString type;  // the format's value type; empty for an empty cell
    QString value; // the typed value as the file holds it
    QString text;  // the text shown
};
using Grid = std::vector<std::vector<SheetCell>>;

// Days since 1899-12-30 plus the fraction of the day, e.g. 1900-01-01 gives 2 and 1900-01-01
// 12:00:00 gives 2.5. Text longer than a date is read as a timestamp, cut to 19 characters, so
// fractional seconds are dropped.
double ExcelSerial(const QByteArray &text)
{
    const QDateTime t = QDateTime::fromString(QString::fromUtf8(text).left(19),
                                              text.size() > 10 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                               : QStringLiteral("yyyy-MM-dd"));
    return QDate(1899, 12, 30).daysTo(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

Grid ReadXlsx(const QString &path)
{
    QXmlStreamReader xml(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    Grid grid;
    SheetCell *cell = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            int col = 0;
            qsizetype i = 0;
            // The letters of a reference are read as base 26 with A as 1, so C5 is column 3, row 5
            // (grid[4][2]), and AB is 28.
            for (; ref[i].isLetter(); ++i)
                col = col * 26 + (ref[i].unicode() - 'A' + 1);
            const int row = ref.mid(i).toInt();
            // The grid grows to the highest row seen, with every row ColumnCount wide. Cells the
            // sheet leaves out stay typeless, and that is how NULL appears.
            if (grid.size() < size_t(row))
                grid.resize(size_t(row), std::vector<SheetCell>(ColumnCount));
            cell = &grid[size_t(row - 1)][size_t(col - 1)];
            cell->type = xml.attributes().value(QLatin1String("t")).toString();
            // A cell without a t attribute is numeric.
            if (cell->type.isEmpty())
                cell->type = QStringLiteral("n");
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) {
            // Characters XML cannot carry as they are (CR among them) are
            // spelled _xHHHH_ in sheet text.
            static const QRegularExpression escaped(QStringLiteral("_x([0-9A-F]{4})_"));
            QString text = xml.readElementText();
            // Each _xHHHH_ is replaced by its character, e.g. _x000D_ by a carriage return. The
            // next search starts one past the replaced position.
            for (QRegularExpressionMatch m = escaped.match(text); m.hasMatch();
                 m = escaped.match(text, m.capturedStart() + 1))
                text.replace(m.capturedStart(), m.capturedLength(),
                             QChar(m.captured(1).toUShort(nullptr, 16)));
            // v and t both go into the cell opened last: a number's value or an inline string's
            // text.
            cell->value = text;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return grid;
}

TEST(XlsxFile, NumbersDatesAndExactDigits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    WriteFile(QStringLiteral("xlsx"), path, FixtureRows());
    const Grid grid = ReadXlsx(path);
    const auto columns = FixtureColumns();
    const auto rows = FixtureRows();
    // Row 0 of the grid holds the column titles, so data row r is grid row r + 1.
    ASSERT_EQ(grid.size(), rows.size() + 1);
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(grid[0][size_t(c)].value, columns[size_t(c)].name);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            const SheetCell &read = grid[r + 1][size_t(c)];
            // NULL is an empty cell; the empty text a formula cell whose
            // value is the empty text.
            if (!v) {
                // A NULL has no c element at all, so its type stays empty.
                EXPECT_EQ(read.type, QString());
                continue;
            }
            if (v->isEmpty() && c == Txt) {
                EXPECT_EQ(read.type, QStringLiteral("str"));
                EXPECT_EQ(read.value, QString());
                continue;
            }
            if (read.type == QLatin1String("n")) {
                double expected = v->toDouble();
                if (c == Day || c == Stamp)
                    expected = ExcelSerial(*v);
                if (c == Clock)
                    expected = QTime::fromString(QString::fromUtf8(*v)).msecsSinceStartOfDay() / 86400000.0;
                // 838:59:59 cannot be read as a QTime, so its fraction of a day is worked out by
                // hand: 3019199 / 86400, about 34.94.
                if (c == Clock && v->startsWith("838"))
                    expected = (838 * 3600 + 59 * 60 + 59) / 86400.0;
                // The tolerance is relative, 1e-15 of the expected value, so only rounding in the
                // last digits of the serial is allowed.
                EXPECT_NEAR(read.value.toDouble(), expected, std::abs(expected) * 1e-15);
            } else if (read.type == QLatin1String("b")) {
                EXPECT_EQ(read.value, v->at(0) == '\x01' ? "1" : "0");
            } else {
                EXPECT_EQ(read.type, QLatin1String("inlineStr"));
                EXPECT_EQ(read.value, QString::fromUtf8(c == Blob ? Hex(*v) : *v));
            }
        }
    }
    // What must be a number and what must stay text.
    const struct
    {
        size_t row;
        int column;
        const char *type;
    } kinds[] = {{1, Id, "n"},   {1, Dec, "inlineStr"}, {3, Dec, "n"},   {1, Big, "inlineStr"},
                 {2, Big, "n"},  {3, Big, "inlineStr"}, {1, Dbl, "n"},   {3, Dbl, "inlineStr"},
                 {1, Day, "n"},  {4, Day, "inlineStr"}, {1, Clock, "n"}, {2, Clock, "inlineStr"},
                 {1, Flag, "b"}, {1, Blob, "inlineStr"}};
    for (const auto &k : kinds)
        EXPECT_EQ(grid[k.row][size_t(k.column)].type, QLatin1String(k.type)) << k.row << " " << k.column;
}

// A date cell only where the sheet gives the value back: within the last
// day a sheet holds, and to the microsecond through the file's serial (16
// digits: near the year 9999 a time of day is 40 microseconds off);
// every other value is a text cell with all its digits. Checked in the
// file and through Gnumeric, which shows a serial past the last day as a
// year 10000.
TEST(XlsxFile, DatesASheetCannotHoldStayTextWithEveryDigit)
{
    struct Case
    {
        const char *stamp;
        bool dateCell;
        const char *shown; // by Gnumeric (of a date cell: how its text begins)
    };
    const Case cases[] = {
        {"9999-12-31 23:59:59.999999", false, "9999-12-31 23:59:59.999999"},
        {"9999-12-31 23:59:59.5", false, "9999-12-31 23:59:59.5"},
        {"9999-12-31 23:59:59", false, "9999-12-31 23:59:59"},
        {"9999-12-31 00:00:00", true, "9999-12-31"},
        {"2100-01-01 12:00:00", true, "2100-01-01 12:00:00"},
        {"9999-12-31 00:00:00.000001", false, "9999-12-31 00:00:00.000001"},
        {"2999-06-30 12:00:00.000001", false, "2999-06-30 12:00:00.000001"},
        {"2026-12-24 23:59:58.123456", true, "2026-12-24 23:59:58"},
        {"1900-01-01 00:00:00", true, "1900-01-01"},
        {"1899-12-31 23:59:59", false, "1899-12-31 23:59:59"},
    };
    std::vector<std::vector<Value>> rows;
    for (const Case &k : cases) {
        // Every case uses the fifth fixture row, which is all NULL except its id, with only the
        // stamp and day filled in.
        rows.push_back(FixtureRows()[4]);
        rows.back()[Stamp] = V(k.stamp);
        rows.back()[Day] = V("9999-12-31");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    WriteFile(QStringLiteral("xlsx"), path, rows);
    const Grid grid = ReadXlsx(path);
    ASSERT_EQ(grid.size(), rows.size() + 1);
    // Gnumeric's rows are checked only when it gives back any output.
    const std::optional<std::vector<QStringList>> shown = writertest::ThroughGnumeric(path);
    for (size_t r = 0; r < std::size(cases); ++r) {
        const Case &k = cases[r];
        SCOPED_TRACE(k.stamp);
        const SheetCell &cell = grid[r + 1][Stamp];
        if (k.dateCell) {
            EXPECT_EQ(cell.type, QLatin1String("n"));
            // A date cell's serial must stay below the 2958466 bound.
            EXPECT_LT(cell.value.toDouble(), 2958466.0);
        } else {
            EXPECT_EQ(cell.type, QLatin1String("inlineStr"));
            EXPECT_EQ(cell.value, QLatin1String(k.stamp));
        }
        // The plain date 9999-12-31 is a date cell in every row, whatever happens to the stamp.
        EXPECT_EQ(grid[r + 1][Day].type, QLatin1String("n"));
        if (shown) {
            // Gnumeric shows a date cell in its own layout (2026/12/24,
            // milliseconds where there are any), a text cell as it is.
            ASSERT_GT(shown->size(), r + 1);
            const QString stamp = shown->at(r + 1).value(Stamp);
            if (k.dateCell)
                EXPECT_TRUE(QString(stamp)
                                .replace(QLatin1Char('/'), QLatin1Char('-'))
                                .startsWith(QLatin1String(k.shown)))
                    << stamp.toStdString();
            else
                EXPECT_EQ(stamp, QLatin1String(k.shown));
            EXPECT_EQ(shown->at(r + 1).value(Day), QLatin1String("9999/12/31"));
        }
    }
}

Grid ReadOds(const QString &path)
{
    // ODS requires this exact mimetype entry; a missing entry reads as empty bytes and fails the
    // check.
    EXPECT_EQ(ZipEntry(path, "mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    QXmlStreamReader xml(ZipEntry(path, "content.xml"));
    Grid grid;
    SheetCell *cell = nullptr;
    int paragraphs = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            // Character data goes to the last cell opened; text before the first cell is ignored.
            if (xml.isCharacters() && cell)
                cell->text += xml.text();
            continue;
        }
        if (xml.name() == QLatin1String("table-row")) {
            grid.emplace_back();
        } else if (xml.name() == QLatin1String("table-cell")) {
            // Each table-cell is appended to the last row, and later paragraphs, spaces and tabs
            // are added to it.
            grid.back().emplace_back();
            cell = &grid.back().back();
            paragraphs = 0;
            const QXmlStreamAttributes a = xml.attributes();
            cell->type = a.value(QLatin1String("office:value-type")).toString();
            // Whichever typed value attribute is present becomes the cell's value.
            for (const char *name :
                 {"office:value", "office:date-value", "office:time-value", "office:boolean-value"})
                if (a.hasAttribute(QLatin1String(name)))
                    cell->value = a.value(QLatin1String(name)).toString();
        } else if (xml.name() == QLatin1String("p") && cell) {
            // Each paragraph after the first starts a new line, so two paragraphs read as a line,
            // a newline, then another line.
            if (paragraphs++ > 0)
                cell->text += QLatin1Char('\n');
        } else if (xml.name() == QLatin1String("s") && cell) {
            const QString n = xml.attributes().value(QLatin1String("text:c")).toString();
            // text:s stands for text:c spaces, or one space when the count is missing.
            cell->text += QString(n.isEmpty() ? 1 : n.toInt(), QLatin1Char(' '));
        } else if (xml.name() == QLatin1String("tab") && cell) {
            cell->text += QLatin1Char('\t');
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return grid;
}

TEST(OdsFile, TypedCellsAndTextAsShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ods"));
    WriteFile(QStringLiteral("ods"), path, FixtureRows());
    const Grid grid = ReadOds(path);
    const auto rows = FixtureRows();
    ASSERT_EQ(grid.size(), rows.size() + 1);
    // Row 0 is the title row.
    EXPECT_EQ(grid[0][Stamp].text, QLatin1String("stamp"));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            const SheetCell &read = grid[r + 1][size_t(c)];
            if (!v) {
                EXPECT_EQ(read.type, QString());
                continue;
            }
            const QString text = QString::fromUtf8(*v);
            if (read.type == QLatin1String("float")) {
                // Each typed value must match the source text: a float exactly as written, a date
                // with the space turned into T (2024-02-29T13:45:07), and a time as a duration
                // (838:59:59 as PT838H59M59S).
                EXPECT_EQ(read.value, text);
            } else if (read.type == QLatin1String("date")) {
                EXPECT_EQ(read.value, QString(text).replace(QLatin1Char(' '), QLatin1Char('T')));
            } else if (read.type == QLatin1String("time")) {
                const QStringList hms = text.split(QLatin1Char(':'));
                EXPECT_EQ(read.value, QStringLiteral("PT%1H%2M%3S").arg(hms[0], hms[1], hms[2]));
            } else if (read.type == QLatin1String("boolean")) {
                EXPECT_EQ(read.value, v->at(0) == '\x01' ? "true" : "false");
            } else {
                EXPECT_EQ(read.type, QLatin1String("string"));
                // ODF cells hold lines, not line-end characters.
                EXPECT_EQ(read.text, c == Blob
                                         ? QString::fromLatin1(Hex(*v))
                                         : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            }
        }
    }
    const struct
    {
        size_t row;
        int column;
        const char *type;
    } kinds[] = {{1, Id, "float"},     {1, Dec, "string"},   {3, Dec, "float"},  {1, Big, "string"},
                 {2, Big, "float"},    {1, Day, "date"},     {1, Stamp, "date"}, {1, Clock, "time"},
                 {2, Clock, "string"}, {1, Flag, "boolean"}, {4, Txt, "string"}};
    for (const auto &k : kinds)
        EXPECT_EQ(grid[k.row][size_t(k.column)].type, QLatin1String(k.type)) << k.row << " " << k.column;
}

TEST(DocxFile, TableWithRepeatedHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    WriteFile(QStringLiteral("docx"), path, FixtureRows());
    const QByteArray document = ZipEntry(path, "word/document.xml");
    QXmlStreamReader xml(document);
    std::vector<QStringList> table;
    bool headerRepeats = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Each tr starts a row and each tc a cell; t, br and tab add to the last cell, so line
        // breaks inside a value come back as a single newline.
        if (xml.name() == QLatin1String("tr"))
            table.emplace_back();
        else if (xml.name() == QLatin1String("tc"))
            table.back().append(QString());
        else if (xml.name() == QLatin1String("t"))
            table.back().back() += xml.readElementText();
        else if (xml.name() == QLatin1String("br"))
            table.back().back() += QLatin1Char('\n');
        else if (xml.name() == QLatin1String("tab"))
            table.back().back() += QLatin1Char('\t');
        else if (xml.name() == QLatin1String("tblHeader"))
            headerRepeats = table.size() == 1;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(headerRepeats);
    const auto rows = FixtureRows();
    ASSERT_EQ(table.size(), rows.size() + 1);
    EXPECT_EQ(table[0].join(QLatin1Char(',')), QLatin1String("id,txt,dec,big,dbl,day,stamp,clock,flag,blob"));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            // NULL is an empty cell and CRLF reads back as one newline; the blob is shown as hex
            // and the flag as True or False.
            QString expected =
                v ? QString::fromUtf8(*v).replace(QLatin1String("\r\n"), QLatin1String("\n")) : QString();
            if (v && c == Blob)
                expected = QString::fromLatin1(Hex(*v));
            if (v && c == Flag)
                expected = v->at(0) == '\x01' ? QStringLiteral("True") : QStringLiteral("False");
            EXPECT_EQ(table[r + 1][c], expected);
        }
    }
}

// A character XML cannot carry is named with its row and column, as the
// other writers do, and nothing is written: the value is never replaced.
TEST(ZipFiles, ControlCharactersAreReportedNotReplaced)
{
    struct Case
    {
        const char *format;
        Value text;
    };
    // Each byte sequence is placed in the txt of the second row.
    const Case cases[] = {
        {"docx", QByteArray("a\x01b")}, {"docx", QByteArray("\x1b[0m")}, {"docx", QByteArray("x\x0by")},
        {"docx", V("\xef\xbf\xbe")},    {"ods", QByteArray("a\x01b")},   {"ods", QByteArray("\x1b[0m")},
        {"ods", QByteArray("x\x0by")},  {"ods", V("\xef\xbf\xbf")},
    };
    for (const Case &k : cases) {
        // The value is traced as hex, because its raw bytes would not print.
        SCOPED_TRACE(testing::Message() << k.format << " " << k.text->toHex().constData());
        QTemporaryDir dir;
        auto rows = FixtureRows();
        rows[1][Txt] = k.text;
        try {
            WriteFile(QString::fromLatin1(k.format), dir.filePath(QStringLiteral("out")), rows);
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            // The error names the row and column of the value, here the second row's txt.
            EXPECT_TRUE(e.message().contains(QLatin1String("Row 2, column txt")))
                << e.message().toStdString();
        }
        // A failed export leaves the directory empty, with no partial file at the target name or
        // elsewhere.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
