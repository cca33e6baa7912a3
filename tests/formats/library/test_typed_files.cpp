// Files with typed fields (SQLite, dBase, Paradox, SPSS) written from the
// awkward fixture and read back through each format's own library.

#include "../text/WriterFixture.h"
#include "LibraryFixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QVariant>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}
#include <readstat.h>
#include <shapefil.h>
#include <sqlite3.h>

using namespace libtest;

namespace {

// Reads the value's text as a double. The value must not be NULL; text that is not a number gives
// 0.
double Number(const Value &v)
{
    return QByteArray(*v).toDouble();
}

// Fixture flags are one byte, 0x01 for true and 0x00 for false.
bool Truth(const Value &v)
{
    return v->at(0) == '\x01';
}

TEST(SqliteFile, KeepsTypesDigitsNullAndBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.sqlite"));
    formats::Settings settings;
    // A double quote in the table name checks that the writer quotes it; the SELECT below doubles
    // that quote to reach the same table.
    settings.tableName = QStringLiteral("awk\"ward");
    WriteFile(QStringLiteral("sqlite"), path, FixtureRows(), settings);

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM \"awk\"\"ward\" ORDER BY rowid", -1, &select, nullptr),
              SQLITE_OK);
    // Digits a double cannot hold stay text; dates stay ISO text.
    const int storage[ColumnCount] = {SQLITE_INTEGER, SQLITE_TEXT, SQLITE_TEXT, SQLITE_TEXT,    SQLITE_FLOAT,
                                      SQLITE_TEXT,    SQLITE_TEXT, SQLITE_TEXT, SQLITE_INTEGER, SQLITE_BLOB};
    const auto rows = FixtureRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            if (!v) {
                EXPECT_EQ(sqlite3_column_type(select, c), SQLITE_NULL);
                continue;
            }
            // ASSERT rather than EXPECT, because the byte comparison below means nothing once the
            // storage class differs.
            ASSERT_EQ(sqlite3_column_type(select, c), storage[c]);
            // sqlite3_column_blob gives the raw bytes of TEXT values too, so text columns are
            // compared byte for byte with the fixture, e.g. all thirty digits of row 1's dec.
            const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(select, c)),
                                   sqlite3_column_bytes(select, c));
            // Doubles are compared as numbers and the flag as 0 or 1, because their stored bytes
            // are not the fixture's text.
            if (c == Dbl)
                EXPECT_EQ(sqlite3_column_double(select, c), Number(v));
            else if (c == Flag)
                EXPECT_EQ(sqlite3_column_int(select, c), Truth(v) ? 1 : 0);
            else
                EXPECT_EQ(bytes, *v);
        }
    }
    // Exactly the five fixture rows, in insertion order, and nothing more.
    EXPECT_EQ(sqlite3_step(select), SQLITE_DONE);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

TEST(DbaseFile, KeepsDigitsDatesAndFlags)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.dbf"));
    WriteFile(QStringLiteral("dbase"), path, FixtureRows());

    DBFHandle dbf = DBFOpen(path.toUtf8().constData(), "rb");
    ASSERT_NE(dbf, nullptr);
    // With no encoding set in the settings, the writer marks the table as UTF-8.
    EXPECT_STREQ(DBFGetCodePage(dbf), "UTF-8");
    // N is numeric, C character, D date and L logical; stamp, clock and the hex of the blob are
    // kept as character fields.
    const char types[ColumnCount] = {'N', 'C', 'N', 'N', 'N', 'D', 'C', 'C', 'L', 'C'};
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(DBFGetNativeFieldType(dbf, c), types[c]) << c;
    const auto rows = FixtureRows();
    ASSERT_EQ(DBFGetRecordCount(dbf), int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            const QByteArray read = DBFReadStringAttribute(dbf, int(r), c);
            // dBase text has no NULL apart from ''.
            if (!v) {
                EXPECT_TRUE(DBFIsAttributeNULL(dbf, int(r), c));
                continue;
            }
            // A dBase date is stored as YYYYMMDD, so 2024-02-29 reads back as 20240229. A flag
            // reads back as T or F, and the blob as 0x hex, e.g. the bytes 00 FF 27 22 as
            // 0x00FF2722.
            if (c == Day)
                EXPECT_EQ(read, QByteArray(*v).replace('-', ""));
            else if (c == Flag)
                EXPECT_EQ(read, Truth(v) ? "T" : "F");
            else if (c == Blob)
                EXPECT_EQ(read, Hex(*v));
            else
                EXPECT_EQ(read, *v);
        }
    }
    DBFClose(dbf);
}

