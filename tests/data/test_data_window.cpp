// The data window on a real table: the content command with its row limit,
// the filter, the detail editors, the clipboard, sorting by a title, and
// values that come back from the server exactly as they were.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "data/BlobView.h"
#include "data/ColumnWidths.h"
#include "data/DataCommands.h"
#include "data/DataWindow.h"
#include "data/TFDaten.h"
#include "data/TFFilter.h"
#include "dataset/DataSetModel.h"
#include "shell/TFArbeite.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for the data window tests. Each test starts with table d in kDbA, whose four rows cover
// quotes, a thirty-digit decimal, JSON, BIT, binary, empty and NULL values. The fixture is
// connected, d is clicked, and daten points at the window the tests drive.
class DataWindowTest : public MainWindowTest
{
protected:
    // Order matters: the base fixture goes first, then the table is made through the other
    // connection, and only then do Connect and Click pick it by name.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The base fixture already failed fatally; the steps below would use what it did not set
        // up.
        if (HasFatalFailure())
            return;
        // The rows the later checks compare against. Row 1 has quotes, every digit of the decimal,
        // b'10101' and three bytes. Row 2 has a tiny negative decimal and NULLs. Row 3 has zero,
        // '[]', b'0' and empty strings and bytes. Row 4 is NULL apart from its id.
        execOrFail(other,
                   {"CREATE TABLE " + kDbA +
                        ".d (id INT PRIMARY KEY, name VARCHAR(20), amount DECIMAL(30,10), "
                        "doc JSON, flags BIT(5), pic LONGBLOB, memo TEXT) DEFAULT CHARSET=utf8mb4",
                    "INSERT INTO " + kDbA +
                        ".d VALUES (1, 'say \"hi\"', 12345678901234567890.0123456789, '{\"a\": [1, 2]}', "
                        "b'10101', X'00FF10', 'first'),"
                        "(2, 'b', -0.0000000001, NULL, b'1', NULL, NULL),"
                        "(3, 'c', 0, '[]', b'0', X'', ''),"
                        "(4, NULL, NULL, NULL, NULL, NULL, NULL)"});
        Connect();
        Click(kDbA, "d");
        // A fatal failure here makes gtest skip the test body, which relies on daten.
        daten = main->Windows().Find<TFDaten>();
        ASSERT_NE(daten, nullptr);
    }

    // Writes one key of the General section; a failing ASSERT returns from this helper only, not
    // from the calling test.
    void Setting(QLatin1StringView key, const QString &value)
    {
        ASSERT_TRUE(shell.Context().settings.WriteString(Settings::General, key, value));
    }

    // Runs the content command; inside, the user does what act says.
    void ShowContent(const std::function<void(TFDaten &)> &act)
    {
        // Set inside the modal handler, so a command that never opens the window fails the check
        // after Run.
        bool shown = false;
        prompts.answerModal([&](QObject *form) {
            EXPECT_EQ(form, daten);
            shown = true;
            daten->show(); // laid out as the user sees it; the modal loop is the prompts'
            act(*daten);
            // Hidden again before the handler returns, so the next ShowContent starts from a
            // hidden window.
            daten->hide();
            return 1;
        });
        // The handler above runs inside this call, so everything act checks happens while the
        // record set is open.
        main->Commands().Run(Form().M_Inhalt);
        EXPECT_TRUE(shown);
    }

    // Every value of the table as the server holds it, in hex.
    QStringList TableBytes()
    {
        // CONCAT turns the decimal into its text before HEX, so every digit is compared. allRows
        // gives one string per row with the fields joined by '|', as the picture test splits them.
        return allRows(
            other,
            "SELECT id, HEX(name), HEX(CONCAT(amount)), HEX(doc), HEX(flags), HEX(pic), HEX(memo) FROM " +
                kDbA + ".d ORDER BY id");
    }

    // The record set the data window shows; the tests read its state and fields through it.
    TMySQLDataset &Q2() { return main->Q_2(); }
    // Empty when no message has been shown yet.
    QString LastMessage()
    {
        const QStringList m = prompts.messages();
        return m.isEmpty() ? QString() : m.last();
    }
    // A control of the data window by its design name.
    template <class T> T *W(const char *name) { return Child<T>(*daten, name); }
    // Maps a field name to its grid column through the model, since the grid's column order is the
    // model's.
    int Column(const char *field) { return daten->Model().ColumnOfField(Q2().FieldByName(field)); }
    void SelectCell(int row, const char *field)
    {
        // Setting the current index moves the window to that record and field; the tests rely on
        // this to switch between the detail panels.
        W<QTableView>("DB_Daten")->setCurrentIndex(daten->Model().index(row, Column(field)));
    }
    // The newest SELECT in the monitor (which shows the newest first), all its lines.
    QString LastSelect()
    {
        // The monitor lists the newest statement first, so the first "> select" found is the
        // newest one.
        const QString text = Form().M_Monitor->toPlainText();
        const qsizetype start = text.indexOf("> select", 0, Qt::CaseInsensitive);
        if (start < 0)
            return QString();
        // The next "\n> " starts an older statement. Without one, the select runs to the end of
        // the text. For "> select a\nLIMIT 0, 2\n> select b" this gives the first two lines.
        const qsizetype end = text.indexOf("\n> ", start);
        return text.mid(start, end < 0 ? -1 : end - start);
    }

    // Set in SetUp; null only if SetUp stopped before finding the window.
    TFDaten *daten = nullptr;
    ScriptedPrompts &prompts = shell.prompts;
    // Files the tests load and save; QTemporaryDir removes them when the fixture is destroyed.
    QTemporaryDir files;
};

} // namespace

