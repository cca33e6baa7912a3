/*
 * Writes the fixture's awkward rows through the text, sheet, clipboard and structured writers and
 * reads each result back with a parser written here or with the external sheet converter,
 * comparing cell by cell with the expected values. The TextWriters fixture gives every test a
 * fresh temporary directory; files go out through Write and come back raw through readAll. plain
 * and Lenient bring expected server values and read-back cells to one text form, so formats that
 * lose types can still be compared. Sheet tests skip without the converter, and tests of values a
 * format cannot hold expect a FormatError naming a 1-based row and column.
 */
#include "WriterFixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace writertest;
using formats::ValueKind;

namespace {

// Returns an empty array when the file cannot be opened; EXPECT rather than ASSERT lets the caller
// go on and fail on the content instead.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The plain text of a value in the files that write values as the server
// does (CSV, XML, JSON strings): flags by the settings' texts, binary as hex.
std::optional<QString> plain(const formats::Column &c, const Value &v)
{
    // NULL maps to nullopt, which matches what ParseDelimited gives for an unquoted empty field,
    // so NULL and an empty string stay distinguishable.
    if (!v)
        return std::nullopt;
    // A flag is decided by its first byte alone: 0x01 gives "True", any other byte "False".
    if (c.kind == ValueKind::Boolean)
        return v->front() == '\x01' ? QStringLiteral("True") : QStringLiteral("False");
    // Binary is written as uppercase hex with a 0x prefix, e.g. the bytes 00 FF become "0x00FF".
    if (c.kind == ValueKind::Binary)
        return QStringLiteral("0x") + QString::fromLatin1(v->toHex().toUpper());
    return QString::fromUtf8(*v);
}

// Numbers as a double holds them, dates in one form.
QString Lenient(QString cell)
{
    // Anything that parses as a double is reprinted with 15 significant digits, so
    // "12345678901234567890.1234567890" becomes "1.23456789012346e+19" on both sides of the
    // comparison.
    bool ok = false;
    const double d = cell.toDouble(&ok);
    if (ok)
        return QString::number(d, 'g', 15);
    // Only a ten-character text with slashes at positions 4 and 7 counts as a date, e.g.
    // "2024/02/29" becomes "2024-02-29"; other texts are returned unchanged.
    if (cell.size() == 10 && cell[4] == u'/' && cell[7] == u'/')
        cell.replace(u'/', u'-');
    return cell;
}

// Each test gets its own QTemporaryDir, so the file names used below can repeat across tests
// without clashing.
class TextWriters : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TextWriters, CsvReadsBackByRfc4180WithNullApartFromEmpty)
{
    formats::Settings s;
    s.titleRow = true;
    // With the title row on, the parsed file must have exactly one row more than the data, and
    // that first row must hold the column names.
    Write(QStringLiteral("csv"), path(QStringLiteral("a.csv")), Rows(), s);
    const auto rows = ParseDelimited(QString::fromUtf8(readAll(path(QStringLiteral("a.csv")))));
    const auto columns = Columns();
    const Table expected = Rows();
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (size_t c = 0; c < columns.size(); ++c)
        EXPECT_EQ(rows[0][c], columns[c].name);
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(rows[r + 1].size(), columns.size()) << r;
        for (size_t c = 0; c < columns.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // plain gives nullopt for NULL, so an empty string only matches if the writer quoted
            // it; an unquoted empty field would read back as NULL.
            EXPECT_EQ(rows[r + 1][c], plain(columns[c], expected[r][c]));
        }
    }
}

