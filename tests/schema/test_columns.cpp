// The column commands against the test server: the statements they send, the
// definitions they keep, and what they refuse.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "core/IniFile.h"
#include "schema/columns/ColumnDefinition.h"
#include "schema/columns/TFSpalte.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// Each test begins with the table kunde in kDbA. It is made through the connection other before
// the program itself connects in Open.
class ColumnsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The name column has a non-empty default and a comment, so the tests can see whether an
        // edit keeps both.
        execOrFail(other, {"CREATE TABLE " + kDbA +
                           ".kunde (id int(11) NOT NULL auto_increment PRIMARY KEY, "
                           "name varchar(40) NOT NULL default 'x' COMMENT 'Name des Kunden')"});
    }

    // Connects, then clicks the table's node under kDbA. The assertion stops the test unless Q_1
    // is active afterwards, because Select locates rows in it.
    void Open(const QString &table)
    {
        Connect();
        Click(kDbA, table);
        ASSERT_TRUE(main->Q_1().Active());
    }
    void Select(const QString &column)
    {
        // Moves Q_1 to the row whose Field equals the column name. Every column command in these
        // tests is preceded by a Select, because the commands act on that row.
        ASSERT_TRUE(main->Q_1().Locate("Field", column)) << column.toStdString();
    }
    void Run(const char *item) { main->Commands().Run(main->MenuItem(QLatin1String(item))); }
    // Dereferences the registry lookup without a check, so call it only after a column command has
    // made the editor.
    TFSpalte &Editor() { return *main->Windows().Find<TFSpalte>(); }

    // The editor's answer: fill is run on the editor, then OK is pressed.
    void AnswerEditor(std::function<void(TFSpalte &)> fill)
    {
        // The answer is queued on the scripted prompts and used by the next modal show. The
        // returned result tells the command how the dialog ended.
        shell.prompts.answerModal([fill](QObject *form) {
            auto &e = *static_cast<TFSpalte *>(form);
            fill(e);
            ::Click(e, "B_OK");
            // OK leaves the dialog open when the editor refuses the input. Clicking Abort then
            // closes it, so the command ends with a result that is not Accepted.
            if (e.result() != QDialog::Accepted)
                ::Click(e, "B_Abort");
            return e.result();
        });
    }
    // The ALTER statements in the monitor, newest first.
    QStringList Alters()
    {
        // Sent statements appear in the monitor prefixed with "> ", which mid(2) strips. The order
        // stays as the monitor gives it, so value(0) is the newest statement.
        QStringList out;
        for (const QString &l : MonitorLines())
            if (l.startsWith("> ALTER TABLE"))
                out << l.mid(2);
        return out;
    }
    QString ShowCreate(const QString &table)
    {
        // The table name is backquoted so that names with spaces also work. value(0) is empty when
        // the query returns no row.
        return allRows(other, "SHOW CREATE TABLE " + kDbA + ".`" + table + "`").value(0);
    }
    QStringList Columns(const QString &table)
    {
        // One row per column in table order. The checks compare each row as
        // name|type|nullable|default|comment, with NULL where there is no default.
        return allRows(other, "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_COMMENT "
                              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                                  kDbA + "' AND TABLE_NAME='" + table + "' ORDER BY ORDINAL_POSITION");
    }
    void ExpectWorkingWindowHidden() { EXPECT_FALSE(main->Working()->isVisible()); }
};