TEST_F(DataWindowTest, RowLimitFromTheSettingsAndTheSpinBox)
{
    struct Case
    {
        // A null limitValue means the key is deleted, not written empty.
        const char *limit, *limitValue; // settings (null: missing)
        const char *clause;             // in the query
        int spinBox, rows;
    };
    // Limit off gives no clause and all four rows. Limit on with a missing, non-numeric or
    // injected value queries one row while the spin box reads 0. A value of 3 gives three rows and
    // a spin box of 3.
    const Case cases[] = {
        {"0", "2", "", 0, 4},
        {"1", nullptr, "LIMIT 0, 1", 0, 1},
        {"1", "abc", "LIMIT 0, 1", 0, 1},
        {"1", "1; DROP TABLE d", "LIMIT 0, 1", 0, 1},
        {"1", "3", "LIMIT 0, 3", 3, 3},
    };
    // Kept to check that the command gives the statement back unchanged at the end.
    const QStringList before = Q2().SQL();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.limit) + "/" + (c.limitValue ? c.limitValue : "missing"));
        Setting(Settings::Limit, c.limit);
        // The missing case deletes the key, so a value left by an earlier case cannot leak into
        // it.
        if (c.limitValue)
            Setting(Settings::LimitValue, c.limitValue);
        else
            ASSERT_TRUE(shell.Context().settings.DeleteKey(Settings::General, Settings::LimitValue));
        ShowContent([&](TFDaten &w) {
            EXPECT_TRUE(LastSelect().endsWith(c.clause)) << LastSelect().toStdString();
            EXPECT_EQ(W<QSpinBox>("SE_Limit")->value(), c.spinBox);
            EXPECT_EQ(Q2().RecordCount(), c.rows);
            EXPECT_TRUE(W<QWidget>("P_Limit")->isVisibleTo(&w));
            EXPECT_TRUE(W<QWidget>("P_Daten")->isVisibleTo(&w));
            EXPECT_EQ(W<QLabel>("L_RecNo")->text(), QString::number(c.rows));
        });
    }
    // Every change of the spin box runs the query again; 0 removes the clause.
    ShowContent([&](TFDaten &) {
        // Each setValue sends the query again inside the window; the newest select shows the new
        // clause.
        W<QSpinBox>("SE_Limit")->setValue(2);
        EXPECT_TRUE(LastSelect().endsWith("LIMIT 0, 2"));
        EXPECT_EQ(Q2().RecordCount(), 2);
        W<QSpinBox>("SE_Limit")->setValue(0);
        EXPECT_FALSE(LastSelect().contains("LIMIT"));
        EXPECT_EQ(Q2().RecordCount(), 4);
    });
    // Afterwards the record set is closed and as it was before the command:
    // its statement, macros and database, local results.
    EXPECT_FALSE(Q2().Active());
    EXPECT_EQ(Q2().SQL(), before);
    EXPECT_TRUE(Q2().MacrosEnabled());
    EXPECT_EQ(Q2().DatabaseName(), QString());
    EXPECT_EQ(Q2().ResultType(), rtLocal);
    // The limit panel is hidden again once the command is over.
    EXPECT_FALSE(W<QWidget>("P_Limit")->isVisibleTo(daten));
}