TEST_F(TextWriters, TextTakesTheDisplaySettings)
{
    formats::Settings s; // the data window's defaults: ";" "." "," four-digit years
    Write(QStringLiteral("text"), path(QStringLiteral("a.txt")), Rows(), s);
    const auto rows = ParseDelimited(QString::fromUtf8(readAll(path(QStringLiteral("a.txt")))), u';');
    ASSERT_EQ(rows.size(), Rows().size());
    // Default settings group thousands with "." and use "," as the decimal mark, and the
    // fractional digits come through in full.
    EXPECT_EQ(rows[0][2], QStringLiteral("12.345.678.901.234.567.890,1234567890"));
    EXPECT_EQ(rows[0][3], QStringLiteral("18.446.744.073.709.551.615"));
    EXPECT_EQ(rows[0][4], QStringLiteral("2024.02.29"));
    EXPECT_EQ(rows[0][1], QStringLiteral("He said \"hi\"; a,b"));
    EXPECT_EQ(rows[1][1], QStringLiteral("line1\r\nline2\nend"));
    EXPECT_EQ(rows[1][2], QStringLiteral("-0,5000000000"));

    // The second pass changes four settings at once and then checks one effect of each: no
    // grouping, a blank zero, two-digit years, and a tab delimiter that forces the tab inside the
    // text to be quoted.
    s.blankZeros = true;
    s.fourDigitYears = false;
    s.delimiter = u'\t';
    s.thousandsSeparator.clear();
    Write(QStringLiteral("text"), path(QStringLiteral("b.txt")), Rows(), s);
    const auto tsv = ParseDelimited(QString::fromUtf8(readAll(path(QStringLiteral("b.txt")))), u'\t');
    EXPECT_EQ(tsv[0][3], QStringLiteral("18446744073709551615"));
    // A blank zero is written as an unquoted empty field, which the RFC 4180 parse reports as
    // nullopt, the same as NULL.
    EXPECT_EQ(tsv[1][3], std::nullopt); // a zero left blank
    EXPECT_EQ(tsv[2][4], QStringLiteral("99.12.31"));
    EXPECT_EQ(tsv[5][1], QStringLiteral("Straße <b>&amp;</b> tab\there|pipe\\"));
}

TEST_F(TextWriters, FixedWidthLinesUpColumns)
{
    formats::Settings s;
    s.fixedWidth = true;
    s.titleRow = true;
    // Rows(false) leaves four rows, so with the title the file has five lines; SkipEmptyParts
    // drops the empty piece after the final CRLF.
    Write(QStringLiteral("text"), path(QStringLiteral("f.txt")), Rows(false), s);
    const QStringList lines = QString::fromUtf8(readAll(path(QStringLiteral("f.txt"))))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    // Every line, title included, must be padded to the same length as the title line.
    for (const QString &line : lines)
        EXPECT_EQ(line.size(), lines[0].size()) << line.toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("He said \"hi\"; a,b")));
}

TEST_F(TextWriters, SheetFormatsReadBackThroughGnumeric)
{
    if (!HaveGnumeric())
        GTEST_SKIP() << "ssconvert (Gnumeric) is not installed: the sheet formats cannot be read back here";
    // lenient: the reader turns texts that look like numbers into numbers
    // (DIF and HTML have no other way to tell), so a long DECIMAL comes back
    // with the digits a double holds. Dates come back as dates, shown as the
    // reader likes: compared as dates.
    struct Case
    {
        const char *id;
        const char *file;
        bool allRows;
        bool lenient;
    };
    // wq1 is written to a .wk1 name so the converter picks its Lotus importer after the header
    // patch below. Only excelxml gets all rows; DIF and HTML are compared leniently.
    const Case cases[] = {
        {"sylk", "a.slk", false, false}, {"dif", "a.dif", false, true},      {"wk1", "a.wk1", false, false},
        {"wq1", "a.wk1", false, false},  {"excelxml", "a.xml", true, false}, {"html", "a.html", false, true},
    };
    const auto columns = Columns();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const Table expected = Rows(c.allRows);
        formats::Settings s;
        // No grouping, "." decimals and "-" dates keep the written numbers and dates in a form the
        // converter reads as numbers and ISO-like dates.
        s.thousandsSeparator.clear();
        s.decimalSeparator = QStringLiteral(".");
        s.dateSeparator = u'-';
        const QString file = path(QString::fromLatin1(c.file));
        Write(QString::fromLatin1(c.id), file, expected, s);
        if (QLatin1String(c.id) == QLatin1String("wq1")) {
            // No reader here opens Quattro Pro's DOS sheets; their records
            // are Lotus records, which Gnumeric reads once the version in
            // the first record says WK1.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // The header is checked before patching so that a change in the writer's first record
            // fails here instead of giving the converter a damaged file; only the two bytes at
            // offset 4 are replaced.
            ASSERT_EQ(f.read(6), QByteArray("\x00\x00\x02\x00\x20\x51", 6));
            f.seek(4);
            f.write(QByteArray("\x06\x04", 2));
        }
        const auto rows = ThroughGnumeric(file);
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r)
            for (size_t col = 0; col < columns.size(); ++col) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << col);
                // QStringList::value returns an empty string past the end of the row, so a short
                // converted row compares as empty cells rather than crashing.
                QString got = Normalized((*rows)[r].value(int(col)));
                QString want = SheetValue(columns[col], expected[r][col]);
                // The converter may show dates with slashes; every ten-character date cell is
                // turned to dashes to match the expected form.
                if (columns[col].kind == ValueKind::Date && got.size() == 10)
                    got.replace(u'/', u'-');
                if (c.lenient) {
                    got = Lenient(got);
                    want = Lenient(want);
                }
                // HTML flags are compared against 1 or 0 straight from the expected first byte,
                // and NULL against an empty cell, instead of going through SheetValue.
                if (columns[col].kind == ValueKind::Boolean && QLatin1String(c.id) == QLatin1String("html"))
                    EXPECT_EQ(got, expected[r][col]
                                       ? (expected[r][col]->front() == '\x01' ? QStringLiteral("1")
                                                                              : QStringLiteral("0"))
                                       : QString());
                else
                    EXPECT_EQ(got, want);
            }
    }
}