QStringList FilesIn(const QTemporaryDir &dir)
{
    // Hidden files are listed too, so a leftover temporary file would show up. The list is sorted
    // by name, which is why expected lists read out.cpg before out.dbf.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray Contents(const QString &path)
{
    QFile f(path);
    // The placeholder text makes a missing file compare unequal to any expected content instead of
    // looking like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The header's code-page byte where dBase has one for the character set;
// otherwise only the .cpg beside the table names it, and the wizard says
// so. Gnumeric, which reads the byte, shows the umlauts of a Windows-1252
// table as they are.
TEST(DbaseFile, CodePageMarkedWhereDbaseHasOneElseNamedBesideIt)
{
    struct Case
    {
        const char *encoding;
        char mark;
        const char *codePage; // as shapelib reports it
        QByteArray cpg;       // nothing: no .cpg
    };
    // Only Windows-1252 gets a header byte and no .cpg. UTF-8 and ISO-8859-1 get a zero byte and a
    // .cpg that holds the encoding name and a newline.
    const Case cases[] = {
        {"Windows-1252", 0x57, "LDID/87", {}},
        {"UTF-8", 0, "UTF-8", "UTF-8\n"},
        {"ISO-8859-1", 0, "ISO-8859-1", "ISO-8859-1\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.dbf"));
        // The emoji row is dropped because Windows-1252 cannot hold it, and row 1 is given
        // umlauts, so the chosen encoding matters to the bytes written.
        auto rows = Without(FixtureRows(), 2);
        rows[0][Txt] = V("Grüße, Ä");
        formats::Settings settings;
        settings.encoding = QString::fromLatin1(k.encoding);
        WriteFile(QStringLiteral("dbase"), path, rows, settings);
        // Byte 29 of the dBase header holds the code-page mark.
        EXPECT_EQ(Contents(path).at(29), k.mark);
        EXPECT_EQ(FilesIn(dir),
                  k.cpg.isEmpty() ? QStringList({"out.dbf"}) : QStringList({"out.cpg", "out.dbf"}));
        if (!k.cpg.isEmpty()) {
            EXPECT_EQ(Contents(dir.filePath(QStringLiteral("out.cpg"))), k.cpg);
        }
        DBFHandle dbf = DBFOpen(path.toUtf8().constData(), "rb");
        ASSERT_NE(dbf, nullptr);
        EXPECT_STREQ(DBFGetCodePage(dbf), k.codePage);
        DBFClose(dbf);

        const formats::WriterInfo *info = formats::FindWriter(QStringLiteral("dbase"));
        ASSERT_TRUE(info->settingsNote);
        const QString note = info->settingsNote(settings);
        // The wizard note is non-empty exactly when a .cpg is written, and it then names the
        // encoding.
        EXPECT_EQ(note.isEmpty(), k.cpg.isEmpty()) << note.toStdString();
        if (!note.isEmpty()) {
            EXPECT_TRUE(note.contains(QLatin1String(k.encoding))) << note.toStdString();
        }

        // Gnumeric is consulted only where there is a header byte to read. Row 0 of its output
        // holds the titles, so row 1 is the first data row.
        if (k.mark && writertest::HaveGnumeric()) {
            const auto shown = writertest::ThroughGnumeric(path, QStringLiteral("Gnumeric_xbase:xbase"));
            ASSERT_TRUE(shown && shown->size() > 1);
            EXPECT_EQ(shown->at(1).value(Txt), QStringLiteral("Grüße, Ä"));
        }
    }
}

// FLOAT and DOUBLE fields carry decimals, so readers take 0.1 and 1.5e300
// as fractions, not as whole numbers they cannot parse.
TEST(DbaseFile, DoublesAreNumericFieldsWithDecimals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.dbf"));
    auto rows = Without(FixtureRows(), 2);
    // After the emoji row is dropped, index 1 is the fixture's second row, so its -2.5e-300
    // becomes 0.1.
    rows[1][Dbl] = V("0.1");
    WriteFile(QStringLiteral("dbase"), path, rows);
    DBFHandle dbf = DBFOpen(path.toUtf8().constData(), "rb");
    ASSERT_NE(dbf, nullptr);
    int width = 0, decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(dbf, Dbl, nullptr, &width, &decimals), FTDouble);
    EXPECT_GT(decimals, 0);
    // Fewer decimals than the width minus one leaves room in the field for at least a leading
    // digit and the decimal point.
    EXPECT_LT(decimals, width - 1);
    DBFClose(dbf);
    const auto shown = writertest::ThroughGnumeric(path, QStringLiteral("Gnumeric_xbase:xbase"));
    if (!shown)
        GTEST_SKIP() << "Gnumeric's ssconvert is not installed";
    // One row of titles plus one per data row; rows whose dbl is NULL are skipped below.
    ASSERT_EQ(shown->size(), rows.size() + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        if (!rows[r][Dbl])
            continue;
        EXPECT_EQ(shown->at(r + 1).value(Dbl).toDouble(), QByteArray(*rows[r][Dbl]).toDouble());
    }
}

