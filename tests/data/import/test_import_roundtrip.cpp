// Every format the program both writes and reads: a table of awkward values
// exported by the writer and imported by the import command into an empty
// copy, with the wizard as it comes up for the file (nothing set by hand),
// comes back value for value.
#include "mainwindow/MainWindowFixture.h"

#include "data/export/ExportRun.h"
#include "data/import/ImportWizard.h"
#include "formats/TableReader.h"

#include <QMap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class ImportRoundTrip : public MainWindowTest
{
};

TEST_F(ImportRoundTrip, EveryFormatWithWriterAndReaderGivesTheTableBack)
{
    Connect();
    const QString columns =
        "(id INT PRIMARY KEY, txt TEXT, vc VARCHAR(40), d DECIMAL(30,10), f DOUBLE, "
        "day DATE, dt DATETIME(6), flag BIT(1), big BIGINT UNSIGNED, bits BIT(8), `blob` BLOB, yr YEAR, "
        "n DECIMAL(8,3)) DEFAULT CHARSET=utf8mb4";
    execOrFail(other,
               {"CREATE TABLE " + kDbA + ".src " + columns,
                "INSERT INTO " + kDbA +
                    ".src VALUES (1, 'two\\r\\nlines; \"quoted\", \\'single\\'', '😀 ümlaut <&>', "
                    "12345678901234567890.0123456789, 1.5e300, '2026-12-24', '2026-12-24 23:59:58.123456', "
                    "b'1', 18446744073709551615, b'11111111', 0x0D0A09225C2700FF, 2026, 1.5),"
                    "(2, '', ' blanks ', -0.0000000001, -0.25, '0001-01-01', '1000-01-01 00:00:00', b'0', 0, "
                    "b'00110001', X'', 0, 123.456),"
                    "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    // What a format cannot hold, compared through what it keeps: the
    // columns as the file gives them back, with the reason.
    const QString all = "id, txt, vc, d, f, day, dt, flag, big, HEX(bits), HEX(`blob`), yr, n";
    const QString rest = ", HEX(bits), HEX(`blob`), yr, n";
    struct Limit
    {
        QString columns;
        const char *reason;
    };
    const QMap<QString, Limit> limits{
        {"html",
         {"id, TRIM(REPLACE(txt, '\\r\\n', '\\n')), TRIM(vc), d, f, day, dt, flag, big" + rest,
          "a browser's text: runs of blanks are one, none at the ends, a line break is <br> (LF)"}},
        {"docx",
         {"id, REPLACE(txt, '\\r\\n', '\\n'), vc, d, f, day, dt, flag, big" + rest,
          "a line break in Word is <w:br/>, read back as LF"}},
        {"ods",
         {"id, REPLACE(txt, '\\r\\n', '\\n'), vc, d, f, day, dt, flag, big" + rest,
          "the lines of a cell are paragraphs, read back joined by LF"}},
        {"dbase",
         {"id, NULLIF(RTRIM(txt), ''), NULLIF(RTRIM(vc), ''), d, f, day, dt, flag, big" + rest,
          "a dBase text is padded with blanks on the right, and a field of blanks is its NULL"}},
    };
    const QString select = "SELECT %2 FROM " + kDbA + ".%1 ORDER BY id";
    QTemporaryDir dir;
    int formatsTried = 0;
    QStringList compared;
    // Formats that cannot hold the fixture's values at all; each has a round
    // trip of its own over the values it can hold (test_import_legacy).
    const QMap<QString, const char *> elsewhere{
        {"paradox", "code page 1252 cannot hold the emoji; timestamps keep milliseconds only"},
        {"wk1", "LMBCS labels cannot hold the emoji; dates are labels, not typed cells"},
        {"wq1", "LMBCS labels cannot hold the emoji; dates are labels, not typed cells"},
    };
    for (const formats::WriterInfo &writer : formats::Writers()) {
        const formats::ReaderInfo *reader = formats::FindReader(writer.id);
        if (!reader)
            continue;
        if (elsewhere.contains(writer.id)) {
            std::printf("not compared here: %s (%s)\n", qPrintable(writer.id), elsewhere.value(writer.id));
            continue;
        }
        const Limit limit = limits.value(writer.id, {all, nullptr});
        if (limit.reason)
            std::printf("%s compared as %s: %s\n", qPrintable(writer.id), qPrintable(limit.columns),
                        limit.reason);
        SCOPED_TRACE(writer.id.toStdString());
        ++formatsTried;
        compared << writer.id;
        formats::ReadSettings settings;
        settings.titleRow = true;
        settings.tableName = QStringLiteral("src");
        if (writer.id == QLatin1String("csv"))
            settings.delimiter = QLatin1Char(','); // the strict form's
        const QString path = dir.filePath("src." + writer.extension);
        ExportQuery(main->MainServer(), kDbA, "SELECT * FROM src", writer, path, settings);

        const QString copy = "copy_" + writer.id;
        execOrFail(other, {"CREATE TABLE " + kDbA + "." + copy + " " + columns});
        main->BaueListe();
        Click(kDbA, copy);
        QString chosen, note;
        shell.prompts.answerModal([&](QObject *form) {
            auto *wizard = qobject_cast<ImportWizard *>(form);
            EXPECT_NE(wizard, nullptr);
            if (!wizard)
                return 0;
            // What a user does: picks the file, and the format where the
            // file does not tell it.
            wizard->SetFileName(path);
            if (!wizard->Format() || wizard->Format()->id != writer.id)
                wizard->SetFormat(writer.id);
            chosen = wizard->Format() ? wizard->Format()->id : QString();
            note = wizard->NumberNote();
            EXPECT_EQ(wizard->PreviewError(), QString());
            return 1;
        });
        main->MenuItem(QStringLiteral("M_Import"))->trigger();
        EXPECT_EQ(chosen, writer.id);
        EXPECT_TRUE(shell.prompts.messages().isEmpty())
            << qPrintable(shell.prompts.messages().join('\n')) << "\n"
            << qPrintable(note);
        shell.prompts.clear();
        EXPECT_EQ(allRows(other, select.arg(copy, limit.columns)),
                  allRows(other, select.arg("src", limit.columns)));
    }
    if (formatsTried == 0)
        GTEST_SKIP() << "no format has both a writer and a reader yet";
    EXPECT_TRUE(compared.contains(QStringLiteral("xml"))) << qPrintable(compared.join(' '));
}

} // namespace
