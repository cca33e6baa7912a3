// Journeys through the program as a user walks them: menu entries and buttons
// pressed through the prompt seam on the offscreen platform, across windows,
// checking what the grids show (the cell texts as displayed) and what the
// server holds afterwards. Each window must keep working after every other.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "admin/users/TFBenutzer.h"
#include "data/TFDaten.h"
#include "data/export/ExportWizard.h"
#include "data/import/ImportWizard.h"
#include "data/querybuilder/QueryCanvas.h"
#include "data/querybuilder/TFQueryBuilder.h"
#include "data/sql/TFSQL.h"
#include "dataset/DataSetModel.h"
#include "schema/dialogs/SchemaDialogs.h"
#include "schema/keys/KeyColumnsDialog.h"
#include "schema/tables/TFNeueTabelle.h"
#include "schema/tables/TableDefinition.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

class JourneyTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped())
            return;
        daten = main->Windows().Find<TFDaten>();
        sql = main->Windows().Find<TFSQL>();
        ASSERT_TRUE(daten && sql);
        ASSERT_TRUE(files.isValid());
    }

    void TearDown() override
    {
        if (other.Connected())
            execOrFail(other, {"DROP DATABASE IF EXISTS qzj_shop"});
        MainWindowTest::TearDown();
    }

    bool Run(const char *item) { return main->Commands().Run(main->MenuItem(QLatin1String(item))); }

    // The grid of the data window as the user sees it: each row's cell
    // texts as displayed, joined by "|".
    QStringList Shown() const
    {
        const DataSetModel &m = daten->Model();
        QStringList rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.index(r, c).data().toString();
            rows << cells.join('|');
        }
        return rows;
    }

    // The data window as the next modal form: shown as the user sees it,
    // what it displays recorded in seen.
    void AnswerDataWindow(QStringList *seen, const std::function<void(TFDaten &)> &act = {})
    {
        prompts.answerModal([this, seen, act](QObject *form) {
            EXPECT_EQ(form, daten) << "the data window was expected";
            if (form != daten)
                return 0;
            daten->show();
            if (seen)
                *seen = Shown();
            if (act)
                act(*daten);
            daten->hide();
            return 1;
        });
    }

    // Table -> "Show/edit content" on db.table; what the grid showed.
    QStringList Content(const QString &db, const QString &table,
                        const std::function<void(TFDaten &)> &act = {})
    {
        main->BaueListe();
        Click(db, table);
        QStringList seen{"(not shown)"};
        AnswerDataWindow(&seen, act);
        EXPECT_TRUE(Run("M_Inhalt"));
        return seen;
    }

    // The SQL window: the user types text and presses OK; the data window
    // shows the result, when there is one.
    QStringList Sql(const QString &text, bool result = true)
    {
        prompts.answerModal([this, text](QObject *form) {
            EXPECT_EQ(form, sql);
            sql->SetText(text);
            return 1;
        });
        QStringList seen{"(not shown)"};
        if (result)
            AnswerDataWindow(&seen);
        EXPECT_TRUE(Run("M_SQL"));
        return seen;
    }

    // F5: the tree is rebuilt and still shows the databases and the table.
    void F5()
    {
        EXPECT_TRUE(Run("M_Aktualisieren"));
        EXPECT_NE(Node(kDbA), nullptr);
        EXPECT_NE(Node(kDbA, "t1"), nullptr);
    }

    // The rows of a table as the server holds them.
    QStringList Rows(const QString &table)
    {
        return allRows(other, "SELECT * FROM " + table + " ORDER BY 1");
    }

    QStringList Messages()
    {
        const QStringList m = prompts.messages();
        prompts.clear();
        return m;
    }

    // A structure export as the user goes through it: the export's own
    // dialog (structure only, or structure and rows), then the file. The end
    // reports, once, what was written to that file; the rows are in the file
    // only when they were asked for.
    void ExportStructure(const char *item, const QString &path, bool withData)
    {
        prompts.answerModal([withData](QObject *form) {
            EXPECT_EQ(form->objectName(), "TFStructureExport");
            auto *choice = form->findChild<QRadioButton *>(withData ? "RB_StructureAndData" : "RB_Structure");
            EXPECT_NE(choice, nullptr);
            if (!choice)
                return 0;
            choice->setChecked(true);
            return 1;
        });
        prompts.answerFile(path);
        EXPECT_TRUE(Run(item));
        const QStringList m = Messages();
        EXPECT_EQ(m.size(), 1) << m.join('\n').toStdString();
        EXPECT_TRUE(m.value(0).contains(QDir::toNativeSeparators(path))) << m.join('\n').toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll().contains("INSERT INTO"), withData);
    }

    ScriptedPrompts &prompts = shell.prompts;
    TFDaten *daten = nullptr;
    TFSQL *sql = nullptr;
    QTemporaryDir files;
};