// SplitType separates the keyword, the text inside the type's own parentheses, and the rest. A
// parenthesis or a doubled quote inside a quoted ENUM or SET item must not end the size, as the
// enum and set cases check.
TEST(ColumnDefinition, TypesSplitAtTheirOwnParenthesis)
{
    struct Case
    {
        const char *type, *keyword, *size, *suffix;
    };
    const Case cases[] = {
        {"int(10) unsigned", "int", "10", " unsigned"},
        {"decimal(10,2) unsigned zerofill", "decimal", "10,2", " unsigned zerofill"},
        {"enum('a(1)','b')", "enum", "'a(1)','b'", ""},
        {"set('x)''y','z')", "set", "'x)''y','z'", ""},
        {"text", "text", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const auto parts = ColumnDefinition::SplitType(QString::fromUtf8(c.type));
        EXPECT_EQ(parts.keyword, c.keyword);
        EXPECT_EQ(parts.size, c.size);
        EXPECT_EQ(parts.suffix, c.suffix);
    }
}

// Parse reads a SHOW CREATE column definition and returns its default kind and value, ON UPDATE,
// comment, character set clause and generated flag. It also keeps the whole text.
TEST(ColumnDefinition, ADefinitionGivesItsDefaultCommentAndCharacterSet)
{
    using D = ColumnDefinition::Existing::Default;
    struct Case
    {
        const char *definition;
        D kind;
        const char *value, *onUpdate, *comment, *charset;
        bool generated;
    };
    const Case cases[] = {
        {"int(11) NOT NULL AUTO_INCREMENT", D::None, "", "", "", "", false},
        {"int(11) DEFAULT NULL", D::Null, "", "", "", "", false},
        {"int(10) unsigned NOT NULL DEFAULT 7", D::Literal, "7", "", "", "", false},
        {"varchar(9) DEFAULT 'it''s \\\\ x' COMMENT 'a ''b'''", D::Literal, "it's \\ x", "", "a 'b'", "",
         false},
        {"varchar(20) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT ''", D::Literal, "", "",
         "", " CHARACTER SET latin1 COLLATE latin1_swedish_ci", false},
        {"timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp()", D::Expression,
         "current_timestamp()", "current_timestamp()", "", "", false},
        {"int(11) GENERATED ALWAYS AS (`a` * 2) VIRTUAL", D::None, "", "", "", "", true},
        {"int(11) AS (`a` * 2) STORED", D::None, "", "", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.definition);
        const auto e = ColumnDefinition::Parse(QString::fromUtf8(c.definition));
        EXPECT_EQ(e.defaultKind, c.kind);
        EXPECT_EQ(e.defaultValue, c.value);
        EXPECT_EQ(e.onUpdate, c.onUpdate);
        EXPECT_EQ(e.comment, c.comment);
        EXPECT_EQ(e.charset, c.charset);
        EXPECT_EQ(e.generated, c.generated);
        EXPECT_EQ(e.definition, c.definition);
    }
    // The column is looked up by its unquoted name. Inside the backquoted identifier a backquote
    // is doubled, so a`b matches `a``b`. Only the text after that name is returned.
    const auto found = ColumnDefinition::FromCreateTable(
        "CREATE TABLE `t` (\n  `a``b` int(11) NOT NULL,\n  `c` text DEFAULT NULL\n)", "a`b");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->definition, "int(11) NOT NULL");
}

// Walks one column through add, an unchanged edit, an edit, rename and drop, comparing the exact
// statement text logged at each step.
TEST_F(ColumnsTest, OrdinaryNamesGoIntoTheStatementsAsTheyAre)
{
    Open("kunde");
    Select("name");
    AnswerEditor([](TFSpalte &e) {
        e.E_Field()->setText("plz");
        e.E_Type()->setCurrentText("char");
        e.E_Size()->setText("5");
        e.E_Default()->clear();
        e.E_NULL()->setCurrentIndex(1);
        e.CB_auto()->setChecked(false);
        EXPECT_EQ(e.CB_Position()->currentText(), e.CB_Position()->itemText(3)); // after name
    });
    Run("M_TabSpalteNeu");
    // The comparison is exact, so the spacing and the trailing semicolon the add command produces
    // are part of what is checked.
    EXPECT_EQ(Alters().value(0), "ALTER TABLE kunde ADD plz char(5) default '' NOT NULL   AFTER name;");

    Select("name");
    // Counting first lets the next check prove that the unchanged edit added no ALTER.
    const int altersBefore = int(Alters().size());
    AnswerEditor([](TFSpalte &e) {
        EXPECT_EQ(e.E_Default()->text(), "x");
        EXPECT_FALSE(e.E_Field()->isEnabled());
        EXPECT_FALSE(e.CB_Position()->isVisibleTo(&e));
    });
    Run("M_SpalteAendern");
    EXPECT_EQ(Alters().size(), altersBefore) << "OK without a change sends nothing";
    Select("name");
    AnswerEditor([](TFSpalte &e) { e.E_Default()->setText("y"); });
    Run("M_SpalteAendern");
    EXPECT_EQ(Alters().value(0), "ALTER TABLE kunde MODIFY name varchar(40) NOT NULL DEFAULT 'y' COMMENT "
                                 "'Name des Kunden'")
        << "the comment is kept";
    // Later commands reuse the same TFSpalte, so the name field locked for an edit must be enabled
    // again afterwards.
    EXPECT_TRUE(Editor().E_Field()->isEnabled());
    EXPECT_EQ(main->Q_1().FieldByName("Field")->AsString(), "name") << "the grid stays on the row";

    Select("plz");
    AnswerEditor([](TFSpalte &e) { e.E_Size()->setText("8"); });
    Run("M_SpalteAendern");
    EXPECT_EQ(Alters().value(0), "ALTER TABLE kunde MODIFY plz char(8) NOT NULL DEFAULT ''");

    Select("plz");
    // Rename shows its own modal, whose line edit E_Name starts with the current name. It is
    // therefore answered directly rather than through AnswerEditor.
    shell.prompts.answerModal([](QObject *form) {
        auto *name = form->findChild<QLineEdit *>("E_Name");
        EXPECT_EQ(name->text(), "plz");
        name->setText("zip");
        return int(QDialog::Accepted);
    });
    Run("M_SpalteRename");
    EXPECT_EQ(Alters().value(0), "ALTER TABLE kunde RENAME COLUMN plz TO zip");

    Select("zip");
    // The drop asks for confirmation in a modal, and Accepted confirms it.
    shell.prompts.answerModal([](QObject *) { return int(QDialog::Accepted); });
    Run("M_SpalteLoeschen");
    EXPECT_EQ(Alters().value(0), "ALTER TABLE kunde DROP COLUMN zip");
    // Only id and name remain after plz was added, renamed and dropped.
    EXPECT_EQ(Columns("kunde").size(), 2);
    ExpectWorkingWindowHidden();
}

