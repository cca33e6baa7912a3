// The key commands: the two-list dialog, the one statement each change
// sends, the indexes it leaves alone, and the drop commands of the popup.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "schema/keys/KeyColumnsDialog.h"
#include "schema/keys/KeyCommands.h"
#include "shell/TFArbeite.h"

#include <QListWidget>

namespace {

// Fixture for the key commands: it creates table k with indexes the dialogs cannot show beside
// ones they can, then connects and selects k, so every test starts on k.
class KeyCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal failure in the base setup ends SetUp before any table is made.
        if (HasFatalFailure())
            return;
        // Indexes the dialogs cannot show: composite, FULLTEXT, unique on a
        // column that allows NULL, a prefix; and one each they can.
        execOrFail(other,
                   {"CREATE TABLE " + kDbA +
                    ".k (a INT NOT NULL, b INT NOT NULL, c INT NOT NULL, d INT NOT NULL, n INT NULL, "
                    "body TEXT NOT NULL, s VARCHAR(40) NOT NULL, KEY comp (a, b), FULLTEXT KEY ft (body), "
                    "UNIQUE KEY un (n), KEY ib (b), UNIQUE KEY uc (c), KEY sp (s(5)))"});
        // Connecting after the CREATE means the window's tree already lists k without a rebuild.
        Connect();
        Click(kDbA, "k");
    }

    bool Run(const char *item) { return main->Commands().Run(main->MenuItem(QLatin1String(item))); }

    // Answers the key dialog: records what it offered, then sets the chosen
    // list (the rest to the left) and presses OK, or cancels.
    void Answer(QStringList *offeredLeft, QStringList *offeredRight, const std::optional<QStringList> &chosen)
    {
        // Captures by copy, so chosen is kept, but the two pointers must stay valid until the
        // dialog opens during the next Run.
        shell.prompts.answerModal([=](QObject *form) {
            auto *d = static_cast<KeyColumnsDialog *>(form);
            // A null pointer skips recording that list.
            if (offeredLeft)
                *offeredLeft = d->Available();
            if (offeredRight)
                *offeredRight = d->Chosen();
            // No chosen list means the dialog is cancelled.
            if (!chosen) {
                ::Click(*d, "B_Abort");
                return d->result();
            }
            // Both lists together, minus the chosen columns, go to the left; SetLists sets both
            // lists directly, and the order of chosen becomes the key's column order.
            QStringList left = d->Available() + d->Chosen();
            for (const QString &c : *chosen)
                left.removeAll(c);
            d->SetLists(left, *chosen);
            ::Click(*d, "B_OK");
            return d->result();
        });
    }

    // name:columns of every index of a table, in the server's order.
    QStringList Indexes(const QString &table, const QString &db = {})
    {
        // Each row compares as "name|columns|non_unique", as the expectations show; SEQ_IN_INDEX
        // keeps a composite key's columns in key order, and an empty db means kDbA.
        return allRows(
            other, "SELECT INDEX_NAME, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX), NON_UNIQUE "
                   "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '" +
                       other.EscapeString(db.isEmpty() ? kDbA : db) + "' AND TABLE_NAME = '" +
                       other.EscapeString(table) + "' GROUP BY INDEX_NAME, NON_UNIQUE ORDER BY INDEX_NAME");
    }
    bool WorkingShown() { return main->Working() && main->Working()->isVisible(); }
};

