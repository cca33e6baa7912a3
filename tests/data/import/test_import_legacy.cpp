// Paradox, WK1 and WQ1: the formats whose files cannot hold every value of
// the full round trip (no emoji in code page 1252 or LMBCS, no empty text
// distinct from NULL, CR LF read as a line break, milliseconds at most)
// give back every value they can hold, exported by the writer and
// imported through the reader into an empty copy.
#include "mainwindow/MainWindowFixture.h"

#include "data/export/ExportRun.h"
#include "data/import/ImportRun.h"
#include "formats/TableReader.h"

#include <QTemporaryDir>

namespace {

class ImportLegacyRoundTrip : public MainWindowTest
{
};

TEST_F(ImportLegacyRoundTrip, WhatTheFormatHoldsComesBack)
{
    Connect();
    const QString columns =
        "(id INT PRIMARY KEY, txt TEXT, vc VARCHAR(40), d DECIMAL(30,10), f DOUBLE, "
        "day DATE, dt DATETIME, flag BIT(1), big BIGINT UNSIGNED) DEFAULT CHARSET=utf8mb4";
    execOrFail(other, {"CREATE TABLE " + kDbA + ".leg " + columns,
                       "INSERT INTO " + kDbA +
                           ".leg VALUES (1, 'say \"hi\", \\'single\\'; ümlaut ÄÖÜß', '€ <&> ', "
                           "12345678901234567890.0123456789, 1.5e300, '2026-12-24', '2026-12-24 23:59:58', "
                           "b'1', 18446744073709551615),"
                           "(2, 'x', ' blanks ', -0.0000000001, 12.345, '0001-01-01', '1000-01-01 00:00:00', "
                           "b'0', 0),"
                           "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    const QString select = "SELECT * FROM " + kDbA + ".%1 ORDER BY id";
    const QStringList expected = allRows(other, select.arg("leg"));
    QTemporaryDir dir;
    for (const char *id : {"paradox", "wk1", "wq1"}) {
        SCOPED_TRACE(id);
        const formats::WriterInfo *writer = formats::FindWriter(QLatin1String(id));
        const formats::ReaderInfo *reader = formats::FindReader(QLatin1String(id));
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
        formats::ReadSettings settings;
        settings.titleRow = true;
        settings.tableName = QStringLiteral("leg");
        const QString path = dir.filePath("leg." + writer->extension);
        ExportQuery(main->MainServer(), kDbA, "SELECT * FROM leg", *writer, path, settings);

        const QString copy = QStringLiteral("copy_") + QLatin1String(id);
        execOrFail(other, {"CREATE TABLE " + kDbA + "." + copy + " " + columns});
        std::unique_ptr<formats::TableReader> r = reader->make();
        r->open(path, settings);
        ImportPlan plan;
        plan.database = kDbA;
        plan.table = copy;
        plan.targetColumns = {"id", "txt", "vc", "d", "f", "day", "dt", "flag", "big"};
        for (const QString &name : plan.targetColumns)
            plan.sourceColumns.push_back(int(r->columns().indexOf(name)));
        plan.kinds = {formats::ValueKind::Integer,  formats::ValueKind::Text,    formats::ValueKind::Text,
                      formats::ValueKind::Decimal,  formats::ValueKind::Float,   formats::ValueKind::Date,
                      formats::ValueKind::DateTime, formats::ValueKind::Boolean, formats::ValueKind::Integer};
        // As the import command does: typed values are taken as they are
        // (12.345 is no 12345 with a thousands point).
        plan.convertFormats = !reader->typedValues;
        plan.formats = settings;
        ImportRun run(main->MainServer(), plan);
        QStringList errors;
        run.OnRowError = [&](const QString &m) { errors << m; };
        const ImportResult result = run.Run(*r);
        EXPECT_EQ(errors, QStringList());
        EXPECT_EQ(result.imported, 3);
        EXPECT_EQ(allRows(other, select.arg(copy)), expected);
    }
}

} // namespace