TEST_F(TextWriters, ClassicSheetsStopAtWhatTheyCannotHold)
{
    struct Case
    {
        const char *id;
        const char *where; // row and column named in the message
    };
    // Rows in the message are 1-based: row 2 is the fixture row with the line break, which SYLK
    // and DIF reject first; the Lotus formats accept it and stop at row 5, the emoji row.
    const Case cases[] = {{"sylk", "Row 2, column txt"},
                          {"dif", "Row 2, column txt"},
                          {"wk1", "Row 5, column txt"},
                          {"wq1", "Row 5, column txt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        try {
            // Default settings are used; a Write that returns without throwing is a failure.
            Write(QString::fromLatin1(c.id), path(QStringLiteral("x")), Rows());
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.where))) << e.message().toStdString();
        }
    }
}

TEST_F(TextWriters, Windows1252ReportsTheValueItCannotHold)
{
    formats::Settings s;
    // The emoji in row 5 has no Windows-1252 byte, so the three plain text writers must refuse and
    // name its code point.
    s.encoding = QStringLiteral("Windows-1252");
    for (const char *id : {"csv", "text", "markdown"}) {
        SCOPED_TRACE(id);
        try {
            Write(QString::fromLatin1(id), path(QStringLiteral("w")), Rows(), s);
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Row 5, column txt")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("U+1F600")));
        }
    }
    // What the code page holds is written in it; HTML writes the rest as references.
    Write(QStringLiteral("csv"), path(QStringLiteral("w.csv")), Rows(false), s);
    EXPECT_TRUE(readAll(path(QStringLiteral("w.csv")))
                    .contains("Stra\xdf"
                              "e"));
    // HTML gets all rows: the emoji becomes the decimal character reference 128512, which is
    // 0x1F600, and the page declares the code page in its charset.
    Write(QStringLiteral("html"), path(QStringLiteral("w.html")), Rows(), s);
    const QByteArray html = readAll(path(QStringLiteral("w.html")));
    EXPECT_TRUE(html.contains("Gr\xfc\xdf"
                              "e &#128512;"));
    EXPECT_TRUE(html.contains("charset=\"windows-1252\""));
}

TEST_F(TextWriters, XmlReadsBackWithNullMarked)
{
    Write(QStringLiteral("xml"), path(QStringLiteral("a.xml")), Rows());
    QFile f(path(QStringLiteral("a.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::vector<std::vector<Value>> rows;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row"))
            rows.emplace_back();
        if (xml.isStartElement() && xml.name() == QLatin1String("field")) {
            const auto a = xml.attributes();
            // A NULL field is marked by null="true"; binary fields carry encoding="base64" and are
            // decoded back to raw bytes, every other field is taken as UTF-8 text.
            const bool null = a.value(QLatin1String("null")) == QLatin1String("true");
            const bool base64 = a.value(QLatin1String("encoding")) == QLatin1String("base64");
            // readElementText consumes up to the field's end element, so the loop continues after
            // it.
            const QString text = xml.readElementText();
            if (null)
                rows.back().push_back(std::nullopt);
            else
                rows.back().push_back(base64 ? QByteArray::fromBase64(text.toLatin1()) : text.toUtf8());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    Table expected = Rows();
    // The XML writer writes flags as "1" and "0", not as the raw flag byte, so the expected flag
    // column (index 5) of the two rows that have flags is rewritten to match.
    expected[0][5] = "1";
    expected[1][5] = "0";
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], expected[r]) << r;
}