TEST_F(ColumnsTest, AnUnchangedEditLeavesEveryKindOfColumnAsItWas)
{
    // There is one column for each kind of definition the editor has to rebuild: unsigned,
    // zerofill, enum items with parentheses and quotes, a column character set, a quoted comment,
    // ON UPDATE, an expression default, text with no default, and NOT NULL with no default.
    execOrFail(other, {"CREATE TABLE " + kDbA +
                       ".kinds (id int NOT NULL AUTO_INCREMENT, "
                       "u int(10) unsigned NOT NULL DEFAULT 7, "
                       "d decimal(10,2) zerofill, "
                       "e enum('a(1)','b','it''s') NOT NULL DEFAULT 'a(1)', "
                       "l varchar(20) character set latin1 NOT NULL DEFAULT '', "
                       "n varchar(10) DEFAULT NULL COMMENT 'with ''quote''', "
                       "ts timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), "
                       "dt datetime DEFAULT current_timestamp(), "
                       "t text, "
                       "nd int NOT NULL, "
                       "PRIMARY KEY (id))"});
    Open("kinds");
    const QString before = ShowCreate("kinds");
    // For each column, OK on the unchanged editor must leave SHOW CREATE TABLE identical. On
    // failure the newest ALTER is printed to show what was sent.
    for (const QString column : {"id", "u", "d", "e", "l", "n", "ts", "dt", "t", "nd"}) {
        SCOPED_TRACE(column.toStdString());
        Select(column);
        AnswerEditor([column](TFSpalte &e) {
            // Only d, n and t are nullable with no stated default, so only they open with the
            // NULL-default box checked. dt is nullable but has the expression default
            // current_timestamp().
            EXPECT_EQ(e.CB_DefaultNULL()->isChecked(), column == "n" || column == "d" || column == "t");
        });
        Run("M_SpalteAendern");
        EXPECT_EQ(ShowCreate("kinds"), before) << Alters().value(0).toStdString();
    }
    // The scripted prompts record every message shown, so an empty list means no refusal and no
    // server error occurred during all ten edits.
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("\n").toStdString();
}

