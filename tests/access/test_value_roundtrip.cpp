// Values come back from the server exactly as they were: one table with a
// column of every type, every cell written back through the grid model as a
// cell editor that closes unchanged does, and the whole table compared byte
// for byte with what it held before.

#include "test_dataset_support.h"

#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "support/ScriptedPrompts.h"

namespace {

// One column of the test table: its name, its SQL type, the lowest server IntVer that knows the
// type, and optionally the expression snapshot() reads it with.
struct Column
{
    const char *name;
    const char *type;
    quint32 minVersion = 0; // server IntVer that has the type
    // How the snapshot reads the column exactly: HEX of the value unless the
    // value is a number whose HEX would be of its integer part.
    const char *exact = nullptr;
};

// Only inet6 and uuid have a minimum version. The rows below give their values in this same order.
const Column columns[] = {
    {"ti", "tinyint"},
    {"tiu", "tinyint unsigned"},
    {"si", "smallint"},
    {"siu", "smallint unsigned"},
    {"mi", "mediumint"},
    {"miu", "mediumint unsigned"},
    {"i", "int"},
    {"iu", "int unsigned"},
    {"bi", "bigint"},
    {"biu", "bigint unsigned"},
    {"de", "decimal(65,30)", 0, "de"},
    {"de2", "decimal(20,2)", 0, "de2"},
    {"fl", "float", 0, "CAST(fl AS DOUBLE)"},
    {"do", "double", 0, "`do`"},
    {"b1", "bit(1)"},
    {"b64", "bit(64)"},
    {"d", "date"},
    {"t", "time(6)"},
    {"dt", "datetime(6)"},
    {"ts", "timestamp(6) NULL"},
    {"y", "year"},
    {"c", "char(10)"},
    {"vc", "varchar(20)"},
    {"bn", "binary(16)"},
    {"vb", "varbinary(20)"},
    {"tt", "tinytext"},
    {"tx", "text"},
    {"mt", "mediumtext"},
    {"lt", "longtext"},
    {"tb", "tinyblob"},
    {"bl", "blob"},
    {"mb", "mediumblob"},
    {"lb", "longblob"},
    {"en", "enum('a','b','it''s')"},
    {"st", "set('x','y','z')"},
    {"js", "json"},
    {"ip", "inet6", 100500},
    {"uu", "uuid", 100700},
    {"g", "geometry"},
};

// Row values in column order (one SQL expression each); a missing column
// (older server) is skipped by name.
const QStringList rows[] = {
    // 1: every value NULL
    {},
    // 2: empty and zero values
    {"0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "0",
     "b'0'",
     "b'0'",
     "'0000-00-00'",
     "'00:00:00'",
     "'0000-00-00 00:00:00'",
     "'1970-01-01 00:00:01'",
     "0",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "''",
     "'a'",
     "''",
     "'[]'",
     "'::'",
     "'00000000-0000-0000-0000-000000000000'",
     "POINT(0,0)"},
    // 3: the extremes
    {"-128",
     "255",
     "-32768",
     "65535",
     "-8388608",
     "16777215",
     "-2147483648",
     "4294967295",
     "-9223372036854775808",
     "18446744073709551615",
     "'99999999999999999999999999999999999.999999999999999999999999999999'",
     "'123456789012345678.99'",
     "-3.40282e38",
     "1.7976931348623157e308",
     "b'1'",
     "18446744073709551615",
     "'9999-12-31'",
     "'-838:59:59.000000'",
     "'9999-12-31 23:59:59.999999'",
     "'2038-01-19 03:14:07.999999'",
     "2155",
     "'abcdefghij'",
     "REPEAT(_utf8mb4 x'F09F9880', 20)",
     "x'99000102030405060708090A0B0C0D0E'",
     "x'0100FF80'",
     "'😀 tiny'",
     "REPEAT('text ', 1000)",
     "CONCAT('é', REPEAT(_utf8mb4 x'F09F9880', 100))",
     "REPEAT('long ', 20000)",
     "x'00FF'",
     "(SELECT GROUP_CONCAT(CHAR(seq) SEPARATOR '') FROM seq_0_to_255)",
     "REPEAT(x'00FF80', 30000)",
     "x''",
     "'it''s'",
     "'x,y,z'",
     "'{\"a\": [1, 2.5, \"😀\"]}'",
     "'ffff::ffff'",
     "'ffffffff-ffff-ffff-ffff-ffffffffffff'",
     "ST_GeomFromText('LINESTRING(0 0, 1.5 2.25)')"},
    // 4: values that are easy to change on the way
    {"-1",
     "1",
     "-1",
     "1",
     "-1",
     "1",
     "-1",
     "1",
     "-1",
     "9223372036854775808",
     "'-0.000000000000000000000000000001'",
     "'-0.01'",
     "0.1",
     "0.12345678901234568",
     "b'0'",
     "256",
     "'2004-00-00'",
     "'838:59:59.999999'",
     "'2020-02-29 12:34:56.000001'",
     "'2000-01-01 00:00:00.000001'",
     "0",
     "'x'",
     "CONCAT('ab', CHAR(0), 'c')",
     "x'610062'",
     "x'C328FF00'",
     "CONCAT('a', CHAR(13), CHAR(10), 'b')",
     "'O''Reilly \\\\ back'",
     "'\\t'",
     "'0x41'",
     "'0x41'",
     "x'C328'",
     "'plain'",
     "x'00'",
     "'b'",
     "'y'",
     "'\"s\"'",
     "'::1'",
     "'6ccd780c-baba-1026-9564-5b8c656024db'",
     "POINT(-1,1)"},
    // 5: a time below zero, a one-character string that looks like hex
    {"5",
     "5",
     "5",
     "5",
     "5",
     "5",
     "5",
     "5",
     "5",
     "5",
     "'1.5'",
     "'1.50'",
     "1e-38",
     "-0.5",
     "b'1'",
     "1",
     "'1000-01-01'",
     "'-12:30:00'",
     "'1000-01-01 00:00:00'",
     "'2038-01-19 03:14:07'",
     "1901",
     "'0x'",
     "'0x41'",
     "x'3078'",
     "'0x41'",
     "'a'",
     "'b'",
     "'c'",
     "'d'",
     "x'30'",
     "'0x'",
     "x'FF'",
     "x'FE'",
     "'b'",
     "'x,z'",
     "'1'",
     "'1::'",
     "'00000000-0000-0000-0000-000000000001'",
     "POINT(2,3)"},
};

} // namespace