// Enter in the row-limit box applies the limit; the window stays open (the
// default button, Close, does not take the key).
TEST_F(DataWindowTest, EnterInTheRowLimitAppliesItAndKeepsTheWindowOpen)
{
    ShowContent([&](TFDaten &w) {
        // The spin box's own line edit gets the keys, as when the user types into it.
        auto *edit = W<QSpinBox>("SE_Limit")->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "2");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(LastSelect().endsWith("LIMIT 0, 2")) << LastSelect().toStdString();
        EXPECT_EQ(w.Model().rowCount(), 2);
        // Enter again, unchanged: nothing is sent, the window stays.
        const QString monitor = Form().M_Monitor->toPlainText();
        QTest::keyClick(edit, Qt::Key_Enter);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Form().M_Monitor->toPlainText(), monitor);
    });
}

TEST_F(DataWindowTest, FilterOnOffAndAFilterTheServerRejects)
{
    // Answers the filter editor with the given text, then presses the filter button; the text is
    // captured by value for the handler.
    auto filterWith = [&](const QString &text) {
        prompts.answerModal([text](QObject *form) {
            static_cast<TFFilter *>(form)->SetFilterText(text);
            return 1;
        });
        ::Click(*daten, "B_Filter");
    };
    ShowContent([&](TFDaten &w) {
        filterWith("WHERE id > 2\nAND name IS NOT NULL");
        EXPECT_EQ(Q2().RecordCount(), 1);
        EXPECT_TRUE(w.FilterActive());
        EXPECT_EQ(W<QPushButton>("B_Filter")->text(), main->GetText(9131));
        EXPECT_TRUE(LastSelect().contains("WHERE id > 2\nAND name IS NOT NULL"));
        // The macro holds the lines joined by CR LF, while the select in the monitor shows a plain
        // newline.
        EXPECT_EQ(Q2().MacroByName("WHERE").Value(), "WHERE id > 2\r\nAND name IS NOT NULL");

        ::Click(w, "B_Filter"); // off
        EXPECT_EQ(Q2().RecordCount(), 4);
        EXPECT_FALSE(w.FilterActive());
        EXPECT_EQ(W<QPushButton>("B_Filter")->text(), main->GetText(9130));

        // The server rejects this filter. The message appears, the set stays open with all four
        // rows, and the filter counts as off.
        filterWith("WHERE nonsense((");
        EXPECT_EQ(LastMessage(), main->GetText(9132));
        EXPECT_TRUE(Q2().Active());
        EXPECT_EQ(Q2().RecordCount(), 4);
        EXPECT_FALSE(w.FilterActive());
        EXPECT_EQ(W<QPushButton>("B_Filter")->text(), main->GetText(9130));
    });
    // The editor keeps what was typed for the next time.
    EXPECT_EQ(main->Windows().Find<TFFilter>()->FilterText(), "WHERE nonsense((");
}

