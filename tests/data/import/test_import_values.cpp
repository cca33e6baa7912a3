// The import wizard as it comes up for a file: the number format taken from
// the file's own values and shown in the preview as the values will be
// sent, values that read either way failing their rows with a message,
// and BIT, binary and YEAR columns filled with what the file means.
#include "mainwindow/MainWindowFixture.h"

#include "data/import/ImportCommands.h"
#include "data/import/ImportTexts.h"
#include "data/import/ImportWizard.h"
#include "data/import/TFLog.h"
#include "formats/readers/ReaderTexts.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

class ImportValues : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped())
            return;
        Connect();
        import = main->Feature<ImportCommands>();
        ASSERT_NE(import, nullptr);
        import->SetPresetFolder(dir.filePath(QStringLiteral("config")));
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The preview's cell texts, row by row, cells joined by "|".
    static QStringList PreviewTexts(ImportWizard &wizard)
    {
        auto *grid = wizard.findChild<QTableWidget *>(QStringLiteral("G_Preview"));
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Runs the import of path into table with the wizard's defaults; what
    // the wizard showed is kept in preview and note, the failing rows' log
    // lines in logged. Answers are taken in the order asked, so thenAnswer
    // queues those for the questions that come after the wizard.
    void ImportWithDefaults(const QString &table, const QString &path,
                            const std::function<void()> &thenAnswer = {})
    {
        main->BaueListe();
        Click(kDbA, table);
        preview.clear();
        note.clear();
        logged.clear();
        shell.prompts.clear();
        shell.prompts.answerModal([this, path](QObject *form) {
            auto *wizard = qobject_cast<ImportWizard *>(form);
            EXPECT_NE(wizard, nullptr);
            if (!wizard)
                return 0;
            wizard->SetFileName(path);
            EXPECT_EQ(wizard->PreviewError(), QString());
            preview = PreviewTexts(*wizard);
            note = wizard->NumberNote();
            return 1;
        });
        if (thenAnswer)
            thenAnswer();
        main->MenuItem(QStringLiteral("M_Import"))->trigger();
    }

    void ExpectLogWindow()
    {
        shell.prompts.answerMessage(Prompts::Button::Yes);
        shell.prompts.answerModal([this](QObject *form) {
            auto *log = qobject_cast<TFLog *>(form);
            EXPECT_NE(log, nullptr);
            if (log)
                logged = log->Lines();
            return 1;
        });
    }

    QTemporaryDir dir;
    ImportCommands *import = nullptr;
    QStringList preview, logged;
    QString note;
};

TEST_F(ImportValues, TheNumberFormatIsTheFilesAndThePreviewShowsWhatIsSent)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QStringList preview;
        QString note;
        QStringList rows;
    };
    const Case cases[] = {
        {"point",
         "id;n\n1;0.5\n2;1.500\n3;123.456\n",
         {"1|0.5", "2|1.500", "3|123.456"},
         ImportText(ImportTextId::NumbersFound, {".", ","}),
         {"1|0.500", "2|1.500", "3|123.456"}},
        {"comma",
         "id;n\n1;0,5\n2;1.500\n3;1.234,5\n",
         {"1|0.5", "2|1500", "3|1234.5"},
         ImportText(ImportTextId::NumbersFound, {",", "."}),
         {"1|0.500", "2|1500.000", "3|1234.500"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString table = QStringLiteral("n_") + QLatin1String(k.name);
        execOrFail(other, {"CREATE TABLE " + kDbA + "." + table + " (id INT PRIMARY KEY, n DECIMAL(10,3))"});
        ImportWithDefaults(table, WriteFile(table + ".csv", k.file));
        EXPECT_EQ(preview, k.preview);
        EXPECT_EQ(note, k.note);
        EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
        EXPECT_EQ(allRows(other, "SELECT id, n FROM " + kDbA + "." + table + " ORDER BY id"), k.rows);
    }
}

TEST_F(ImportValues, AValueThatReadsEitherWayFailsItsRowInFileOrder)
{
    execOrFail(other, {"CREATE TABLE " + kDbA + ".e (id INT PRIMARY KEY, n DECIMAL(10,3))"});
    ImportWithDefaults("e", WriteFile("e.csv", "id;n\n1;1.500\n2;7\n3;bad\n4;-2.000\n5;8\n"),
                       [this] { ExpectLogWindow(); });
    EXPECT_EQ(note, ImportText(ImportTextId::NumbersUnknown));
    EXPECT_EQ(shell.prompts.messages(), QStringList({main->GetText(9134)}));
    const auto line = [](int n) {
        return formats::ReaderText(formats::ReaderTextId::Line, {QString::number(n)});
    };
    ASSERT_EQ(logged.size(), 3) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].startsWith(line(2) + ": ") && logged[0].contains("1.500"))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[1].startsWith(line(4) + ": 1366 - ")) << logged[1].toStdString();
    EXPECT_TRUE(logged[2].startsWith(line(5) + ": ") && logged[2].contains("-2.000"))
        << logged[2].toStdString();
    EXPECT_EQ(allRows(other, "SELECT id, n FROM " + kDbA + ".e ORDER BY id"),
              QStringList({"2|7.000", "5|8.000"}));
}

TEST_F(ImportValues, BitBinaryAndYearColumnsTakeWhatTheFileMeans)
{
    execOrFail(other, {"CREATE TABLE " + kDbA +
                       ".b (id INT PRIMARY KEY, k BIT(8), flag BIT(1), `blob` BLOB, yr YEAR) ENGINE=InnoDB"});
    struct Case
    {
        const char *name;
        QByteArray file;
    };
    // The same rows as a text file (hex, numbers), as our JSON export
    // writes them (base64), and as a JSON file with number cells.
    const Case cases[] = {
        {"b.csv",
         "id;k;flag;blob;yr\n1;255;1;0x0D0A09225C27;2026\n2;0x31;0;0x;0000\n3;b'1010';1;0x00FF;1999\n"},
        {"b.json", "[{\"id\":1,\"k\":\"/w==\",\"flag\":true,\"blob\":\"DQoJIlwn\",\"yr\":2026},"
                   "{\"id\":2,\"k\":\"MQ==\",\"flag\":false,\"blob\":\"\",\"yr\":0},"
                   "{\"id\":3,\"k\":\"Cg==\",\"flag\":true,\"blob\":\"AP8=\",\"yr\":1999}]"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        execOrFail(other, {"DELETE FROM " + kDbA + ".b"});
        ImportWithDefaults("b", WriteFile(QLatin1String(k.name), k.file));
        EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
        EXPECT_EQ(
            allRows(other, "SELECT id, HEX(k), flag + 0, HEX(`blob`), yr FROM " + kDbA + ".b ORDER BY id"),
            QStringList({"1|FF|1|0D0A09225C27|2026", "2|31|0||0000", "3|A|1|00FF|1999"}));
    }
}

} // namespace