TEST_F(ColumnsTest, AwkwardNamesAndValuesAreQuotedAndEscaped)
{
    IniFile &s = shell.Context().settings;
    // Every CHECKNAMES key from 1 to 38 is written as false before the table opens, so the names
    // below reach the statements unchanged.
    for (int key = 1; key <= 38; ++key)
        ASSERT_TRUE(s.WriteBool("CHECKNAMES", QString::number(key), false));
    Open("my table");
    // A backquote, a space, a reserved word, non-ASCII letters and a comma each need quoting in
    // the statement.
    const QStringList names = {"a`b", "my col", "select", QString::fromUtf8("Größe"), "x,y"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        AnswerEditor([name](TFSpalte &e) {
            e.E_Field()->setText(name);
            e.E_Type()->setCurrentText("varchar");
            e.E_Size()->setText("20");
            // The default holds both an apostrophe and a backslash, and each must be escaped
            // inside the literal.
            e.E_Default()->setText("it's a \\ test");
            e.E_NULL()->setCurrentIndex(0);
            e.CB_auto()->setChecked(false);
            // Position index 0 appends at the end, so the new columns follow the two existing ones
            // in list order, as cols[2 + i] expects.
            e.CB_Position()->setCurrentIndex(0);
        });
        Run("M_TabSpalteNeu");
    }
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("\n").toStdString();
    const QStringList cols = Columns("my table");
    ASSERT_EQ(cols.size(), 2 + names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(cols[2 + i], names[i] + "|varchar(20)|YES|'it''s a \\\\ test'|");

    // An ENUM list typed with an apostrophe inside is escaped too.
    AnswerEditor([](TFSpalte &e) {
        e.E_Field()->setText("k");
        e.E_Type()->setCurrentText("enum");
        // The typed list has one quote doubled and one escaped with a backslash. Both end up
        // stored in the doubled form, as the expected enum shows.
        e.E_Size()->setText("'o''k','b\\'c'");
        e.E_Default()->clear();
        // Position index 1 puts the column first, so it is row 0 of Columns and the statement ends
        // in FIRST;.
        e.CB_Position()->setCurrentIndex(1);
    });
    Run("M_TabSpalteNeu");
    EXPECT_EQ(Columns("my table").value(0), "k|enum('o''k','b''c')|YES|NULL|");
    EXPECT_EQ(Alters().value(0).right(6), "FIRST;");

    // Renames a column to a reserved word and drops the column whose name holds a backquote. Both
    // names must be quoted in RENAME and DROP.
    Select("my col");
    shell.prompts.answerModal([](QObject *form) {
        form->findChild<QLineEdit *>("E_Name")->setText("from");
        return int(QDialog::Accepted);
    });
    Run("M_SpalteRename");
    Select("a`b");
    shell.prompts.answerModal([](QObject *) { return int(QDialog::Accepted); });
    Run("M_SpalteLoeschen");
    const QString all =
        allRows(other, "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION SEPARATOR '/') "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                           kDbA + "' AND TABLE_NAME='my table'")
            .value(0);
    EXPECT_EQ(all, QString::fromUtf8("k/order/v/from/select/Größe/x,y"));
}

TEST_F(ColumnsTest, RenameKeepsTheWholeDefinition)
{
    Open("kunde");
    // The SHOW CREATE texts before and after may differ only in the quoted name. This shows that
    // the type, default, NOT NULL and comment all survive the rename.
    const QString before = ShowCreate("kunde");
    Select("name");
    shell.prompts.answerModal([](QObject *form) {
        form->findChild<QLineEdit *>("E_Name")->setText("nom");
        return int(QDialog::Accepted);
    });
    Run("M_SpalteRename");
    QString expected = before;
    expected.replace("`name`", "`nom`");
    EXPECT_EQ(ShowCreate("kunde"), expected);
}

TEST_F(ColumnsTest, AutoIncrementCommandsKeepCommentAndCollation)
{
    execOrFail(other,
               {"CREATE TABLE " + kDbA +
                ".ai (k int NOT NULL COMMENT 'key', c varchar(5) character set latin1, PRIMARY KEY (k))"});
    Open("ai");
    Select("c");
    // On the varchar column c, M_Auto1 shows text 9047, which the full message list below checks.
    Run("M_Auto1");
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9047)});
    Select("k");
    Run("autoincremententfernen1");
    Select("k");
    Run("M_Auto1");
    // The statement restates the server's full type int(11) and keeps the comment. In SHOW CREATE
    // the server then lists AUTO_INCREMENT before COMMENT.
    EXPECT_EQ(Alters().value(0), "ALTER TABLE ai MODIFY k int(11) NOT NULL COMMENT 'key' auto_increment;");
    EXPECT_TRUE(ShowCreate("ai").contains("`k` int(11) NOT NULL AUTO_INCREMENT COMMENT 'key'"));
    Select("k");
    Run("M_Auto1");
    Select("k");
    Run("autoincremententfernen1");
    // Five commands give exactly these three messages. The list is compared whole, so any extra
    // message fails the test.
    EXPECT_EQ(shell.prompts.messages(),
              (QStringList{main->GetText(9047), main->GetText(9049), main->GetText(9048)}));
    EXPECT_TRUE(ShowCreate("ai").contains("`k` int(11) NOT NULL COMMENT 'key'"));
}