// Builds the table every, with id plus one column per type the server supports, and fills it with
// the rows above. snapshot() and editTexts() give the server's and the grid's view of it for
// before and after comparisons.
class ValueRoundTripTest : public DatasetTest
{
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        if (HasFatalFailure())
            return;
        // Columns for types the server lacks are left out of both the table and the snapshot.
        for (const Column &c : columns)
            if (server.IntVer() >= c.minVersion)
                present.push_back(&c);
        QStringList defs{"id int primary key"};
        for (const Column *c : present)
            defs << QStringLiteral("`%1` %2").arg(c->name, c->type);
        // utf8mb4 lets the four-byte characters in the rows fit the text columns.
        exec({"CREATE TABLE every (" + defs.join(", ") + ") DEFAULT CHARSET=utf8mb4"});
        int id = 1;
        // Ids start at 1 in row order. The first row lists no values, so only its id is inserted
        // and every other column is NULL.
        for (const QStringList &row : rows) {
            QStringList names{"id"}, values{QString::number(id++)};
            for (qsizetype i = 0; i < row.size(); ++i) {
                // row[i] pairs with columns[i], not with present, so the version check is repeated
                // here to skip the matching value too.
                const Column &c = columns[i];
                if (server.IntVer() < c.minVersion)
                    continue;
                names << QStringLiteral("`%1`").arg(c.name);
                values << row[i];
            }
            exec({"INSERT INTO every (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")"});
        }
    }

