// Create table: the dialog's rows become one CREATE TABLE (and an engine
// change), checked on the test server.
#include "mainwindow/MainWindowFixture.h"

#include "core/IniFile.h"
#include "schema/tables/TFNeueTabelle.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>

// Each test connects and opens kDbA in the tree before the create command runs.
class CreateTableTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Connect();
        Click(kDbA);
    }

    // Answers the dialog: name, type, rows, then OK (and Cancel when the
    // dialog stays open). Returns through the dialog's result.
    void AnswerDialog(const QString &name, const QString &type, const QList<ColumnRow> &rows)
    {
        shell.prompts.answerModal([name, type, rows](QObject *form) {
            auto &d = *static_cast<TFNeueTabelle *>(form);
            // Resets the result that the reused dialog kept from its previous show. A dialog that
            // stays open after a refusal then returns 0 rather than an old Accepted.
            d.setResult(0);
            EXPECT_EQ(d.DB_Tables()->rowCount(), 0) << "each show starts empty";
            EXPECT_EQ(d.CB_Type()->currentText(), "Default");
            d.E_Name()->setText(name);
            d.CB_Type()->setCurrentText(type);
            for (const ColumnRow &r : rows) {
                ::Click(d, "B_Anhaengen");
                // Each row is appended with the button and then filled in through SetRow as the
                // new last row.
                d.SetRow(d.DB_Tables()->rowCount() - 1, r);
            }
            ::Click(d, "B_OK");
            return d.result();
        });
    }
    void Run() { main->Commands().Run(Form().M_TabNeu); }
    // With the defaults the row is nullable and has no size, default, extra or key. The strings
    // are stored exactly as given.
    static ColumnRow Row(const char *field, const char *type, const char *size = "", const char *def = "",
                         const char *null = "NULL", const char *extra = "", const char *pri = "")
    {
        ColumnRow r;
        r.Field = QString::fromUtf8(field);
        r.Type = type;
        r.size = size;
        r.Default = QString::fromUtf8(def);
        r.Null = null;
        r.Extra = extra;
        r.PRI = pri;
        return r;
    }
    // The statement lines of the newest CREATE TABLE in the monitor.
    QStringList CreateStatement()
    {
        // Takes the first CREATE TABLE line, which is the newest, and adds the following lines up
        // to the next line starting with "> ". The statement spans several monitor lines.
        const QStringList lines = MonitorLines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith("> CREATE TABLE")) {
                QStringList out{lines[i].mid(2)};
                for (int j = i + 1; j < lines.size() && !lines[j].startsWith("> "); ++j)
                    out << lines[j];
                return out;
            }
        return {};
    }
    QStringList Statements()
    {
        QStringList out;
        for (const QString &l : MonitorLines())
            if (l.startsWith("> CREATE") || l.startsWith("> ALTER"))
                out << l.mid(2);
        return out;
    }
    QStringList Columns(const QString &table)
    {
        // Compared as name|type|nullable|default|key, with PRI as the key for primary key columns.
        return allRows(other, "SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_KEY "
                              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                                  kDbA + "' AND TABLE_NAME='" + table + "' ORDER BY ORDINAL_POSITION");
    }
};

TEST_F(CreateTableTest, OrdinaryNamesGoIntoTheStatementAsTheyAre)
{
    AnswerDialog(
        "kunde", "Default",
        {Row("id", "int", "11", "", "NOT NULL", "auto_increment", "P"), Row("name", "varchar", "40", "x")});
    Run();
    // The expected lines keep the exact spacing of the built statement, including the trailing
    // spaces on the last column line.
    EXPECT_EQ(CreateStatement(),
              (QStringList{"CREATE TABLE kunde", "(", "id int(11) NOT NULL PRIMARY KEY auto_increment,",
                           "name varchar(40) default 'x' NULL  ", ");"}));
    EXPECT_EQ(Statements().size(), 1) << "the Default type sends no engine change";
    EXPECT_EQ(Columns("kunde"), (QStringList{"id|int(11)|NO|NULL|PRI", "name|varchar(40)|YES|'x'|"}));
    EXPECT_NE(Node(kDbA, "kunde"), nullptr) << "the tree is rebuilt";
    EXPECT_FALSE(main->Working()->isVisible());
}