TEST_F(DataWindowTest, APictureIsStoredAndSavedBackByteForByteAndOtherBytesShowAsHex)
{
    // A semi-transparent PNG built in memory, so the bytes saved back can be compared with these
    // exact bytes.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    const QString in = files.filePath("in.png"), out = files.filePath("out.png");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    // The expected table is the current one with only row 2's pic field (index 5 after id, name,
    // amount, doc, flags) replaced by the PNG in upper-case hex, as HEX gives it.
    QStringList expected = TableBytes();
    QStringList second = expected[1].split('|');
    second[5] = QString::fromLatin1(png.toHex().toUpper());
    expected[1] = second.join('|');

    ShowContent([&](TFDaten &w) {
        SelectCell(0, "pic"); // X'00FF10': not a picture
        EXPECT_TRUE(W<QWidget>("P_Blob")->isVisibleTo(&w));
        EXPECT_FALSE(W<BlobView>("DB_Blob")->ShowsPicture());
        EXPECT_TRUE(W<BlobView>("DB_Blob")->HexText().startsWith("00000000  00 FF 10"))
            << W<BlobView>("DB_Blob")->HexText().toStdString();

        SelectCell(1, "pic"); // NULL
        EXPECT_TRUE(W<QWidget>("P_Blob")->isVisibleTo(&w));
        // A file that does not exist gives a message and loads nothing; the real file is loaded
        // next.
        prompts.answerFile(files.filePath("missing.png"));
        ::Click(w, "B_LoadBlob");
        EXPECT_EQ(LastMessage(), main->GetText(9109));
        prompts.answerFile(in);
        ::Click(w, "B_LoadBlob");
        EXPECT_TRUE(W<BlobView>("DB_Blob")->ShowsPicture());
        ::Click(w, "B_Aktualisieren"); // posts, then reads again
        // Selected again after the reread, so the picture shown comes from the server, not from
        // the edit.
        SelectCell(1, "pic");
        EXPECT_TRUE(W<BlobView>("DB_Blob")->ShowsPicture());
        prompts.answerFile(out);
        ::Click(w, "B_SaveBlob");
    });
    // Only row 2's pic changed; every other value is byte for byte as before.
    EXPECT_EQ(TableBytes(), expected);
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), png);
}

TEST_F(DataWindowTest, MemoLoadsUtf8TextAndClearingSetsNull)
{
    // Non-ASCII letters, an emoji and a newline check that the file is read as UTF-8 and stored as
    // such.
    const QString text = QString::fromUtf8("Grüße 👋\nzweite Zeile");
    const QString in = files.filePath("note.txt");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    ShowContent([&](TFDaten &w) {
        SelectCell(0, "memo");
        EXPECT_TRUE(W<QWidget>("P_Memo")->isVisibleTo(&w));
        EXPECT_EQ(W<QPlainTextEdit>("DB_Memo")->toPlainText(), "first");
        prompts.answerFile(in);
        ::Click(w, "B_LoadText");
        SelectCell(0, "name"); // another column: the row is stored first
        EXPECT_EQ(Q2().State(), dsBrowse);
        EXPECT_TRUE(W<QWidget>("P_Text")->isVisibleTo(&w));
        EXPECT_EQ(W<QLineEdit>("DB_Text")->text(), "say \"hi\"");

        // With row 3's pic selected, BitBtn4 asks first. Answering Yes leaves the field NULL, as
        // the check after the window closes shows.
        SelectCell(2, "pic");
        prompts.answerMessage(Prompts::Button::Yes);
        ::Click(w, "BitBtn4");
    });
    // The memo is stored as the file's UTF-8 bytes, compared in hex.
    EXPECT_EQ(queryValue(other, "SELECT HEX(memo) FROM " + kDbA + ".d WHERE id = 1"),
              QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    EXPECT_EQ(queryValue(other, "SELECT pic IS NULL FROM " + kDbA + ".d WHERE id = 3"), "1");
}

TEST_F(DataWindowTest, AnEditOfOneColumnLeavesEveryOtherValueExactlyAsItWas)
{
    QStringList expected = TableBytes();
    expected[0].replace(QStringLiteral("|7361792022686922|"),
                        QStringLiteral("|6E6577|")); // name: say "hi" -> new
    ShowContent([&](TFDaten &w) {
        // DECIMAL keeps every digit on the way to the grid and the editor.
        const QModelIndex amount = w.Model().index(0, Column("amount"));
        // Thirty digits are more than a double keeps; the grid shows the decimal's text unchanged.
        EXPECT_EQ(amount.data().toString(), "12345678901234567890.0123456789");
        SelectCell(0, "amount");
        EXPECT_EQ(W<QLineEdit>("DB_Text")->text(), "12345678901234567890.0123456789");
        // The JSON value shows as the memo marker in the content command's grid.
        EXPECT_EQ(w.Model().index(0, Column("doc")).data().toString(), "(MEMO)");
        EXPECT_TRUE(w.Model().setData(w.Model().index(0, Column("name")), "new"));
        // An unchanged edit of the decimal itself posts nothing different.
        EXPECT_TRUE(w.Model().setData(w.Model().index(1, Column("amount")), "-0.0000000001"));
    });
    // Row 1's name is the only change. Row 2's decimal, set to its own text, is unchanged on the
    // server.
    EXPECT_EQ(TableBytes(), expected);
}

TEST_F(DataWindowTest, CopyRowAsCsvKeepsNullEmptyAndBinaryApartAndCopyFieldValue)
{
    // NULL is a field without quotes, '' is "", binary values are hex.
    const std::vector<std::pair<int, QString>> rows = {
        {0, "\"1\";\"say \"\"hi\"\"\";\"12345678901234567890.0123456789\";\"{\"\"a\"\": [1, 2]}\";"
            "\"21\";\"0x00FF10\";\"first\""},
        {1, "\"2\";\"b\";\"-0.0000000001\";;\"1\";;"},
        {2, "\"3\";\"c\";\"0.0000000000\";\"[]\";\"0\";\"0x\";\"\""},
        {3, "\"4\";;;;;;"},
    };
    ShowContent([&](TFDaten &w) {
        // Each row's CSV replaces the clipboard. BIT b'10101' shows as 21, and the zero decimal as
        // 0.0000000000, scale 10.
        for (const auto &[row, csv] : rows) {
            SCOPED_TRACE(row);
            SelectCell(row, "id");
            w.CopyRowAsCsv();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), csv);
        }
        // A single field is copied as its plain value, with no CSV quotes; binary values get the
        // 0x form.
        SelectCell(0, "name");
        w.CopyFieldValue();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "say \"hi\"");
        SelectCell(0, "pic");
        w.CopyFieldValue();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "0x00FF10");
    });
}

