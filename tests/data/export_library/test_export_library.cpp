// Rows of a real table exported through ExportQuery into the library
// formats: the column types the server reports reach the writers, the
// SQLite file holds every value byte for byte, and a failed export leaves
// the file already at the chosen name as it was.
#include "access/ServerFixture.h"
#include "data/export/ExportRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

namespace {

using Value = std::optional<QByteArray>;

// The fixture gives each test a connected server holding qzexp_lib.awk with four rows, plus a
// temporary folder for the exported files. Row 3 holds 9007199254740993, which is 2^53 + 1 and has
// no exact double, and the largest double. Row 4 is an empty text with NULL in every other column.
class ExportLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        configureForTestServer(server);
        server.Open();
        // The database is dropped before it is created, so a run stopped before TearDown does not
        // make CREATE DATABASE fail on the next run.
        execOrFail(
            server,
            {"DROP DATABASE IF EXISTS qzexp_lib", "CREATE DATABASE qzexp_lib",
             "CREATE TABLE qzexp_lib.awk (id INT PRIMARY KEY, txt VARCHAR(100) CHARACTER SET utf8mb4, "
             "amount DECIMAL(30,10), big BIGINT UNSIGNED, dbl DOUBLE, day DATE, stamp DATETIME, clock TIME, "
             "flag BIT(1), bytes BLOB)",
             "INSERT INTO qzexp_lib.awk VALUES "
             "(1, 'say \"hi\", it''s; a|b\\tc', 12345678901234567890.1234567890, 18446744073709551615, 3.25, "
             "'2024-02-29', '2024-02-29 13:45:07', '838:59:59', b'1', X'00FF2722'), "
             "(2, 'line1\\r\\nline2\\nline3', -0.0000000001, 0, -2.5e-300, '1999-12-31', '1970-01-01 "
             "00:00:00', "
             "'-01:02:03', b'0', ''), "
             "(3, CONCAT('Gr', _utf8mb4 X'C3BC', 'n ', _utf8mb4 X'F09F9880'), 0.5, 9007199254740993, "
             "1.7976931348623157e308, NULL, NULL, '00:00:00', NULL, NULL), "
             "(4, '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    }
    void TearDown() override
    {
        // The drop is tried only when the connection stands, since SetUp can stop before Open has
        // connected.
        if (server.Connected())
            execOrFail(server, {"DROP DATABASE IF EXISTS qzexp_lib"});
    }

    // Reads the table as the server sends it and returns one vector of raw byte values per row, in
    // id order, for comparison against an exported file.
    std::vector<std::vector<Value>> serverRows()
    {
        std::vector<std::vector<Value>> rows;
        forEachRow(server, "SELECT * FROM qzexp_lib.awk ORDER BY id",
                   [&](MYSQL_ROW row, unsigned n, const unsigned long *lengths) {
                       std::vector<Value> values;
                       for (unsigned i = 0; i < n; ++i)
                           values.push_back(row[i] ? Value(QByteArray(row[i], qsizetype(lengths[i])))
                                                   : std::nullopt);
                       rows.push_back(values);
                   });
        return rows;
    }

    // Returns the row count ExportQuery reports. The query runs in qzexp_lib, so the unqualified
    // awk resolves, and tableName names the table inside formats that store one. The SQLite check
    // below reads that table back as awk. The format id must be known to FindWriter, because its
    // result is dereferenced without a check.
    qint64 exportTo(const char *format, const QString &path,
                    const QString &sql = "SELECT * FROM awk ORDER BY id")
    {
        formats::Settings settings;
        settings.tableName = QStringLiteral("awk");
        return ExportQuery(server, QStringLiteral("qzexp_lib"), sql,
                           *formats::FindWriter(QLatin1String(format)), path, settings);
    }

    TMySQLServer server;
    QTemporaryDir dir;
};

TEST_F(ExportLibrary, SqliteFileHoldsTheServersValues)
{
    const QString path = dir.filePath(QStringLiteral("awk.sqlite"));
    // 4 is the fixture's row count.
    ASSERT_EQ(exportTo("sqlite", path), 4);
    sqlite3 *db = nullptr;
    // The file is opened read-only, so the check cannot change what the writer left.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *select = nullptr;
    // The comparison expects the writer to insert the rows in the export's ORDER BY id, so that
    // rowid order matches serverRows.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM awk ORDER BY rowid", -1, &select, nullptr), SQLITE_OK);
    // DECIMAL(30,10) and BIGINT UNSIGNED keep their digits as text.
    const int storage[] = {SQLITE_INTEGER, SQLITE_TEXT, SQLITE_TEXT, SQLITE_TEXT,    SQLITE_FLOAT,
                           SQLITE_TEXT,    SQLITE_TEXT, SQLITE_TEXT, SQLITE_INTEGER, SQLITE_BLOB};
    for (const std::vector<Value> &row : serverRows()) {
        ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
        for (int c = 0; c < int(row.size()); ++c) {
            // row[0] is the id, which is the primary key and never NULL.
            SCOPED_TRACE(testing::Message() << "row " << row[0]->constData() << " column " << c);
            // A server NULL must arrive as SQLite NULL, whatever storage class the column has
            // otherwise.
            if (!row[size_t(c)]) {
                EXPECT_EQ(sqlite3_column_type(select, c), SQLITE_NULL);
                continue;
            }
            const QByteArray &v = *row[size_t(c)];
            // The test stops at the first wrong storage class, since the value accessors below
            // would convert silently and compare meaningless values.
            ASSERT_EQ(sqlite3_column_type(select, c), storage[c]);
            if (c == 4)
                EXPECT_EQ(sqlite3_column_double(select, c), v.toDouble());
            else if (c == 8)
                EXPECT_EQ(sqlite3_column_int(select, c), v == QByteArray(1, '\x01') ? 1 : 0);
            else
                EXPECT_EQ(QByteArray(static_cast<const char *>(sqlite3_column_blob(select, c)),
                                     sqlite3_column_bytes(select, c)),
                          v);
        }
    }
    // After the four server rows, the file must have no row left.
    EXPECT_EQ(sqlite3_step(select), SQLITE_DONE);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Each format first finds a three-byte file "old" at its name. A format that can hold every value
// writes all four rows over that file. Paradox must throw FormatError and leave "old" untouched.
// Without row 3, whose text Paradox cannot hold, it then exports the other three rows.
TEST_F(ExportLibrary, EveryLibraryFormatWritesTheRowsOrReportsAndKeepsTheOldFile)
{
    const struct
    {
        const char *format;
        bool holdsEmoji;
    } cases[] = {{"xlsx", true},  {"docx", true},     {"ods", true},  {"pdf", true},
                 {"dbase", true}, {"paradox", false}, {"spss", true}, {"sqlite", true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.format);
        const QString path = dir.filePath(QStringLiteral("awk.") + QLatin1String(k.format));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        if (k.holdsEmoji) {
            EXPECT_EQ(exportTo(k.format, path), 4);
            // A size above 3 bytes shows the old content was replaced.
            EXPECT_GT(QFile(path).size(), 3);
            continue;
        }
        EXPECT_THROW(exportTo(k.format, path), formats::FormatError);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
        old.close();
        EXPECT_EQ(exportTo(k.format, path, "SELECT * FROM awk WHERE id <> 3 ORDER BY id"), 3);
    }
    // Nothing but the chosen files (and the dBase code page file) is left.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Sorting makes the comparison independent of the order in which the directory is listed.
    names.sort();
    EXPECT_EQ(names, QStringList({"awk.cpg", "awk.dbase", "awk.docx", "awk.ods", "awk.paradox", "awk.pdf",
                                  "awk.spss", "awk.sqlite", "awk.xlsx"}));
}

} // namespace