// What the grid shows of t1 after the fixture's rows are in.
// The content command's grid is editable with its detail panel: a memo
// column shows the marker there, the value shows in the panel.
const QStringList kT1 = {"1|Anna|1|(MEMO)", "2|Bert||(Memo)", "3|||(Memo)"};

} // namespace

// Every menu command that runs statements, then the data window, the SQL
// window and F5: each still works and shows what the server holds.
TEST_F(JourneyTest, EveryCommandLeavesTheDataWindowTheSqlWindowAndF5Working)
{
    execOrFail(other, {"INSERT INTO " + kDbA +
                           ".t1 VALUES (1, 'Anna', 1, 'first line\\nsecond line'), "
                           "(2, 'Bert', NULL, ''), (3, NULL, NULL, NULL)",
                       "CREATE PROCEDURE " + kDbA + ".two() BEGIN SELECT 1 AS a; SELECT 2 AS b; END"});
    const QString csv = files.filePath("t2.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n7\n8\n");
    }
    Connect();
    struct Case
    {
        const char *name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"structure export",
         [&] {
             Click(kDbA);
             ExportStructure("M_ExportDBStrukt", files.filePath("db.sql"), false);
         }},
        {"structure export with data",
         [&] {
             Click(kDbA);
             ExportStructure("M_ExportDBStrukt", files.filePath("dbdata.sql"), true);
         }},
        {"table structure export",
         [&] {
             Click(kDbA, "t1");
             ExportStructure("M_TabStruktExport", files.filePath("t1.sql"), false);
         }},
        {"import",
         [&] {
             Click(kDbA, "t2");
             prompts.answerModal([&](QObject *form) {
                 auto *wizard = qobject_cast<ImportWizard *>(form);
                 if (!wizard)
                     return 0;
                 formats::ReadSettings s;
                 s.titleRow = true;
                 wizard->SetFileName(csv);
                 wizard->SetSettings(s, false);
                 return 1;
             });
             Run("M_Import");
         }},
        {"optimize",
         [&] {
             Click(kDbA, "t1");
             QStringList seen;
             AnswerDataWindow(&seen);
             Run("M_TabOpt");
             EXPECT_FALSE(seen.join('\n').contains("(MEMO)")) << seen.join('\n').toStdString();
         }},
        {"SQL window", [&] { EXPECT_EQ(Sql("SELECT 42 AS answer"), QStringList{"42"}); }},
        {"CALL with two result sets", [&] { EXPECT_EQ(Sql("CALL " + kDbA + ".two()"), QStringList{"2"}); }},
        {"query builder",
         [&] {
             Click(kDbA);
             prompts.answerModal([&](QObject *form) {
                 auto *qb = qobject_cast<TFQueryBuilder *>(form);
                 if (!qb)
                     return 0;
                 qb->show();
                 auto *list = qb->findChild<QListWidget *>("LB_Tabellen");
                 const QList<QListWidgetItem *> items = list->findItems("t1", Qt::MatchExactly);
                 if (items.size() != 1)
                     return 0;
                 emit list->itemDoubleClicked(items.front());
                 QueryCanvas &c = qb->Canvas();
                 QTest::mouseClick(c.viewport(), Qt::LeftButton, {},
                                   c.ViewportPos(c.Box("t1")->ColumnScenePos("name")));
                 ::Click(*qb, "B_OK");
                 qb->hide();
                 return qb->result();
             });
             QStringList seen;
             AnswerDataWindow(&seen);
             Run("M_QueryBuilder");
             seen.sort(); // the builder's SELECT has no ORDER BY
             EXPECT_EQ(seen, (QStringList{"", "Anna", "Bert"}));
         }},
        {"status",
         [&] {
             QStringList seen;
             AnswerDataWindow(&seen);
             Run("M_SysInfo");
             EXPECT_FALSE(seen.join('\n').contains("(MEMO)"));
         }},
        {"variables",
         [&] {
             QStringList seen;
             AnswerDataWindow(&seen);
             Run("M_Sysvar");
             EXPECT_FALSE(seen.join('\n').contains("(MEMO)"));
         }},
        {"users",
         [&] {
             bool shown = false;
             prompts.answerModal([&](QObject *form) {
                 shown = qobject_cast<TFBenutzer *>(form) != nullptr;
                 return 0;
             });
             Run("M_Rechte");
             EXPECT_TRUE(shown);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.command();
        EXPECT_EQ(Messages(), QStringList()) << "the command itself";
        EXPECT_EQ(Content(kDbA, "t1"), kT1);
        EXPECT_EQ(Sql("SELECT name FROM " + kDbA + ".t1 ORDER BY id"), (QStringList{"Anna", "Bert", ""}));
        F5();
        EXPECT_EQ(Content(kDbA, "t1"), kT1) << "after F5";
        EXPECT_EQ(Messages(), QStringList()) << "the windows after it";
        EXPECT_FALSE(main->Working()->isVisible());
    }
    EXPECT_EQ(Rows(kDbA + ".t2"), (QStringList{"7", "8"}));
}