TEST_F(CreateTableTest, TwoPrimaryKeyRowsGiveOneKeyAndTheEngineIsChanged)
{
    // The rows marked P and p both become parts of a single PRIMARY KEY (a, b) line. A type such
    // as decimal(10,2) that carries its own size is sent unchanged.
    AnswerDialog("pair", "InnoDB",
                 {Row("a", "int", "", "", "NOT NULL", "", "P"),
                  Row("b", "decimal(10,2)", "", "", "NOT NULL", "", "p"),
                  Row("c", "enum('x','it''s')", "", "it's")});
    Run();
    // mid(2) skips the CREATE TABLE and ( lines. The statement escapes the quotes in the enum and
    // the default with a backslash, while information_schema reports them doubled.
    EXPECT_EQ(CreateStatement().mid(2),
              (QStringList{"a int NOT NULL  ,", "b decimal(10,2) NOT NULL  ,",
                           "c enum('x','it\\'s') default 'it\\'s' NULL  ,", "PRIMARY KEY (a, b)", ");"}));
    // A type other than Default makes the command send an ENGINE change after the create.
    EXPECT_EQ(Statements().value(0), "ALTER TABLE pair ENGINE=InnoDB");
    EXPECT_EQ(
        allRows(other,
                "SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                "WHERE TABLE_SCHEMA='" +
                    kDbA + "' AND TABLE_NAME='pair' AND INDEX_NAME='PRIMARY'"),
        QStringList{"a,b"});
    EXPECT_EQ(Columns("pair").value(2), "c|enum('x','it''s')|YES|'it''s'|");
}

TEST_F(CreateTableTest, AwkwardNamesAreQuoted)
{
    IniFile &s = shell.Context().settings;
    for (int key = 1; key <= 38; ++key)
        ASSERT_TRUE(s.WriteBool("CHECKNAMES", QString::number(key), false));
    // The table name holds a backquote, a comma, a space and a non-ASCII letter, each of which
    // must survive quoting.
    const QString table = QString::fromUtf8("neue`Tabelle, ä");
    AnswerDialog(
        table, "Default",
        {Row("select", "int"), Row("a b", "varchar", "5", "x'y\\z"), Row("Größe", "int"), Row("x,y", "int")});
    Run();
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("\n").toStdString();
    // The default x'y\z comes back with both its quote and its backslash doubled.
    EXPECT_EQ(Columns(table),
              (QStringList{"select|int(11)|YES|NULL|", "a b|varchar(5)|YES|'x''y\\\\z'|",
                           QString::fromUtf8("Größe|int(11)|YES|NULL|"), "x,y|int(11)|YES|NULL|"}));
}

TEST_F(CreateTableTest, RefusalsKeepTheDialogOpenAndCreateNothing)
{
    struct Case
    {
        const char *name;
        QList<ColumnRow> rows;
        int text;
        QString arg;
    };
    // Each case must show exactly one message with the given text number and must leave the dialog
    // open. A null arg leaves %s in the text as it is, while the empty "" replaces %s with
    // nothing.
    const QList<Case> cases = {
        {"T1", {Row("a", "int")}, 9117, {}},  // another letter case of an existing table
        {"fresh", {ColumnRow{}}, 9074, {}},   // one appended, untouched row
        {"a b", {Row("a", "int")}, 9072, {}}, // forbidden character in the table name
        {"fresh", {Row("ok", "int"), Row("", "int", "", "", "NOT NULL")}, 9073, ""},
        {"fresh", {Row("ok", "int", "", "", "NULL; DROP TABLE t1", "")}, 9381, "ok"},
    };
    // Captured once, to show at the end that no case created a table.
    const QStringList before = allRows(other, "SHOW TABLES FROM " + kDbA);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell.prompts.clear();
        AnswerDialog(c.name, "Default", c.rows);
        Run();
        QString expected = main->GetText(c.text);
        if (!c.arg.isNull())
            expected.replace("%s", c.arg);
        EXPECT_EQ(shell.prompts.messages(), QStringList{expected});
        // The dialog that stays open after a refusal is not Accepted. The setResult(0) in
        // AnswerDialog keeps an earlier Accepted from showing here.
        EXPECT_NE(main->Windows().Find<TFNeueTabelle>()->result(), int(QDialog::Accepted));
    }
    // Cancel.
    shell.prompts.answerModal([](QObject *) { return int(QDialog::Rejected); });
    Run();
    // A statement the server refuses: its message; nothing exists.
    shell.prompts.clear();
    // The unknown type passes the dialog's checks but is refused by the server, whose message
    // names the type.
    AnswerDialog("fresh", "Default", {Row("a", "nosuchtype")});
    Run();
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages()[0].contains("nosuchtype"))
        << shell.prompts.messages()[0].toStdString();
    EXPECT_FALSE(main->Working()->isVisible());
    EXPECT_EQ(CreateStatement().value(0), "CREATE TABLE fresh");
    // Only the failed CREATE was logged, and no ENGINE change followed it.
    EXPECT_EQ(Statements().size(), 1);
    EXPECT_EQ(allRows(other, "SHOW TABLES FROM " + kDbA), before);
}