TEST_F(KeyCommandsTest, EachDialogOffersTheNotNullColumnsAndChangesOnlyWhatTheUserChanged)
{
    struct Case
    {
        const char *item;
        QStringList left, right; // what the dialog offers
        QStringList chosen;
        const char *statement; // the one statement sent
        // Rows present after the change but not before; removed holds the reverse.
        QStringList added;     // index rows afterwards that were not there before
        QStringList removed;
    };
    // M_IDX keeps a, offers d, shows b from its single-column index and drops ib in the same
    // statement; M_UNI keeps uc and adds only d; M_PRI offers every NOT NULL column, while n,
    // which allows NULL, is never offered.
    const Case cases[] = {
        {"M_IDX",
         {"a", "d"}, // body and s keep their FULLTEXT and prefix indexes: not offered
         {"b"},
         {"d"},
         "ALTER TABLE k DROP INDEX ib, ADD INDEX (d)",
         {"d|d|1"},
         {"ib|b|1"}},
        {"M_UNI", {"d"}, {"c"}, {"c", "d"}, "ALTER TABLE k ADD UNIQUE d (d)", {"d|d|0"}, {}},
        {"M_PRI",
         {"a", "b", "c", "d", "body", "s"},
         {},
         {"c", "a"},
         "ALTER TABLE k ADD PRIMARY KEY (c, a);",
         {"PRIMARY|c,a|0"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Recreates k2 as a copy of k, indexes included, so each case starts from the same
        // indexes.
        execOrFail(other, {"DROP TABLE IF EXISTS " + kDbA + ".k2",
                           "CREATE TABLE " + kDbA + ".k2 LIKE " + kDbA + ".k"});
        // Rebuilds the tree so k2 can be clicked.
        main->BaueListe();
        Click(kDbA, "k2");
        const QStringList before = Indexes("k2");
        QStringList left, right;
        Answer(&left, &right, c.chosen);
        ASSERT_TRUE(Run(c.item));
        EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("; ").toStdString();
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        // The expected statement is written for k; replacing " k " with its surrounding spaces
        // renames only the table.
        EXPECT_EQ(MonitorLines().contains(QStringLiteral("> ") +
                                          QString::fromLatin1(c.statement).replace(" k ", " k2 ")),
                  true)
            << MonitorLines().mid(0, 5).join("\n").toStdString();
        const QStringList after = Indexes("k2");
        QStringList added, removed;
        for (const QString &r : after)
            if (!before.contains(r))
                added << r;
        for (const QString &r : before)
            if (!after.contains(r))
                removed << r;
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(removed, c.removed);
    }
}

// Per item, a cancel and then an OK with the lists as offered; neither may send an ALTER or change
// an index.
TEST_F(KeyCommandsTest, OkWithoutChangeOrCancelSendsNothing)
{
    const QStringList before = Indexes("k");
    for (const char *item : {"M_IDX", "M_UNI", "M_PRI"}) {
        SCOPED_TRACE(item);
        Answer(nullptr, nullptr, std::nullopt); // cancel
        ASSERT_TRUE(Run(item));
        QStringList right;
        shell.prompts.answerModal([&](QObject *form) {
            auto *d = static_cast<KeyColumnsDialog *>(form);
            right = d->Chosen();
            ::Click(*d, "B_OK");
            return d->result();
        });
        ASSERT_TRUE(Run(item));
    }
    for (const QString &line : MonitorLines())
        EXPECT_FALSE(line.startsWith("> ALTER")) << line.toStdString();
    EXPECT_EQ(Indexes("k"), before);
}

// The chosen list shows the primary key in key order (y, x), not column order; removing y and
// adding z yields x, z, sent as one DROP plus ADD.
TEST_F(KeyCommandsTest, TheButtonsMoveColumnsAndAPrimaryKeyIsReplacedInKeyOrder)
{
    execOrFail(other, {"CREATE TABLE " + kDbA +
                       ".p (x INT NOT NULL, y INT NOT NULL, z INT NOT NULL, PRIMARY KEY (y, x))"});
    main->BaueListe();
    Click(kDbA, "p");
    QStringList right;
    shell.prompts.answerModal([&](QObject *form) {
        auto *d = static_cast<KeyColumnsDialog *>(form);
        right = d->Chosen();
        d->LB_Chosen()->item(0)->setSelected(true); // y
        ::Click(*d, "B_Remove");
        d->LB_Available()->item(0)->setSelected(true); // z
        ::Click(*d, "B_Add");
        EXPECT_EQ(d->Available(), QStringList{"y"});
        ::Click(*d, "B_OK");
        return d->result();
    });
    ASSERT_TRUE(Run("M_PRI"));
    EXPECT_EQ(right, QStringList({"y", "x"}));
    EXPECT_EQ(MonitorLines().mid(0, 5).filter("ALTER").value(0),
              "> ALTER TABLE p DROP PRIMARY KEY, ADD PRIMARY KEY (x, z);");
    EXPECT_EQ(Indexes("p"), QStringList{"PRIMARY|x,z|0"});

    // Everything out: the primary key is dropped.
    shell.prompts.answerModal([](QObject *form) {
        auto *d = static_cast<KeyColumnsDialog *>(form);
        ::Click(*d, "B_RemoveAll");
        ::Click(*d, "B_OK");
        return d->result();
    });
    ASSERT_TRUE(Run("M_PRI"));
    EXPECT_EQ(MonitorLines().mid(0, 5).filter("ALTER").value(0), "> ALTER TABLE p DROP PRIMARY KEY");
    EXPECT_TRUE(Indexes("p").isEmpty());
}

// Tables a and b share index kx with the target "a, b"; an unquoted name would hit them, which the
// check on both at the end would show.
TEST_F(KeyCommandsTest, AwkwardNamesAreQuotedAndTouchNoOtherTable)
{
    const QString table = QStringLiteral("a, b");
    execOrFail(other, {"CREATE TABLE " + kDbA + ".a (x INT NOT NULL, KEY kx (x))",
                       "CREATE TABLE " + kDbA + ".b (x INT NOT NULL, KEY kx (x))",
                       "CREATE TABLE " + kDbA +
                           ".`a, b` (`order` INT NOT NULL, `x``y` INT NOT NULL, `sp ace` INT NOT NULL, "
                           "`äöü` INT NOT NULL, KEY `x``y` (`x``y`))"});
    main->BaueListe();
    Click(kDbA, table);
    // x`y is left out of the chosen list, so its index is dropped while each chosen column gets an
    // index named after it.
    Answer(nullptr, nullptr, QStringList{"order", "sp ace", QString::fromUtf8("äöü")}); // x`y out
    ASSERT_TRUE(Run("M_IDX"));
    ASSERT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("; ").toStdString();
    QStringList indexes = Indexes(table);
    indexes.sort();
    EXPECT_EQ(indexes, QStringList({"order|order|1", "sp ace|sp ace|1", QString::fromUtf8("äöü|äöü|1")}));
    Answer(nullptr, nullptr, QStringList{"x`y", "order"});
    ASSERT_TRUE(Run("M_PRI"));
    EXPECT_EQ(Indexes(table).filter("PRIMARY"), QStringList{"PRIMARY|x`y,order|0"});
    for (const char *decoy : {"a", "b"})
        EXPECT_EQ(Indexes(decoy), QStringList{"kx|x|1"}) << decoy;
}

TEST_F(KeyCommandsTest, ARefusedChangeShowsTheServersErrorAndChangesNothing)
{
    // Two rows with d = 5, so a primary key on d cannot be built.
    execOrFail(other, {"INSERT INTO " + kDbA +
                       ".k (a, b, c, d, body, s) VALUES (1, 1, 1, 5, '', ''), (2, 2, 2, 5, '', '')"});
    const QStringList before = Indexes("k");
    Answer(nullptr, nullptr, QStringList{"d"}); // duplicate values in d
    ASSERT_TRUE(Run("M_PRI"));
    // Only the server's error is shown, its number followed by " - ", and the indexes are the same
    // as before.
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().first().startsWith("1062 - "))
        << shell.prompts.messages().first().toStdString();
    EXPECT_EQ(Indexes("k"), before);
    EXPECT_FALSE(WorkingShown());

    // One statement: the drop that came with the refused add did not happen either.
    shell.prompts.clear();
    // Choosing only d drops uc and adds UNIQUE d in one ALTER; the server refuses the whole
    // statement, so uc stays.
    Answer(nullptr, nullptr, QStringList{"d"}); // uc out, UNIQUE d in: refused
    ASSERT_TRUE(Run("M_UNI"));
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().first().startsWith("1062 - "));
    EXPECT_EQ(MonitorLines().mid(0, 3).filter("ALTER").value(0),
              "> ALTER TABLE k DROP INDEX uc, ADD UNIQUE d (d)");
    EXPECT_EQ(Indexes("k"), before);
}