// The .cpg goes with the table: a failed export leaves the old pair, a
// finished one replaces both, and nothing else is left beside them.
TEST(DbaseFile, TheCpgIsCommittedWithTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.dbf"));
    const QString cpg = dir.filePath(QStringLiteral("out.cpg"));
    // An earlier export's pair is put in place first, so the test can see whether a failed or a
    // finished export touches it.
    for (const auto &[file, bytes] :
         {std::pair{path, QByteArray("old table")}, std::pair{cpg, QByteArray("OLD\n")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    auto bad = Without(FixtureRows(), 2);
    // After the drop, index 2 is the fixture's fourth row; 255 characters in its txt make the
    // writer throw FormatError partway through the rows.
    bad[2][Txt] = QByteArray(255, 'x');
    EXPECT_THROW(WriteFile(QStringLiteral("dbase"), path, bad), formats::FormatError);
    // After the failure, both old files are untouched and no temporary file is left beside them.
    EXPECT_EQ(FilesIn(dir), QStringList({"out.cpg", "out.dbf"}));
    EXPECT_EQ(Contents(path), "old table");
    EXPECT_EQ(Contents(cpg), "OLD\n");

    WriteFile(QStringLiteral("dbase"), path, Without(FixtureRows(), 2));
    EXPECT_EQ(FilesIn(dir), QStringList({"out.cpg", "out.dbf"}));
    // The successful export replaces the .cpg as well, with the default UTF-8 name.
    EXPECT_EQ(Contents(cpg), "UTF-8\n");
    EXPECT_NE(Contents(path), "old table");
}

TEST(ParadoxFile, KeepsTypesInCodePage1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.db"));
    const auto rows = Without(FixtureRows(), 2);
    WriteFile(QStringLiteral("paradox"), path, rows);

    pxdoc_t *doc = PX_new();
    // pxlib returns 0 when the file opens.
    ASSERT_EQ(PX_open_file(doc, path.toUtf8().constData()), 0);
    ASSERT_EQ(PX_get_num_fields(doc), ColumnCount);
    ASSERT_EQ(PX_get_num_records(doc), int(rows.size()));
    pxfield_t *fields = PX_get_fields(doc);
    // Id and dbl become Number fields, while dec, big, clock and the blob's hex are kept as Alpha
    // text.
    const char types[ColumnCount] = {pxfNumber, pxfAlpha,     pxfAlpha, pxfAlpha,   pxfNumber,
                                     pxfDate,   pxfTimestamp, pxfAlpha, pxfLogical, pxfAlpha};
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(fields[c].px_ftype, types[c]) << c;
    // One record buffer is reused for every row. Fields are read left to right, and data moves
    // past each field by its length.
    QByteArray record(PX_get_recordsize(doc), '\0');
    QStringDecoder cp1252("windows-1252");
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_NE(PX_get_record(doc, int(r), record.data()), nullptr);
        char *data = record.data();
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            const int len = fields[c].px_flen;
            QString read;
            int present = 0;
            switch (fields[c].px_ftype) {
            case pxfNumber: {
                double d = 0;
                // present is 1 for a value and 0 for NULL. Numbers are compared only here, which
                // is why id and dbl are skipped after the NULL checks.
                present = PX_get_data_double(doc, data, len, &d);
                if (present) {
                    EXPECT_EQ(d, Number(v));
                }
                break;
            }
            case pxfDate: {
                long days = 0;
                present = PX_get_data_long(doc, data, len, &days);
                int y = 0, m = 0, d = 0;
                PX_SdnToGregorian(days + 1721425, &y, &m, &d);
                read = QDate(y, m, d).toString(Qt::ISODate);
                break;
            }
            case pxfTimestamp: {
                double ms = 0;
                present = PX_get_data_double(doc, data, len, &ms);
                // A timestamp is milliseconds, split into whole days and the rest of the day, e.g.
                // 129600000 ms is 1 day and 43200000 ms, that is 12:00:00.
                const long days = long(ms / 86400000.0);
                int y = 0, m = 0, d = 0;
                PX_SdnToGregorian(days + 1721425, &y, &m, &d);
                const QTime time = QTime(0, 0).addMSecs(int(ms - days * 86400000.0));
                read = QDate(y, m, d).toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(Qt::ISODate);
                break;
            }
            case pxfLogical: {
                char b = 0;
                present = PX_get_data_byte(doc, data, len, &b);
                read = b ? QStringLiteral("T") : QStringLiteral("F");
                break;
            }
            default: {
                char *text = nullptr;
                // The text comes back in memory allocated by pxlib, which is handed back through
                // the document's own free function once it has been decoded as Windows-1252.
                present = PX_get_data_alpha(doc, data, len, &text);
                if (present > 0) {
                    read = cp1252(QByteArray(text));
                    doc->free(doc, text);
                }
                break;
            }
            }
            // The field's raw bytes are kept for the Date NULL check below.
            const QByteArray raw(data, len);
            data += len;
            if (!v) {
                // pxlib's reader looks at 8 bytes for the 4 of a Date: the
                // field's own bytes tell NULL.
                if (fields[c].px_ftype == pxfDate)
                    EXPECT_EQ(raw, QByteArray(len, '\0'));
                else
                    EXPECT_EQ(present, 0);
                continue;
            }
            // Paradox alpha has no NULL apart from ''.
            if (v->isEmpty() && c == Txt) {
                EXPECT_EQ(present, 0);
                continue;
            }
            // Every other present value must read as present.
            EXPECT_EQ(present, 1);
            if (c == Dbl || c == Id)
                continue;
            if (c == Flag)
                EXPECT_EQ(read, Truth(v) ? "T" : "F");
            else if (c == Blob)
                EXPECT_EQ(read, QString::fromLatin1(Hex(*v)));
            else
                EXPECT_EQ(read, QString::fromUtf8(*v));
        }
    }
    PX_close(doc);
    PX_delete(doc);
}

// Filled by the two readstat handlers below. names, labels and classes follow variable order, and
// rows grows as values arrive.
struct SavFile
{
    std::vector<QString> names, labels;
    std::vector<readstat_type_class_t> classes;
    std::vector<std::vector<QVariant>> rows; // null QVariant: system-missing
};

// Records each variable in the order readstat reports them; a variable without a label gets a null
// QString.
int onVariable(int, readstat_variable_t *v, const char *, void *context)
{
    auto *sav = static_cast<SavFile *>(context);
    sav->names.push_back(QString::fromUtf8(readstat_variable_get_name(v)));
    const char *label = readstat_variable_get_label(v);
    sav->labels.push_back(label ? QString::fromUtf8(label) : QString());
    sav->classes.push_back(readstat_variable_get_type_class(v));
    return READSTAT_HANDLER_OK;
}

// A row is created on its first value and sized by the variables recorded so far, so every
// variable must be recorded before the first value arrives. System-missing becomes a null
// QVariant, a string a QString, and anything else a double.
int onValue(int row, readstat_variable_t *v, readstat_value_t value, void *context)
{
    auto *sav = static_cast<SavFile *>(context);
    if (size_t(row) >= sav->rows.size())
        sav->rows.resize(size_t(row) + 1, std::vector<QVariant>(sav->names.size()));
    QVariant &cell = sav->rows[size_t(row)][size_t(readstat_variable_get_index(v))];
    if (readstat_value_is_system_missing(value))
        cell = QVariant();
    else if (readstat_variable_get_type_class(v) == READSTAT_TYPE_CLASS_STRING)
        cell = QString::fromUtf8(readstat_string_value(value));
    else
        cell = readstat_double_value(value);
    return READSTAT_HANDLER_OK;
}

TEST(SpssFile, KeepsNamesLabelsAndTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.sav"));
    WriteFile(QStringLiteral("spss"), path, FixtureRows());

    SavFile sav;
    readstat_parser_t *parser = readstat_parser_init();
    readstat_set_variable_handler(parser, onVariable);
    readstat_set_value_handler(parser, onValue);
    // &sav is the context pointer that both handlers receive.
    ASSERT_EQ(readstat_parse_sav(parser, path.toUtf8().constData(), &sav), READSTAT_OK);
    readstat_parser_free(parser);

    const auto columns = FixtureColumns();
    ASSERT_EQ(sav.names.size(), columns.size());
    // A column with a value no double holds exactly becomes text, as does
    // one with the highest double (SPSS's own HIGHEST).
    const bool numeric[ColumnCount] = {true, false, false, false, false, true, true, true, true, false};
    for (int c = 0; c < ColumnCount; ++c) {
        // The variable labels carry the column names; the variable names themselves are not
        // checked.
        EXPECT_EQ(sav.labels[size_t(c)], columns[size_t(c)].name);
        EXPECT_EQ(sav.classes[size_t(c)] == READSTAT_TYPE_CLASS_NUMERIC, numeric[c]) << c;
    }
    // SPSS dates and timestamps are seconds counted from this date, so a date's day count is
    // multiplied by 86400, e.g. 1582-10-15 is 86400.
    const QDate epoch(1582, 10, 14);
    const auto rows = FixtureRows();
    ASSERT_EQ(sav.rows.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r + 1 << " column " << c);
            const Value &v = rows[r][size_t(c)];
            const QVariant &read = sav.rows[r][size_t(c)];
            if (!v) {
                // For NULL, a numeric column must be system-missing (a null QVariant), while a
                // string column, which has no missing value, must read as empty text.
                EXPECT_EQ(numeric[c] ? read : QVariant(read.toString().isEmpty()),
                          numeric[c] ? QVariant() : QVariant(true));
                continue;
            }
            switch (c) {
            case Day:
                EXPECT_EQ(read.toDouble(),
                          epoch.daysTo(QDate::fromString(QString::fromUtf8(*v), Qt::ISODate)) * 86400.0);
                break;
            case Stamp: {
                const QDateTime t =
                    QDateTime::fromString(QString::fromUtf8(*v), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // Integer division by 1000 keeps whole seconds only; the fixture's stamps have no
                // fraction.
                EXPECT_EQ(read.toDouble(),
                          epoch.daysTo(t.date()) * 86400.0 + t.time().msecsSinceStartOfDay() / 1000);
                break;
            }
            case Clock: {
                // Hours may go past 24 and carry a sign: -01:02:03 gives 3723 seconds, negated to
                // -3723, and 838:59:59 gives 3019199.
                const QList<QByteArray> parts = QByteArray(*v).replace("-", "").split(':');
                const double s = parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
                EXPECT_EQ(read.toDouble(), v->startsWith('-') ? -s : s);
                break;
            }
            case Flag:
                EXPECT_EQ(read.toDouble(), Truth(v) ? 1.0 : 0.0);
                break;
            case Blob:
                EXPECT_EQ(read.toString(), QString::fromLatin1(Hex(*v)));
                break;
            default:
                // The remaining numeric column, id, is compared as a number; txt, dec, big and dbl
                // must keep their text exactly.
                if (numeric[c])
                    EXPECT_EQ(read.toDouble(), Number(v));
                else
                    EXPECT_EQ(read.toString(), QString::fromUtf8(*v));
            }
        }
    }
}