TEST_F(TextWriters, JsonKeepsTypes)
{
    for (const char *id : {"json", "jsonl"}) {
        SCOPED_TRACE(id);
        const QString file = path(QString::fromLatin1(id));
        Write(QString::fromLatin1(id), file, Rows());
        const QByteArray bytes = readAll(file);
        QJsonArray rows;
        // The json output is one array; jsonl has one object per line, and the empty piece after
        // the final newline is skipped.
        if (QLatin1String(id) == QLatin1String("json")) {
            QJsonParseError error;
            rows = QJsonDocument::fromJson(bytes, &error).array();
            ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        } else {
            for (const QByteArray &line : bytes.split('\n'))
                if (!line.isEmpty())
                    rows.append(QJsonDocument::fromJson(line).object());
        }
        ASSERT_EQ(rows.size(), 6);
        const QJsonObject first = rows[0].toObject();
        EXPECT_EQ(first[QLatin1String("id")], QJsonValue(1));
        EXPECT_EQ(first[QLatin1String("txt")], QJsonValue(QStringLiteral("He said \"hi\"; a,b")));
        // dec is only checked as a number here, because QJsonValue holds it as a double and loses
        // digits; the raw-byte checks below prove all digits were written.
        EXPECT_TRUE(first[QLatin1String("dec")].isDouble());
        EXPECT_TRUE(first[QLatin1String("flag")].isBool() && first[QLatin1String("flag")].toBool());
        EXPECT_EQ(QByteArray::fromBase64(first[QLatin1String("blob")].toString().toLatin1()),
                  QByteArray("\x00\xff", 2));
        EXPECT_EQ(rows[1].toObject()[QLatin1String("txt")],
                  QJsonValue(QStringLiteral("line1\r\nline2\nend")));
        EXPECT_TRUE(rows[1].toObject()[QLatin1String("d")].isNull());
        // An empty string must stay an empty string and not become null.
        EXPECT_EQ(rows[2].toObject()[QLatin1String("txt")], QJsonValue(QString()));
        EXPECT_EQ(rows[4].toObject()[QLatin1String("txt")], QJsonValue(QStringLiteral("Grüße 😀 Ünï")));
        // Every digit stays in the file, beyond what a double holds.
        EXPECT_TRUE(bytes.contains("\"dec\":12345678901234567890.1234567890"));
        EXPECT_TRUE(bytes.contains("\"big\":18446744073709551615"));
    }
}

TEST_F(TextWriters, LdifEntriesReadBack)
{
    formats::Settings s;
    // The comma in the table name must be escaped in the dn, giving "cn=t\,1".
    s.tableName = QStringLiteral("t,1");
    Write(QStringLiteral("ldif"), path(QStringLiteral("a.ldif")), Rows(), s);
    // RFC 2849 read here: "name: value" or "name:: base64", entries apart by empty lines.
    const QList<QByteArray> blocks = readAll(path(QStringLiteral("a.ldif"))).split('\n');
    std::vector<std::map<QByteArray, QByteArray>> entries;
    for (const QByteArray &line : blocks) {
        // A blank line opens a new entry only when the last one already has attributes, so runs of
        // blank lines do not create empty entries; only the version line may precede the first
        // blank line.
        if (line.isEmpty()) {
            if (entries.empty() || !entries.back().empty())
                entries.emplace_back();
            continue;
        }
        if (line.startsWith("version:"))
            continue;
        const qsizetype colon = line.indexOf(':');
        ASSERT_GT(colon, 0);
        const QByteArray name = line.left(colon);
        // "name:: value" marks base64; the value after one or two colons is trimmed of the
        // separating space.
        const bool b64 = line.size() > colon + 1 && line[colon + 1] == ':';
        const QByteArray value = line.mid(colon + (b64 ? 2 : 1)).trimmed();
        entries.back()[name] = b64 ? QByteArray::fromBase64(value) : value;
    }
    // The blank line after the last entry leaves an empty entry, which is dropped before counting.
    if (entries.back().empty())
        entries.pop_back();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0]["dn"], "rowNumber=1,cn=t\\,1");
    EXPECT_EQ(entries[0]["txt"], "He said \"hi\"; a,b");
    EXPECT_EQ(entries[0]["blob"], QByteArray("\x00\xff", 2));
    EXPECT_EQ(entries[1]["txt"], "line1\r\nline2\nend");
    // NULL is written as a missing attribute, while an empty string is present with an empty
    // value.
    EXPECT_EQ(entries[1].count("d"), 0u); // NULL: no attribute
    EXPECT_EQ(entries[2].count("txt"), 1u);
    EXPECT_EQ(entries[2]["txt"], "");
    EXPECT_EQ(entries[4]["txt"], QStringLiteral("Grüße 😀 Ünï").toUtf8());
}