TEST_F(DataWindowTest, ATitleClickSortsOnTheServerAndKeepsTheCurrentRecord)
{
    ShowContent([&](TFDaten &w) {
        SelectCell(2, "id"); // id 3
        QHeaderView *header = W<QTableView>("DB_Daten")->horizontalHeader();
        const int name = Column("name");
        // Emitting the signal stands in for the user clicking the title.
        emit header->sectionClicked(name);
        EXPECT_TRUE(LastSelect().contains("ORDER BY name")) << LastSelect().toStdString();
        QStringList order;
        for (int r = 0; r < w.Model().rowCount(); ++r)
            order << w.Model().index(r, 0).data().toString();
        EXPECT_EQ(order, QStringList({"4", "2", "3", "1"})); // NULL first, then b, c, say "hi"
        // The current record is still id 3 after the server sorts.
        EXPECT_EQ(Q2().FieldByName("id")->AsString(), "3");
        // A second click on the same title turns the order round.
        emit header->sectionClicked(name);
        EXPECT_TRUE(LastSelect().contains("ORDER BY name DESC"));
        EXPECT_EQ(w.Model().index(0, 0).data().toString(), "1");
        EXPECT_EQ(Q2().FieldByName("id")->AsString(), "3");
    });
}

TEST_F(DataWindowTest, IncrementalResultsLoadAsTheGridScrollsAndTheCounterSaysMoreAreComing)
{
    // Ids 10 to 2999 add 2990 rows to the four already there: 2994 in all, the count reached after
    // NavLast.
    QStringList values;
    for (int i = 10; i < 3000; ++i)
        values << QStringLiteral("(%1, 'r%1', %1, NULL, NULL, NULL, NULL)").arg(i);
    execOrFail(other, {"INSERT INTO " + kDbA + ".d VALUES " + values.join(',')});
    // This setting makes the content command open the set incrementally, as the first check inside
    // confirms.
    Setting(Settings::CatchData, "1");
    ShowContent([&](TFDaten &w) {
        EXPECT_EQ(Q2().ResultType(), rtIncremental);
        // Shown, before any event: the grid is full, with what it shows read and not a batch more.
        auto *grid = W<QTableView>("DB_Daten");
        // The last row the viewport shows; the set may hold at most three rows beyond it, so not a
        // batch more was read.
        const int lastShown = grid->rowAt(grid->viewport()->height() - 1);
        EXPECT_GE(lastShown, 5);
        EXPECT_LE(Q2().RowCount(), lastShown + 3);
        EXPECT_LT(Q2().RowCount(), 3000);
        EXPECT_TRUE(Q2().RowsPending());
        // The counter holds the fixed part of text 9350, with its %s placeholder removed, while
        // rows are still pending.
        EXPECT_TRUE(W<QLabel>("L_RecNo")->text().contains(main->GetText(9350).remove("%s")))
            << W<QLabel>("L_RecNo")->text().toStdString();
        ::Click(w, "NavLast");
        EXPECT_EQ(Q2().RecordCount(), 2994);
        EXPECT_EQ(W<QLabel>("L_RecNo")->text(), "2994");
        EXPECT_EQ(W<QLabel>("L_CurrentRec")->text(), "2994");
    });
}