    // Every value of the table in an exact form, NULL marked apart from every text.
    QStringList snapshot()
    {
        // One flat list per table: id and then each column for every row in id order. A NULL
        // becomes <NULL>, which no HEX text or number reads as, so NULL and empty stay apart.
        QStringList exprs{"id"};
        for (const Column *c : present)
            exprs << (c->exact ? QString::fromLatin1(c->exact) : QStringLiteral("HEX(`%1`)").arg(c->name));
        QStringList out;
        forEachRow(server, "SELECT " + exprs.join(", ") + " FROM every ORDER BY id",
                   [&out](MYSQL_ROW row, unsigned n, const unsigned long *lengths) {
                       for (unsigned i = 0; i < n; ++i)
                           out << (row[i] ? QString::fromUtf8(row[i], qsizetype(lengths[i]))
                                          : QStringLiteral("<NULL>"));
                   });
        return out;
    }

    // The texts the grid shows for editing, NULL marked.
    static QStringList editTexts(const DataSetModel &model)
    {
        // NullRole is checked first so that a NULL cell and an empty text give different entries.
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                const QModelIndex i = model.index(r, c);
                out << (model.data(i, DataSetModel::NullRole).toBool()
                            ? QStringLiteral("<NULL>")
                            : model.data(i, Qt::EditRole).toString());
            }
        return out;
    }

    std::vector<const Column *> present;
};

TEST_F(ValueRoundTripTest, EveryValueOfEveryTypeSurvivesAnUnchangedEdit)
{
    const QStringList before = snapshot();
    // Five rows, each with its id plus one value per present column.
    ASSERT_EQ(before.size(), qsizetype(std::size(rows) * (present.size() + 1)));

    // Records any prompt the edits raise; the test expects none at the end.
    ScriptedPrompts prompts;
    auto ds = openTable("every");
    TDataSource source(ds.get());
    DataSetModel model;
    model.SetDataSource(&source);
    const QStringList shown = editTexts(model);

    // Each cell as a closing editor writes it: the text it showed, posted at once.
    int editable = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex cell = model.index(r, c);
            if (!(model.flags(cell) & Qt::ItemIsEditable))
                continue;
            SCOPED_TRACE(QStringLiteral("row %1 column %2")
                             .arg(r + 1)
                             .arg(model.FieldOfColumn(c)->FieldName())
                             .toStdString());
            ++editable;
            // The cell's own EditRole text is written back, as a closing editor does. Browse state
            // afterwards shows the write was posted at once, not left pending.
            const QVariant text = model.data(cell, Qt::EditRole);
            EXPECT_TRUE(model.setData(cell, text));
            EXPECT_EQ(ds->State(), dsBrowse);
        }
    }
    // Requires at least 30 editable cells per row, so the check cannot pass with most cells
    // skipped.
    EXPECT_GE(editable, 30 * int(std::size(rows)));
    // Blob and memo values are not edited in cells: through their fields.
    ds->First();
    // Each blob field gets its own value assigned through AsVariant, with one Edit and Post per
    // row.
    while (!ds->Eof()) {
        ds->Edit();
        for (int f = 0; f < ds->FieldCount(); ++f)
            if (ds->Fields(f)->IsBlob())
                ds->Fields(f)->SetAsVariant(ds->Fields(f)->AsVariant());
        ds->Post();
        ds->Next();
    }
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("\n").toStdString();

    // The server's bytes must be unchanged.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(editTexts(model), shown) << "the local rows";
    // Refresh reads the rows again, so the shown texts are compared both for the rows held locally
    // and for fresh ones.
    ds->Refresh();
    EXPECT_EQ(editTexts(model), shown) << "the rows read again";
}