TEST_F(TextWriters, MarkdownAndRtfTablesHoldEveryCell)
{
    Write(QStringLiteral("markdown"), path(QStringLiteral("a.md")), Rows());
    const QStringList lines = QString::fromUtf8(readAll(path(QStringLiteral("a.md"))))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header, separator and six data rows make eight lines.
    ASSERT_EQ(lines.size(), 8);
    // Cells split at pipes that are not escaped.
    const auto cells = [](const QString &line) {
        QStringList out;
        QString cell;
        // Starts at index 1 to skip the leading pipe; each unescaped pipe closes a cell, so the
        // trailing pipe closes the last one.
        for (qsizetype i = 1; i < line.size(); ++i) {
            if (line[i] == u'\\' && i + 1 < line.size()) {
                cell += line[++i];
            } else if (line[i] == u'|') {
                out << cell.trimmed();
                cell.clear();
            } else {
                cell += line[i];
            }
        }
        return out;
    };
    EXPECT_EQ(cells(lines[0]), QStringList({"id", "txt", "dec", "big", "d", "flag", "blob"}));
    // Line breaks inside a cell are written as <br>; lines[3] is data row 1, after the header and
    // separator.
    EXPECT_EQ(cells(lines[3])[1], QStringLiteral("line1<br>line2<br>end"));
    // The escaped pipe and the trailing backslash must come back as text, proving both are escaped
    // in the file.
    EXPECT_EQ(cells(lines[7])[1], QStringLiteral("Straße <b>&amp;</b> tab\there|pipe\\"));

    Write(QStringLiteral("rtf"), path(QStringLiteral("a.rtf")), Rows());
    // The text of each \cell, with the escapes RTF defines undone.
    const QByteArray rtf = readAll(path(QStringLiteral("a.rtf")));
    // Starts with one empty row; each \row appends a new list, so a trailing empty list remains,
    // hence the size check is at least 6, not exactly 6.
    std::vector<QStringList> rows(1);
    QString cell;
    bool inRow = false;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            // Control symbols \\, \{ and \} stand for the literal character.
            if (QByteArrayView("\\{}").contains(rtf[i + 1])) {
                cell += QLatin1Char(rtf[++i]);
                continue;
            }
            // A control word is letters, then an optional signed number, then one optional space
            // that belongs to the word and is not text.
            qsizetype j = i + 1;
            while (j < rtf.size() && QChar::isLetter(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            while (k < rtf.size() && (rtf[k] == '-' || QChar::isDigit(uchar(rtf[k]))))
                ++k;
            const int number = rtf.mid(j, k - j).toInt();
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            i = k - 1;
            if (word == "intbl")
                inRow = true, cell.clear();
            else if (word == "cell")
                rows.back() << cell, cell.clear();
            else if (word == "row")
                rows.emplace_back(), inRow = false;
            else if (word == "line")
                cell += QLatin1Char('\n');
            else if (word == "tab")
                cell += QLatin1Char('\t');
            else if (word == "u") {
                cell += QChar(char16_t(number));
                ++i; // the "?" for readers without Unicode
            }
        } else if (inRow && c != '\r' && c != '\n' && c != '{' && c != '}') {
            cell += QLatin1Char(c);
        }
    }
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0][1], QStringLiteral("He said \"hi\"; a,b"));
    EXPECT_EQ(rows[1][1], QStringLiteral("line1\nline2\nend"));
    EXPECT_EQ(rows[4][1], QStringLiteral("Grüße 😀 Ünï"));
    EXPECT_EQ(rows[5][1], QStringLiteral("Straße <b>&amp;</b> tab\there|pipe\\"));
}

TEST_F(TextWriters, ClipboardHoldsTabsAndATable)
{
    // The clipboard writer takes no path and puts both a tab-separated text and an HTML table on
    // the system clipboard.
    Write(QStringLiteral("clipboard"), QString(), Rows());
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const auto rows = ParseDelimited(data->text(), u'\t');
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1][1], QStringLiteral("line1\r\nline2\nend"));
    EXPECT_EQ(rows[4][1], QStringLiteral("Grüße 😀 Ünï"));
    // Quotes in the HTML table are escaped as &quot;.
    EXPECT_TRUE(data->html().contains(QStringLiteral("<td>He said &quot;hi&quot;; a,b</td>")));
}
