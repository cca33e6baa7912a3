// The record search of the data window, on Q_2.
#include "mainwindow/MainWindowFixture.h"

#include "data/search/RecordSearch.h"
#include "data/search/TFFeldSuche.h"
#include "data/search/TFSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

// Each test starts from table s in kDbA, shown through Q_2 ordered by id, so the row numbers the
// tests expect equal the ids of the rows.
class SearchTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The values are chosen against the search rules: 'xab' contains "ab" but does not begin
        // with it, 'Abc' and 'AB' differ from "ab" only in case, 'abd' only begins with it, and
        // 'ab' sits at ids 4 and 6 as the only exact matches.
        execOrFail(other, {"CREATE TABLE " + kDbA + ".s (id INT PRIMARY KEY, v VARCHAR(10))",
                           "INSERT INTO " + kDbA +
                               ".s VALUES (0,'xab'),(1,'Abc'),(2,'abd'),(3,'AB'),(4,'ab'),"
                               "(5,'zz'),(6,'ab'),(7,'end')"});
        Connect();
        TMySQLDataset &q2 = main->Q_2();
        q2.SetDatabaseName(kDbA);
        q2.SetSQL("SELECT * FROM s ORDER BY id");
        q2.Open();
    }

    // Dereferenced without a check, so the fixture assumes the main window always has this
    // feature.
    RecordSearch &Search() { return *main->Feature<RecordSearch>(); }
    qint64 Row() { return main->Q_2().RecNo(); }
};

TEST_F(SearchTest, TheFirstSearchFindsTheFirstValueBeginningWithTheTextInAnyCase)
{
    // Starting at row 5 shows that the first search begins at the top: 'xab' (0) does not begin
    // with "ab", so 'Abc' (1) is found despite its case.
    main->Q_2().SetRecNo(5);
    EXPECT_TRUE(Search().SucheFeld("v", "ab"));
    EXPECT_EQ(Row(), 1); // Abc
    // "EN" finds 'end' at row 7, again ignoring case.
    EXPECT_TRUE(Search().SucheFeld("v", "EN"));
    EXPECT_EQ(Row(), 7);
    // Without a match the current row does not change.
    EXPECT_FALSE(Search().SucheFeld("v", "nothing"));
    EXPECT_EQ(Row(), 7);
    // An empty text finds nothing, like a text that matches no row.
    EXPECT_FALSE(Search().SucheFeld("v", ""));
    EXPECT_EQ(Row(), 7);
}

TEST_F(SearchTest, TheContinuedSearchStopsOnlyAtTheExactText)
{
    // Trace: the first search stops at 1 ('Abc'); Next moves to 2; the continued search skips
    // 'abd' (2) and 'AB' (3), which are not exactly "ab", and stops at 4.
    ASSERT_TRUE(Search().SucheFeld("v", "ab"));
    main->Q_2().Next(); // what the data window does before continuing
    Search().SearchNext("v", "ab");
    EXPECT_EQ(Row(), 4);
    main->Q_2().Next();
    Search().SearchNext("v", "ab");
    EXPECT_EQ(Row(), 6);
    // A search that finds its row asks nothing and leaves no progress window showing.
    EXPECT_TRUE(shell.prompts.asked().isEmpty());
    EXPECT_FALSE(Search().SearchWindow().isVisible());
}

TEST_F(SearchTest, NoFurtherMatchAsks9128AndNoLeavesThePreviousMatchCurrent)
{
    // From row 6, Next moves to 7 ('end'), after which no row equals "ab", so the end of the data
    // is reached.
    main->Q_2().SetRecNo(6);
    main->Q_2().Next();
    shell.prompts.answerMessage(Prompts::Button::No);
    Search().SearchNext("v", "ab");
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9128)});
    EXPECT_FALSE(main->GetText(9128).isEmpty());
    EXPECT_EQ(Row(), 6);

    // "Yes" starts again from the first row.
    main->Q_2().Next();
    // On Yes the search restarts at row 0 and skips 0 to 3, as in the test above, to stop at 4.
    shell.prompts.answerMessage(Prompts::Button::Yes);
    Search().SearchNext("v", "ab");
    EXPECT_EQ(Row(), 4);
}