TEST_F(ValueRoundTripTest, EveryShownTextTypedAgainGivesTheSameValue)
{
    const QStringList before = snapshot();
    auto ds = openTable("every");
    // Each value cleared and typed again as shown: the text is checked and
    // converted like any typed input, and must give the value it came from.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        for (int f = 0; f < ds->FieldCount(); ++f) {
            TField *field = ds->Fields(f);
            // Blobs, NULLs and read-only fields are skipped, since a NULL has no text to type.
            if (field->IsBlob() || field->IsNull() || field->ReadOnly())
                continue;
            SCOPED_TRACE(QStringLiteral("row %1 column %2")
                             .arg(ds->RecNo() + 1)
                             .arg(field->FieldName())
                             .toStdString());
            const QString text = field->AsString();
            ds->Edit();
            // Clear first, so the new value comes only from the typed text.
            field->Clear();
            EXPECT_NO_THROW(field->SetAsString(text));
            EXPECT_EQ(field->AsString(), text);
            EXPECT_NO_THROW(ds->Post());
            // If Post left the record in edit state, Cancel returns it to browse before the next
            // field.
            if (ds->State() != dsBrowse)
                ds->Cancel();
        }
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ValueRoundTripTest, CellsShowTheServersForm)
{
    auto ds = openTable("every");
    struct Case
    {
        int id;
        const char *field;
        const char *text; // nullptr: NULL
    };
    // The texts follow the server's forms: zero dates stay zero, times and datetimes show six
    // fraction digits, and large unsigned values print in full. Binary values show as 0x plus hex,
    // with binary(16) padded with zero bytes to 16. A varchar reading 0x41 stays text.
    const Case cases[] = {
        {1, "de", nullptr},
        {2, "vc", ""},
        {2, "tx", ""},
        {2, "d", "0000-00-00"},
        {2, "dt", "0000-00-00 00:00:00.000000"},
        {2, "y", "0000"},
        {3, "de", "99999999999999999999999999999999999.999999999999999999999999999999"},
        {3, "de2", "123456789012345678.99"},
        {3, "b64", "18446744073709551615"},
        {3, "biu", "18446744073709551615"},
        {3, "t", "-838:59:59.000000"},
        {3, "vb", "0x0100FF80"},
        {3, "bn", "0x99000102030405060708090A0B0C0D0E"},
        {4, "do", "0.12345678901234568"},
        {4, "b64", "256"},
        {4, "t", "838:59:59.999999"},
        {4, "d", "2004-00-00"},
        {4, "dt", "2020-02-29 12:34:56.000001"},
        {4, "bn", "0x61006200000000000000000000000000"},
        {4, "vb", "0xC328FF00"},
        {4, "vc", "ab"}, // with a NUL: checked below
        {5, "t", "-12:30:00.000000"},
        {5, "vc", "0x41"},
        {5, "bn", "0x30780000000000000000000000000000"},
        {5, "vb", "0x30783431"},
        {3, "en", "it's"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 %2").arg(c.id).arg(c.field).toStdString());
        ASSERT_TRUE(ds->Locate("id", c.id));
        TField *f = ds->FieldByName(c.field);
        if (!c.text) {
            EXPECT_TRUE(f->IsNull());
            continue;
        }
        EXPECT_FALSE(f->IsNull());
        // The expected text of row 4 vc holds a NUL, which the char pointer in the table cannot
        // carry, so it is built here with an explicit length.
        if (QByteArrayView(c.field) == "vc" && c.id == 4)
            EXPECT_EQ(f->AsString(), QString::fromUtf8("ab\0c", 4));
        else
            EXPECT_EQ(f->AsString(), QString::fromUtf8(c.text));
    }
    // decimal maps to ftDecimal, while varbinary and bit(1) both map to ftBytes.
    EXPECT_EQ(ds->FieldByName("de")->DataType(), ftDecimal);
    EXPECT_EQ(ds->FieldByName("vb")->DataType(), ftBytes);
    EXPECT_EQ(ds->FieldByName("b1")->DataType(), ftBytes);
}