TEST_F(CreateTableTest, RowButtonsInsertAppendAndDeleteAfterTheQuestion)
{
    // The answers are used in order: the first delete question gets No, the second Yes.
    shell.prompts.answerMessage(Prompts::Button::No);
    shell.prompts.answerMessage(Prompts::Button::Yes);
    shell.prompts.answerModal([](QObject *form) {
        auto &d = *static_cast<TFNeueTabelle *>(form);
        d.E_Name()->setText("rows");
        ::Click(d, "B_Anhaengen");
        // After B_Einfuegen, the new empty row 0 sits above b, which has moved to row 1.
        d.SetRow(0, Row("b", "int"));
        // A new row starts with NULL in column 4.
        EXPECT_EQ(d.DB_Tables()->item(0, 4)->text(), "NULL");
        ::Click(d, "B_Einfuegen");
        d.SetRow(0, Row("a", "int"));
        ::Click(d, "B_Anhaengen");
        d.SetRow(2, Row("c", "int"));
        // Row 1 holds b, so both delete questions name b, and the second one removes it.
        d.DB_Tables()->setCurrentCell(1, 0);
        ::Click(d, "B_Loeschen"); // No
        ::Click(d, "B_Loeschen"); // Yes
        ::Click(d, "B_OK");
        return d.result();
    });
    Run();
    // Each question is text 9121 with %s replaced by the row's field name.
    EXPECT_EQ(shell.prompts.messages(),
              (QStringList{main->GetText(9121).replace("%s", "b"), main->GetText(9121).replace("%s", "b")}));
    EXPECT_EQ(Columns("rows"), (QStringList{"a|int(11)|YES|NULL|", "c|int(11)|YES|NULL|"}));
}

TEST_F(CreateTableTest, TheSizeCellTakesWhatTheTypeTakesAndAClearedCellSendsNothing)
{
    // Typed into the cells' own editors as a user does; Backspace empties a cell.
    struct Case
    {
        const char *field, *type, *size;
        bool clearSize; // the size typed, then erased again
        const char *columnType;
    };
    const Case cases[] = {
        {"amount", "decimal", "10,3", false, "decimal(10,3)"},
        {"price", "decimal(8,2)", "5", true, "decimal(8,2)"},
        {"colour", "enum", "'red','dark blue'", false, "enum('red','dark blue')"},
        {"n", "int unsigned", "(7)", false, "int(7) unsigned"},
    };
    shell.prompts.answerModal([&](QObject *form) {
        auto &d = *static_cast<TFNeueTabelle *>(form);
        // The dialog is shown while keys are typed into the cell editors and is hidden again
        // before returning.
        d.show();
        d.E_Name()->setText("sizes");
        QTableWidget *grid = d.DB_Tables();
        const auto type = [grid](int row, int column, const QString &text, bool clear) {
            // Every trigger edits: moving to a cell opens its editor already.
            // The editor is looked up by its cell, as an editor closed before
            // still lingers among the viewport's children until deleted.
            const QModelIndex cell = grid->model()->index(row, column);
            grid->setCurrentCell(row, column);
            if (!grid->indexWidget(cell))
                grid->edit(cell);
            QWidget *open = grid->indexWidget(cell);
            auto *editor = qobject_cast<QLineEdit *>(open);
            if (!editor) // a pick list's own line
                if (auto *combo = qobject_cast<QComboBox *>(open))
                    editor = combo->lineEdit();
            ASSERT_NE(editor, nullptr);
            // Selecting everything first makes the typed text replace whatever the cell held.
            editor->selectAll();
            QTest::keyClicks(editor, text);
            // One Backspace per typed character empties the cell again.
            if (clear)
                for (qsizetype i = 0; i < text.size(); ++i)
                    QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate commits a cell closed by Return from the event loop.
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].field);
            ::Click(d, "B_Anhaengen");
            type(i, 0, QString::fromUtf8(cases[i].field), false);
            type(i, 1, QString::fromUtf8(cases[i].type), false);
            // Column 2 is the size. When it is cleared, only the size written into the type
            // itself, as in decimal(8,2), reaches the server.
            type(i, 2, QString::fromUtf8(cases[i].size), cases[i].clearSize);
            // What the grid shows is what is sent.
            EXPECT_EQ(grid->item(i, 2)->text(),
                      cases[i].clearSize ? QString() : QString::fromUtf8(cases[i].size));
        }
        ::Click(d, "B_OK");
        d.hide();
        return d.result();
    });
    Run();
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
    QStringList expected;
    for (const Case &c : cases)
        expected << QString::fromUtf8(c.field) + "|" + c.columnType + "|YES|NULL|";
    EXPECT_EQ(Columns("sizes"), expected);
}