// A first day with the program: a database and a table made through the
// windows, rows typed in, exported and imported again, the structure
// exported, a procedure with two results called, status and variables read.
TEST_F(JourneyTest, DayOne)
{
    extraDatabases << "qzj_shop";
    Connect();
    // A database.
    prompts.answerModal([](QObject *form) {
        auto *d = static_cast<TFNeuesObjekt *>(form);
        d->E_Name()->setText("qzj_shop");
        ::Click(*d, "B_OK");
        return d->result();
    });
    ASSERT_TRUE(Run("M_NeueDB"));
    ASSERT_EQ(Messages(), QStringList());
    main->BaueListe();
    Click("qzj_shop");

    // A table with a key of its own and a unique name.
    prompts.answerModal([](QObject *form) {
        auto &d = *static_cast<TFNeueTabelle *>(form);
        d.E_Name()->setText("items");
        const auto row = [](const char *field, const char *type, const char *size, const char *null,
                            const char *extra, const char *pri) {
            ColumnRow r;
            r.Field = field;
            r.Type = type;
            r.size = size;
            r.Null = null;
            r.Extra = extra;
            r.PRI = pri;
            return r;
        };
        const ColumnRow rows[] = {row("id", "int", "", "NOT NULL", "auto_increment", "P"),
                                  row("name", "varchar", "40", "NOT NULL", "", ""),
                                  row("price", "decimal", "10,2", "NULL", "", ""),
                                  row("note", "text", "", "NULL", "", "")};
        for (const ColumnRow &r : rows) {
            ::Click(d, "B_Anhaengen");
            d.SetRow(d.DB_Tables()->rowCount() - 1, r);
        }
        ::Click(d, "B_OK");
        return d.result();
    });
    ASSERT_TRUE(Run("M_TabNeu"));
    ASSERT_EQ(Messages(), QStringList());
    main->BaueListe();
    Click("qzj_shop", "items");
    prompts.answerModal([](QObject *form) {
        auto *d = static_cast<KeyColumnsDialog *>(form);
        d->SetLists(QStringList{"id"}, QStringList{"name"});
        ::Click(*d, "B_OK");
        return d->result();
    });
    ASSERT_TRUE(Run("M_UNI"));
    EXPECT_EQ(Messages(), QStringList());
    EXPECT_EQ(allRows(other, "SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                             "WHERE TABLE_SCHEMA = 'qzj_shop' ORDER BY 1"),
              (QStringList{"name|name", "PRIMARY|id"}));

    // Rows typed into the grid.
    const QStringList typed = {"1|Tea|3.50|two\nlines", "2|Mug|12.00|NULL", "3|Spoon|NULL|"};
    EXPECT_EQ(Content("qzj_shop", "items",
                      [&](TFDaten &w) {
                          DataSetModel &m = w.Model();
                          const struct
                          {
                              const char *name;
                              QVariant price, note;
                          } rows[] = {{"Tea", "3.50", "two\nlines"}, {"Mug", "12", {}}, {"Spoon", {}, ""}};
                          for (const auto &r : rows) {
                              ::Click(w, "B_Anhaengen");
                              const int at = m.rowCount() - 1;
                              EXPECT_TRUE(m.setData(m.index(at, 1), QString::fromUtf8(r.name)));
                              if (r.price.isValid())
                                  EXPECT_TRUE(m.setData(m.index(at, 2), r.price));
                              if (r.note.isValid())
                                  main->Q_2().FieldByName("note")->SetAsString(r.note.toString());
                              main->Q_2().Post();
                          }
                      }),
              QStringList());
    EXPECT_EQ(Messages(), QStringList());
    EXPECT_EQ(Rows("qzj_shop.items"), typed);
    // The grid shows them as text; the memo's marker only in the editable window.
    EXPECT_EQ(Content("qzj_shop", "items"),
              (QStringList{"1|Tea|3.50|(MEMO)", "2|Mug|12.00|(Memo)", "3|Spoon||(Memo)"}));

    // Exported as CSV from the data window, imported into a copy.
    const QString csv = files.filePath("items.csv");
    prompts.answerFile(csv);
    Content("qzj_shop", "items", [&](TFDaten &w) {
        prompts.answerModal([&](QObject *f) {
            auto *wizard = qobject_cast<ExportWizard *>(f);
            if (!wizard)
                return 0;
            auto *list = Child<QListWidget>(*wizard, "LB_Formate");
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toString() == "csv")
                    list->setCurrentRow(i);
            // CSV is the RFC's dialect: comma, double quote, values as the
            // server writes them; only the title row is a choice.
            formats::Settings s = wizard->Settings();
            s.titleRow = true;
            wizard->SetSettings(s);
            return 1;
        });
        ::Click(w, "B_Exportieren");
    });
    Messages(); // the export's count
    EXPECT_EQ(Sql("CREATE TABLE qzj_shop.copy LIKE qzj_shop.items", false), QStringList{"(not shown)"});
    Messages();
    main->BaueListe();
    Click("qzj_shop", "copy");
    prompts.answerModal([&](QObject *form) {
        auto *wizard = qobject_cast<ImportWizard *>(form);
        if (!wizard)
            return 0;
        formats::ReadSettings s;
        s.titleRow = true;
        s.delimiter = u',';
        wizard->SetFileName(csv);
        wizard->SetSettings(s, false);
        return 1;
    });
    ASSERT_TRUE(Run("M_Import"));
    Messages();
    EXPECT_EQ(Rows("qzj_shop.copy"), typed);

    // The structure with its data: the typed rows are in the script.
    const QString dump = files.filePath("shop.sql");
    Click("qzj_shop");
    ExportStructure("M_ExportDBStrukt", dump, true);
    {
        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray script = file.readAll();
        EXPECT_TRUE(script.contains("'Spoon'")) << script.left(2000).data();
    }

    // The data window again, and a procedure with two results.
    EXPECT_EQ(Content("qzj_shop", "items"),
              (QStringList{"1|Tea|3.50|(MEMO)", "2|Mug|12.00|(Memo)", "3|Spoon||(Memo)"}));
    // A body with ";" in it is written between DELIMITER lines, as for the
    // command-line client.
    Sql("DELIMITER $$\n"
        "CREATE PROCEDURE qzj_shop.two() BEGIN SELECT name FROM qzj_shop.items ORDER BY id; "
        "SELECT COUNT(*) AS n FROM qzj_shop.items; END$$\n"
        "DELIMITER ;",
        false);
    Messages(); // the question whether to show the empty result
    EXPECT_EQ(Sql("CALL qzj_shop.two()"), QStringList{"3"});
    EXPECT_EQ(Content("qzj_shop", "items").size(), 3);
    F5();
    EXPECT_EQ(Messages(), QStringList());

    // Status and variables: readable values, not markers.
    for (const char *item : {"M_SysInfo", "M_Sysvar"}) {
        SCOPED_TRACE(item);
        QStringList seen;
        AnswerDataWindow(&seen);
        ASSERT_TRUE(Run(item));
        ASSERT_GT(seen.size(), 50);
        EXPECT_FALSE(seen.join('\n').contains("(MEMO)"));
    }
    QStringList variables;
    AnswerDataWindow(&variables);
    ASSERT_TRUE(Run("M_Sysvar"));
    EXPECT_TRUE(variables.contains("version|" + queryValue(other, "SELECT @@version")))
        << variables.filter("version").join('\n').toStdString();
    EXPECT_EQ(Messages(), QStringList());
}