TEST_F(SearchTest, StoppingASearchDoesNotStopTheNextOne)
{
    QList<qint64> compared;
    bool stop = true;
    // The hook runs once per compared row; pressing B_Abort on the second comparison stops the
    // search after two rows.
    Search().OnRowCompared = [&](qint64 row) {
        compared << row;
        if (stop && compared.size() == 2)
            ::Click(Search().SearchWindow(), "B_Abort"); // "Abbrechen"
    };
    main->Q_2().SetRecNo(2);
    Search().SearchNext("v", "end");
    // Trace: the search starts at the current row 2, compares 2 and 3, is aborted, and leaves the
    // cursor on 3 without asking anything.
    EXPECT_EQ(compared, (QList<qint64>{2, 3}));
    EXPECT_EQ(Row(), 3); // the last one compared
    EXPECT_TRUE(shell.prompts.asked().isEmpty());

    // The second search starts at row 3 and compares 3, 4, 5, 6 and 7 (five rows) before it finds
    // 'end', which shows that the earlier abort did not stay set.
    compared.clear();
    stop = false;
    Search().SearchNext("v", "end");
    EXPECT_EQ(Row(), 7);
    EXPECT_EQ(compared.size(), 5);
}

TEST_F(SearchTest, TheSearchDialogListsTheColumnsOfTheCurrentTable)
{
    // Selecting t1 in the tree makes it the current table whose columns the dialog lists.
    Click(kDbA, "t1");
    Search().OnRowCompared = nullptr;
    TFFeldSuche &dialog = Search().FeldSuche();
    // The scripted answer runs while the dialog is shown modally, reads its list, picks a column
    // and a text, and accepts.
    shell.prompts.answerModal([](QObject *form) {
        auto *d = qobject_cast<TFFeldSuche *>(form);
        EXPECT_NE(d, nullptr);
        auto *list = d->findChild<QComboBox *>("CB_Suchfeld");
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, (QStringList{"id", "name", "grp", "note"}));
        // Index 2 is the one passed to ShowFeldSuche below.
        EXPECT_EQ(list->currentIndex(), 2); // the remembered entry
        // Choosing index 1 ("name") is what the request reports back as both column name and
        // index.
        d->SetColumnIndex(1);
        d->findChild<QLineEdit *>("E_Suchbegriff")->setText("ab");
        return int(QDialog::Accepted);
    });
    RecordSearch::Request request;
    ASSERT_TRUE(Search().ShowFeldSuche(2, request));
    EXPECT_EQ(request.column, "name");
    EXPECT_EQ(request.text, "ab");
    EXPECT_EQ(request.columnIndex, 1);
    // Filling the list moved the structure to its last column.
    EXPECT_EQ(main->CurrentColumn(), "note   text");
    (void)dialog;

    // A rejected dialog returns false; the index 9 lies past the four columns and is not checked
    // by any expectation.
    shell.prompts.answerModal([](QObject *) { return int(QDialog::Rejected); });
    EXPECT_FALSE(Search().ShowFeldSuche(9, request));
}

TEST_F(SearchTest, TheSearchWindowIsModalAndASearchWhoseRecordSetClosesStops)
{
    TFSearch &progress = Search().SearchWindow();
    QList<qint64> compared;
    bool modal = false;
    // The hook records whether the progress window is the active modal widget while rows are
    // compared.
    Search().OnRowCompared = [&](qint64 row) {
        compared << row;
        modal = QApplication::activeModalWidget() == &progress;
        // Something that runs while the search waits for events closes Q_2.
        if (compared.size() == 2)
            QMetaObject::invokeMethod(
                qApp, [this] { main->Q_2().Close(); }, Qt::QueuedConnection);
    };
    main->Q_2().SetRecNo(2);
    Search().SearchNext("v", "end");
    Search().OnRowCompared = nullptr;
    EXPECT_TRUE(modal);
    // Rows 2 and 3 are compared; once Q_2 has closed the search stops without a prompt and hides
    // its window.
    EXPECT_EQ(compared, (QList<qint64>{2, 3}));
    EXPECT_FALSE(main->Q_2().Active());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(shell.prompts.asked().isEmpty());
}