TEST_F(ColumnsTest, RefusalsAndCancelSendNothing)
{
    Open("kunde");
    const QString before = ShowCreate("kunde");
    // Every refusal and cancel below must leave both the table definition and this ALTER count
    // unchanged.
    const int alters = Alters().size();
    // Cancel.
    shell.prompts.answerModal([](QObject *) { return int(QDialog::Rejected); });
    Run("M_TabSpalteNeu");
    shell.prompts.answerModal([](QObject *) { return int(QDialog::Rejected); });
    Run("M_SpalteAendern");
    // A wrong name, then NULL default with NOT NULL: the editor stays open.
    AnswerEditor([](TFSpalte &e) { e.E_Field()->setText("a b"); });
    Run("M_TabSpalteNeu");
    Select("id");
    AnswerEditor([](TFSpalte &e) {
        e.CB_DefaultNULL()->setChecked(true);
        e.E_NULL()->setCurrentIndex(1);
    });
    Run("M_SpalteAendern");
    EXPECT_EQ(shell.prompts.messages(), (QStringList{main->GetText(9069), main->GetText(9122)}));
    EXPECT_EQ(Alters().size(), alters);

    // A statement the server refuses: its message, the working window gone.
    shell.prompts.clear();
    AnswerEditor([](TFSpalte &e) {
        e.E_Field()->setText("name");
        e.E_Type()->setCurrentText("int");
        e.E_Size()->clear();
        e.CB_DefaultNULL()->setChecked(false);
        e.E_NULL()->setCurrentIndex(0);
    });
    Run("M_TabSpalteNeu");
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages()[0].startsWith("1060 - "))
        << shell.prompts.messages()[0].toStdString();
    ExpectWorkingWindowHidden();
    EXPECT_EQ(ShowCreate("kunde"), before);
}

TEST_F(ColumnsTest, GeneratedColumnsAreNotEdited)
{
    execOrFail(other, {"CREATE TABLE " + kDbA + ".g (a int, b int AS (a * 2) VIRTUAL)"});
    Open("g");
    const QString before = ShowCreate("g");
    Select("b");
    // b is generated, so the edit shows one message naming it in double quotes instead of an
    // editor.
    Run("M_SpalteAendern");
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages()[0].contains("\"b\""));
    // A double click on the structure grid runs the same edit.
    Select("a");
    shell.prompts.answerModal([](QObject *form) {
        EXPECT_NE(qobject_cast<TFSpalte *>(form), nullptr);
        return int(QDialog::Rejected);
    });
    // The signal is emitted directly with row 0, which is column a. This opens the TFSpalte
    // editor, and the queued answer cancels it.
    emit Form().RowGrid->doubleClicked(Form().RowGrid->model()->index(0, 0));
    EXPECT_EQ(ShowCreate("g"), before);
}