// The status window's first screen: every cell shows the server's value
// whole (no marker, not cut off).
TEST_F(JourneyTest, TheStatusWindowsFirstScreenShowsTheServersValues)
{
    Connect();
    // Values that stay the same between two reads of the other client.
    const auto status = [this] {
        std::map<QString, QString> values;
        for (const QString &row : allRows(other, "SHOW GLOBAL STATUS"))
            values[row.section('|', 0, 0)] = row.section('|', 1);
        return values;
    };
    const std::map<QString, QString> before = status();
    QStringList checked;
    prompts.answerModal([&](QObject *form) -> int {
        EXPECT_EQ(form, daten);
        daten->show();
        auto *grid = Child<QTableView>(*daten, "DB_Daten");
        const DataSetModel &m = daten->Model();
        const int first = grid->rowAt(0);
        int last = grid->rowAt(grid->viewport()->height() - 1);
        if (last < 0)
            last = m.rowCount() - 1;
        EXPECT_GE(first, 0);
        EXPECT_GT(last, first);
        const std::map<QString, QString> after = status();
        for (int r = first; r <= last; ++r) {
            const QString name = m.index(r, 0).data().toString();
            const QString value = m.index(r, 1).data().toString();
            SCOPED_TRACE(name.toStdString());
            // Whole in their columns.
            for (int c = 0; c < 2; ++c)
                EXPECT_GE(grid->columnWidth(c),
                          grid->fontMetrics().horizontalAdvance(m.index(r, c).data().toString()));
            EXPECT_NE(value, "(MEMO)");
            EXPECT_EQ(value, main->Q_2().FieldByName("Value")->AsStringAt(r));
            const auto b = before.find(name), a = after.find(name);
            EXPECT_TRUE(b != before.end() && a != after.end());
            if (b != before.end() && a != after.end() && b->second == a->second) {
                EXPECT_EQ(value, a->second);
                checked << name;
            }
        }
        daten->hide();
        return 1;
    });
    ASSERT_TRUE(Run("M_SysInfo"));
    EXPECT_TRUE(checked.contains("Aborted_connects")) << checked.join(' ').toStdString();
}