TEST_F(KeyCommandsTest, ThePopupDropsThePrimaryKeyOrTheIndexOfTheCurrentRowAfterTheQuestion)
{
    // Adds a primary key, then reselects k so the window reloads its indexes.
    execOrFail(other, {"ALTER TABLE " + kDbA + ".k ADD PRIMARY KEY (d)"});
    Click(kDbA, "k");
    const auto answer = [this](bool ok) {
        shell.prompts.answerModal([ok](QObject *form) {
            ::Click(*static_cast<QWidget *>(form), ok ? "B_OK" : "B_Abort");
            return static_cast<QDialog *>(form)->result();
        });
    };
    TMySQLDataset &qi = main->Q_Indizes();
    // The current row of Q_Indizes decides which index is dropped, so it is set to ib before each
    // run.
    ASSERT_TRUE(qi.Locate("Key_name", "ib", {}));
    answer(false);
    ASSERT_TRUE(Run("INDEXlsche1"));
    EXPECT_TRUE(Indexes("k").contains("ib|b|1"));
    ASSERT_TRUE(qi.Locate("Key_name", "ib", {}));
    answer(true);
    ASSERT_TRUE(Run("INDEXlsche1"));
    EXPECT_EQ(MonitorLines().mid(0, 4).filter("ALTER").value(0), "> ALTER TABLE k DROP INDEX ib");
    EXPECT_FALSE(Indexes("k").contains("ib|b|1"));

    answer(true);
    ASSERT_TRUE(Run("PRIMARYKEYlschen2"));
    EXPECT_EQ(MonitorLines().mid(0, 4).filter("ALTER").value(0), "> ALTER TABLE k DROP PRIMARY KEY");
    EXPECT_TRUE(Indexes("k").filter("PRIMARY").isEmpty());
    shell.prompts.clear();
    // With no primary key left, the command only shows its message.
    ASSERT_TRUE(Run("PRIMARYKEYlschen2")); // none left
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9362)});
}