// An edit changes what the user changed and keeps every attribute the editor
// has no field for: the same change written by hand on a twin table gives
// the same table.
TEST_F(ColumnsTest, AnEditKeepsEveryAttributeItDoesNotTouch)
{
    // Each case gives a column definition, a change made in the editor, and the same change
    // written by hand as a MODIFY clause.
    const struct
    {
        const char *what, *definition;
        std::function<void(TFSpalte &)> change;
        const char *byHand;
    } cases[] = {
        {"JSON check, default set", "doc json", [](TFSpalte &e) { e.E_Default()->setText("{}"); },
         "doc json DEFAULT '{}'"},
        {"invisible, NOT NULL", "inv int(11) DEFAULT 7 INVISIBLE",
         [](TFSpalte &e) { e.E_NULL()->setCurrentIndex(1); }, "inv int(11) NOT NULL DEFAULT 7 INVISIBLE"},
        {"compressed, size", "c varchar(100) COMPRESSED DEFAULT 'a'",
         [](TFSpalte &e) { e.E_Size()->setText("200"); }, "c varchar(200) COMPRESSED DEFAULT 'a'"},
        {"ON UPDATE and comment, NOT NULL",
         "ts datetime DEFAULT current_timestamp() ON UPDATE current_timestamp() COMMENT 'geändert'",
         [](TFSpalte &e) { e.E_NULL()->setCurrentIndex(1); },
         "ts datetime NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp() COMMENT 'geändert'"},
        {"check constraint, default set", "p int(11) CHECK (p > 0)",
         [](TFSpalte &e) { e.E_Default()->setText("5"); }, "p int(11) DEFAULT 5 CHECK (p > 0)"},
        {"character set and collation, type",
         "l varchar(20) CHARACTER SET latin1 COLLATE latin1_german1_ci "
         "NOT NULL DEFAULT 'x' COMMENT 'Ort'",
         [](TFSpalte &e) {
             e.E_Type()->setCurrentText("char");
             e.E_Size()->setText("30");
         },
         "l char(30) CHARACTER SET latin1 COLLATE latin1_german1_ci NOT NULL DEFAULT 'x' COMMENT 'Ort'"},
        {"auto_increment added, comment kept", "k int(11) NOT NULL COMMENT 'Schlüssel'",
         [](TFSpalte &e) { e.CB_auto()->setChecked(true); },
         "k int(11) NOT NULL AUTO_INCREMENT COMMENT 'Schlüssel'"},
        {"default removed, comment kept", "g point DEFAULT NULL COMMENT 'Lage'",
         [](TFSpalte &e) {
             e.CB_DefaultNULL()->setChecked(false);
             e.E_NULL()->setCurrentIndex(1);
         },
         "g point NOT NULL COMMENT 'Lage'"},
    };
    Open("kunde");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString definition = QString::fromUtf8(c.definition);
        // The column name is the definition's first word.
        const QString column = definition.section(' ', 0, 0);
        // Only the auto_increment case makes k the primary key, because the server accepts
        // auto_increment only on a key column.
        const bool key = column == "k";
        // Both tables are rebuilt for each case from the same definition. by_hand then gets the
        // expected change through a direct MODIFY.
        execOrFail(other,
                   {"DROP TABLE IF EXISTS " + kDbA + ".edited", "DROP TABLE IF EXISTS " + kDbA + ".by_hand",
                    "CREATE TABLE " + kDbA + ".edited (" + definition + (key ? ", PRIMARY KEY (k)" : "") +
                        ", other_column int)",
                    "CREATE TABLE " + kDbA + ".by_hand (" + definition + (key ? ", PRIMARY KEY (k)" : "") +
                        ", other_column int)",
                    "ALTER TABLE " + kDbA + ".by_hand MODIFY " + QString::fromUtf8(c.byHand)});
        // Rebuilds the tree so that the newly made table edited has a node to click.
        main->BaueListe();
        Click(kDbA, "edited");
        Select(column);
        AnswerEditor(c.change);
        Run("M_SpalteAendern");
        EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("\n").toStdString();
        shell.prompts.clear();
        // The two SHOW CREATE texts differ only in the table name, so by_hand is renamed in the
        // text before comparing.
        QString expected = ShowCreate("by_hand");
        expected.replace("by_hand", "edited");
        EXPECT_EQ(ShowCreate("edited"), expected) << Alters().value(0).toStdString();
    }
}

// A double click on a row of the structure grid, through the view as the
// mouse gives it, opens the column editor once; its OK (with a change)
// sends one ALTER, Cancel none.
TEST_F(ColumnsTest, ADoubleClickOnTheStructureOpensOneEditor)
{
    Open("kunde");
    QTableView *grid = Form().RowGrid;
    grid->show();
    // Counts the modal shows recorded for TFSpalte, so an editor opened twice by one double click
    // fails the check.
    const auto editorsAsked = [&] {
        int n = 0;
        for (const auto &asked : shell.prompts.asked())
            if (asked.kind == "modal" && asked.title == "TFSpalte")
                ++n;
        return n;
    };
    struct Case
    {
        const char *what;
        bool ok;
        int alters;
    };
    // The OK case changes the default and expects one ALTER. Cancel expects none.
    const Case cases[] = {{"OK", true, 1}, {"Cancel", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shell.prompts.clear();
        const QStringList before = Alters();
        if (c.ok)
            AnswerEditor([](TFSpalte &e) { e.E_Default()->setText("y"); });
        else
            shell.prompts.answerModal([](QObject *) { return int(QDialog::Rejected); });
        // Row 1 is the column name. The mouse is pressed at its cell centre on the viewport, as a
        // real click would be.
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        ASSERT_TRUE(cell.isValid());
        // A click comes before the double click, as with a user's mouse. Each case must still open
        // exactly one editor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(editorsAsked(), 1);
        EXPECT_EQ(Alters().size() - before.size(), c.alters);
    }
    // The newest ALTER comes from the OK case, since Cancel added none.
    EXPECT_EQ(Alters().value(0), "ALTER TABLE kunde MODIFY name varchar(40) NOT NULL DEFAULT 'y' COMMENT "
                                 "'Name des Kunden'");
}