TEST_F(DataWindowTest, ALongFilterIsCancelledFromTheWorkingWindowAndTheWindowStaysUsable)
{
    TFArbeite *working = main->Working();
    ASSERT_NE(working, nullptr);
    // Stands in for the user. Every 20 ms it checks whether the working window's cancel button is
    // shown and clicks it once.
    QTimer user;
    bool pressed = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *cancel = working->findChild<QPushButton *>(QStringLiteral("B_Abbrechen"));
        if (!pressed && working->isVisible() && cancel && cancel->isVisible()) {
            pressed = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    user.start(20);
    ShowContent([&](TFDaten &w) {
        prompts.answerModal([](QObject *form) {
            // SLEEP keeps the server busy long enough for the timer to press cancel.
            static_cast<TFFilter *>(form)->SetFilterText("WHERE SLEEP(5) = 0");
            return 1;
        });
        ::Click(w, "B_Filter");
        // Cancelling shows no message, leaves the filter off and keeps the four rows shown before.
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
        EXPECT_FALSE(w.FilterActive());
        EXPECT_TRUE(Q2().Active());
        EXPECT_EQ(Q2().RecordCount(), 4);
    });
}

TEST_F(DataWindowTest, TheExportButtonWaitsForItsCommandAndSearchAsksForAText)
{
    ShowContent([&](TFDaten &w) {
        int exports = 0;
        // The export button runs the command bound to the window's export item, exactly once.
        main->SetCommand(w.ExportItem(), [&] { ++exports; });
        ::Click(w, "B_Exportieren");
        EXPECT_EQ(exports, 1);

        // An empty search text gives a message and shows no button to search on.
        prompts.answerModal([](QObject *form) {
            Child<QLineEdit>(*form, "E_Suchbegriff")->setText(QString());
            return 1;
        });
        ::Click(w, "B_Suchen");
        EXPECT_EQ(LastMessage(), main->GetText(9083));
        EXPECT_FALSE(W<QPushButton>("B_SearchNext")->isVisible());
        // "C" finds the record whose name is 'c', so the match ignores case here, and the
        // search-next button appears.
        prompts.answerModal([](QObject *form) {
            Child<QComboBox>(*form, "CB_Suchfeld")->setCurrentText("name");
            Child<QLineEdit>(*form, "E_Suchbegriff")->setText("C");
            return 1;
        });
        ::Click(w, "B_Suchen");
        EXPECT_EQ(Q2().FieldByName("id")->AsString(), "3");
        EXPECT_TRUE(W<QPushButton>("B_SearchNext")->isVisible());
    });
}

TEST_F(DataWindowTest, DeletingARowAsksFirstAndATableThatCannotBeOpenedShowsNoWindow)
{
    ShowContent([&](TFDaten &w) {
        SelectCell(1, "name");
        prompts.answerMessage(Prompts::Button::No);
        ::Click(w, "B_Loeschen");
        EXPECT_EQ(LastMessage(), main->GetText(9077));
        // The window must be active for the Ctrl+Delete shortcut to reach the grid.
        QApplication::setActiveWindow(&w);
        W<QTableView>("DB_Daten")->setFocus();
        prompts.answerMessage(Prompts::Button::No);
        QTest::keyClick(W<QTableView>("DB_Daten"), Qt::Key_Delete, Qt::ControlModifier);
        prompts.answerMessage(Prompts::Button::Yes);
        ::Click(w, "B_Loeschen");
        // Every press asks the same question, the button twice and the key once; only the last
        // answer, Yes, deletes row 2.
        EXPECT_EQ(prompts.messages().count(main->GetText(9077)), 3);
    });
    EXPECT_EQ(allRows(other, "SELECT id FROM " + kDbA + ".d ORDER BY id"), QStringList({"1", "3", "4"}));

    execOrFail(other, {"DROP TABLE " + kDbA + ".d"});
    prompts.clear();
    // The statement before the command, to show the failed command gives it back unchanged.
    const QStringList lent = Q2().SQL();
    // The table is gone: the command shows the server's error once and opens no window.
    main->Commands().Run(Form().M_Inhalt); // no modal window is asked for
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().contains("doesn't exist")) << LastMessage().toStdString();
    EXPECT_FALSE(Q2().Active());
    EXPECT_EQ(Q2().SQL(), lent) << "Q_2 is given back as it was lent";
}