TEST_F(KeyCommandsTest, AnIndexAForeignKeyNeedsIsNotOffered)
{
    execOrFail(other, {"CREATE TABLE " + kDbA + ".parent (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB",
                       "CREATE TABLE " + kDbA +
                           ".child (pid INT NOT NULL, q INT NOT NULL, KEY pidx (pid), "
                           "FOREIGN KEY (pid) REFERENCES parent (id)) ENGINE=InnoDB"});
    main->BaueListe();
    Click(kDbA, "child");
    QStringList left, right;
    Answer(&left, &right, QStringList{"q"});
    ASSERT_TRUE(Run("M_IDX"));
    // pidx, which the foreign key needs, is offered on neither side; choosing q adds its index and
    // keeps pidx.
    EXPECT_EQ(left, QStringList{"q"});
    EXPECT_TRUE(right.isEmpty());
    EXPECT_TRUE(Indexes("child").contains("pidx|pid|1"));
    EXPECT_TRUE(Indexes("child").contains("q|q|1"));
}

} // namespace

namespace {

TEST_F(KeyCommandsTest, TwoIndexesOnOneColumnShowItOnceAndAreDroppedOnceEach)
{
    execOrFail(other, {"CREATE TABLE " + kDbA + ".dup (b INT NOT NULL, KEY i1 (b), KEY i2 (b))"});
    main->BaueListe();
    Click(kDbA, "dup");
    QStringList right;
    Answer(nullptr, &right, QStringList{});
    ASSERT_TRUE(Run("M_IDX"));
    // Two indexes on b show b once; emptying the list drops both indexes in one statement.
    EXPECT_EQ(right, QStringList{"b"});
    EXPECT_EQ(MonitorLines().mid(0, 3).filter("ALTER").value(0),
              "> ALTER TABLE dup DROP INDEX i1, DROP INDEX i2");
    EXPECT_TRUE(Indexes("dup").isEmpty());
}

} // namespace