// Values a field cannot hold are reported with row and column, and the
// chosen name never holds a half-written file.
TEST(TypedFiles, ReportValuesTheFieldCannotHold)
{
    struct Case
    {
        const char *format;
        const char *encoding;
        size_t row;
        Value text;
        const char *expected;
    };
    // row is 1-based, as it appears in the expected message.
    const Case cases[] = {
        {"dbase", "Windows-1252", 3, V("Grüße 😀"), "row 3, column txt"},
        {"dbase", "UTF-8", 2, QByteArray(255, 'x'), "row 2, column txt"},
        {"paradox", "UTF-8", 3, V("😀"), "row 3, column txt"},
        {"paradox", "UTF-8", 1, QByteArray(256, 'x'), "row 1, column txt"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out"));
        auto rows = Without(FixtureRows(), 2);
        // A copy of the first row is inserted at the reported position, and its txt is then
        // replaced, e.g. row 3 becomes index 2.
        rows.insert(rows.begin() + qsizetype(k.row - 1), rows.front());
        rows[k.row - 1][Txt] = k.text;
        formats::Settings settings;
        settings.encoding = QString::fromLatin1(k.encoding);
        try {
            WriteFile(QString::fromLatin1(k.format), path, rows, settings);
            // Reached only when the writer did not throw.
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(k.expected))) << e.message().toStdString();
        }
        // The failed export leaves nothing at all in the directory, neither the target name nor a
        // temporary file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