TEST_F(DataWindowTest, ItOpensAgainWhereTheUserLeftIt)
{
    QPoint left;
    ShowContent([&](TFDaten &window) {
        left = window.pos() + QPoint(37, 23);
        window.move(left);
        window.setAttribute(Qt::WA_Moved, false); // as when the window manager moved it
    });
    QPoint reopened;
    // Shown again through the command, the window opens where it was moved to.
    ShowContent([&](TFDaten &window) { reopened = window.pos(); });
    EXPECT_EQ(reopened, left);
}

TEST_F(DataWindowTest, ShownAsAReadOnlyResult)
{
    // The test opens the set itself and closes it after the window is done with it.
    Q2().SetSQL(QStringLiteral("SELECT * FROM ") + kDbA + ".d");
    Q2().Open();
    // The checks run while the window is shown modally: no insert, delete, limit, filter or detail
    // panel, and no editable cells.
    prompts.answerModal([&](QObject *) {
        EXPECT_FALSE(W<QPushButton>("B_Einfuegen")->isVisibleTo(daten));
        EXPECT_FALSE(W<QPushButton>("B_Loeschen")->isVisibleTo(daten));
        EXPECT_FALSE(W<QWidget>("P_Limit")->isVisibleTo(daten));
        EXPECT_FALSE(W<QPushButton>("B_Filter")->isVisibleTo(daten));
        EXPECT_FALSE(W<QWidget>("P_Daten")->isVisibleTo(daten));
        EXPECT_FALSE(daten->Model().flags(daten->Model().index(0, 1)) & Qt::ItemIsEditable);
        EXPECT_EQ(daten->windowTitle(), "Result");
        return 1;
    });
    ShowInDataWindow(*main, {.caption = "Result"});
    Q2().Close();
}

TEST_F(DataWindowTest, CellsShowTextAsTextAndBinaryAsHexAndTheMemoMarkerOnlyWithTheDetailPanel)
{
    execOrFail(other, {"CREATE TABLE " + kDbA +
                           ".v (id INT PRIMARY KEY, memo TEXT, pic BLOB, big LONGBLOB, vb VARBINARY(8))",
                       "INSERT INTO " + kDbA +
                           ".v VALUES (1, 'line one\\nline two', X'00FF10', REPEAT(X'00', 300), X'0001'),"
                           "(2, '', X'', NULL, 'ab'), (3, NULL, NULL, X'41', NULL)"});
    main->ChangeLan(QStringLiteral("Deutsch")); // as the start-up sets the texts
    main->BaueListe();
    // The text for a large value with %s replaced by 300, the byte count of REPEAT(X'00', 300).
    // The ASSERT makes sure the replacement happened.
    const QString large = main->GetText(9700).replace("%s", "300");
    ASSERT_TRUE(large.contains("300"));
    struct Cell
    {
        int row;
        const char *field;
        QString editable, readOnly; // as the content command's grid and a read-only result show it
        QString tooltip;
    };
    // Each cell's text as shown by the content command's grid and by the read-only result, and its
    // tooltip.
    const Cell cells[] = {
        {0, "memo", "(MEMO)", "line one\u2026", "line one\nline two"},
        {1, "memo", "(Memo)", "", ""},
        {2, "memo", "(Memo)", "", ""},
        {0, "pic", "0x00FF10", "0x00FF10", "0x00FF10"},
        {1, "pic", "(Blob)", "", ""},
        {2, "pic", "(Blob)", "", ""},
        {0, "big", large, large, large},
        {2, "big", "A", "A", "A"},
        {0, "vb", "0x0001", "0x0001", "0x0001"},
        {1, "vb", "ab", "ab", "ab"},
    };
    // Checks every cell against the column for the given kind of window.
    const auto check = [&](bool editable) {
        for (const Cell &c : cells) {
            SCOPED_TRACE(QStringLiteral("%1 row %2, %3").arg(c.field).arg(c.row).arg(editable).toStdString());
            const QModelIndex index = daten->Model().index(c.row, Column(c.field));
            EXPECT_EQ(index.data().toString(), editable ? c.editable : c.readOnly);
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.tooltip);
        }
    };
    Click(kDbA, "v");
    ShowContent([&](TFDaten &w) {
        check(true);
        SelectCell(0, "memo"); // the detail panel shows the value
        EXPECT_TRUE(W<QWidget>("P_Memo")->isVisibleTo(&w));
        EXPECT_EQ(W<QPlainTextEdit>("DB_Memo")->toPlainText(), "line one\nline two");
        SelectCell(0, "big");
        EXPECT_TRUE(W<QWidget>("P_Blob")->isVisibleTo(&w));
    });
    // The same table opened as a read-only result, checked inside its modal handler.
    Q2().SetSQL(QStringLiteral("SELECT * FROM ") + kDbA + ".v");
    Q2().Open();
    prompts.answerModal([&](QObject *) {
        check(false);
        return 1;
    });
    ShowInDataWindow(*main, {.caption = "Result"});
    Q2().Close();
}

TEST_F(DataWindowTest, ColumnsAreAsWideAsTheirContentAndAWidthTheUserSetIsKeptForTheTable)
{
    QHeaderView *header = nullptr;
    // Column sizes are read from the header found inside the first ShowContent.
    const auto width = [&](const char *field) { return header->sectionSize(Column(field)); };
    // Measured with the grid's own font, the one the column widths are fitted to.
    const auto textWidth = [&](const QString &text) {
        return W<QTableView>("DB_Daten")->fontMetrics().horizontalAdvance(text);
    };
    ShowContent([&](TFDaten &w) {
        header = W<QTableView>("DB_Daten")->horizontalHeader();
        // Every digit of the decimal and the whole title show.
        EXPECT_GE(width("amount"), textWidth("12345678901234567890.0123456789"));
        EXPECT_GE(width("id"), header->sectionSizeHint(Column("id")));
        // A long value grows its column only up to the maximum.
        EXPECT_LE(width("doc"), std::max(w.Widths().MaximumWidth(), header->sectionSizeHint(Column("doc"))));
        header->resizeSection(Column("name"), 217); // the user drags the title's edge
    });
    // Shown again for the same table, the column keeps the width the user dragged.
    ShowContent([&](TFDaten &) { EXPECT_EQ(width("name"), 217); });
    Click(kDbA, "t1"); // another table's column of the same name is sized by its content
    ShowContent([&](TFDaten &) { EXPECT_NE(width("name"), 217); });
    // Back on d, the dragged width is used again.
    Click(kDbA, "d");
    ShowContent([&](TFDaten &) { EXPECT_EQ(width("name"), 217); });
}
