// The query builder window driven through its widgets: tables placed from
// the list, columns ticked and linked with the mouse on the canvas, the join
// kind turned on the link, a sort set in the grid, a trial run, and the main
// window's command showing the result in the data window.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "data/TFDaten.h"
#include "data/querybuilder/QueryBuilderCommands.h"
#include "data/querybuilder/QueryCanvas.h"
#include "data/querybuilder/QueryGrid.h"
#include "data/querybuilder/TFQueryBuilder.h"
#include "dataset/DataSetModel.h"

#include <QTemporaryDir>

namespace {

class QueryBuilderWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        execOrFail(other, {"INSERT INTO " + kDbA + ".t1 (name, grp) VALUES ('a', 1), ('b', 2), ('c', 2)",
                           "INSERT INTO " + kDbA + ".t2 VALUES (2), (3)"});
        Connect();
    }

    QueryBuilderCommands &Command() { return *main->Feature<QueryBuilderCommands>(); }

    // The button that changed is always Qt::LeftButton while buttons carries the held state, so a
    // release is sent with Qt::NoButton. The event is delivered synchronously to the viewport.
    static void Mouse(QWidget *viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // A click on a column's row of a placed table.
    static void Tick(TFQueryBuilder &qb, const QString &table, const QString &column)
    {
        // The column row's scene position is mapped into viewport pixels so the click lands on
        // that row of the table box.
        QueryCanvas &c = qb.Canvas();
        QTest::mouseClick(c.viewport(), Qt::LeftButton, {},
                          c.ViewportPos(c.Box(table)->ColumnScenePos(column)));
    }
    // A drag from one column's row onto another's.
    static void Drag(TFQueryBuilder &qb, const QString &fromTable, const QString &from,
                     const QString &toTable, const QString &to)
    {
        QueryCanvas &c = qb.Canvas();
        const QPoint a = c.ViewportPos(c.Box(fromTable)->ColumnScenePos(from));
        const QPoint b = c.ViewportPos(c.Box(toTable)->ColumnScenePos(to));
        // The press, a move halfway, a move onto the target and the release make one continuous
        // drag that the canvas can follow.
        Mouse(c.viewport(), QEvent::MouseButtonPress, a, Qt::LeftButton);
        Mouse(c.viewport(), QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
        Mouse(c.viewport(), QEvent::MouseMove, b, Qt::LeftButton);
        Mouse(c.viewport(), QEvent::MouseButtonRelease, b, Qt::NoButton);
    }
    static void Place(TFQueryBuilder &qb, const QString &table)
    {
        // The table list is found by object name, and its double-click signal is emitted directly,
        // which places the table as a user's double click would.
        auto *list = qb.findChild<QListWidget *>("LB_Tabellen");
        const QList<QListWidgetItem *> items = list->findItems(table, Qt::MatchExactly);
        // A fatal assertion here only leaves this helper, so the caller goes on even when the
        // table is missing.
        ASSERT_EQ(items.size(), 1) << table.toStdString();
        emit list->itemDoubleClicked(items.front());
    }
};

TEST_F(QueryBuilderWindowTest, TwoTablesLinkedAndTickedGiveTheResultInTheDataWindow)
{
    Click(kDbA);
    QTemporaryDir dir;
    QStringList sqlShown;
    // The handler gets the modal form, and its return value becomes the dialog's result.
    shell.prompts.answerModal([&](QObject *form) {
        auto *qb = qobject_cast<TFQueryBuilder *>(form);
        EXPECT_NE(qb, nullptr);
        if (!qb)
            return 0;
        qb->show(); // laid out as a user sees it; the prompt seam does not show it
        Place(*qb, "t1");
        Place(*qb, "t2");
        Place(*qb, "t1"); // a table is placed once
        EXPECT_EQ(qb->Canvas().Boxes().size(), 2u);
        // A placed table lists "*" first and then its columns in table order.
        EXPECT_EQ(qb->Canvas().Box("t1")->Columns(), (QStringList{"*", "id", "name", "grp", "note"}));

        Tick(*qb, "t1", "name");
        Tick(*qb, "t2", "x");
        Tick(*qb, "t1", "note");
        // Ticking a column twice removes it, so the grid below holds only t1.name and t2.x.
        Tick(*qb, "t1", "note"); // unticked again
        // Dragging grp onto x creates an inner link written from the drag's start table to its end
        // table.
        Drag(*qb, "t1", "grp", "t2", "x");
        EXPECT_EQ(qb->Model().links, (std::vector<QueryLink>{{"t1", "grp", "t2", "x", JoinKind::Inner}}));
        // A double click on the link turns the inner join into a left join.
        if (qb->Canvas().Lines().size() != 1u) {
            ADD_FAILURE() << "no link line";
            return 0;
        }
        QueryCanvas &c = qb->Canvas();
        const QPoint middle = c.ViewportPos(c.Lines().front()->line().center());
        // Press, release, double click and release is the event order a real double click
        // delivers.
        Mouse(c.viewport(), QEvent::MouseButtonPress, middle, Qt::LeftButton);
        Mouse(c.viewport(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
        Mouse(c.viewport(), QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
        Mouse(c.viewport(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
        EXPECT_EQ(qb->Model().links.front().kind, JoinKind::Left);

        QueryGridModel &grid = qb->Grid();
        EXPECT_EQ(grid.rowCount(), 2);
        // Row 0 of the grid is t1.name, so its descending sort becomes "ORDER BY t1.name DESC".
        EXPECT_TRUE(grid.setData(grid.index(0, QueryGridModel::Sort), int(SortKind::Descending)));
        sqlShown = qb->findChild<QPlainTextEdit *>("M_SQLText")->toPlainText().split('\n');
        EXPECT_EQ(sqlShown, (QStringList{"SELECT t1.name, t2.x", "FROM t1", "  LEFT JOIN t2 ON t1.grp = t2.x",
                                         "ORDER BY t1.name DESC"}));

        ::Click(*qb, "B_Ausfuehren");
        // The left join keeps "a", whose grp 1 has no match in t2, so the trial run gives all
        // three t1 rows.
        EXPECT_EQ(qb->ResultModel().rowCount(), 3);

        // The model file brings back the same statement and holds no login.
        const QString file = dir.filePath("q.qbf");
        EXPECT_TRUE(qb->SaveModel(file));
        qb->NewQuery();
        EXPECT_TRUE(qb->SqlLines().isEmpty());
        EXPECT_TRUE(qb->OpenModel(file));
        EXPECT_EQ(qb->SqlLines(), sqlShown);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_FALSE(text.contains(main->MainServer().UserName().toUtf8()));
        // An empty password is skipped because an empty byte array is contained in any text.
        if (!main->MainServer().Password().isEmpty()) {
            EXPECT_FALSE(text.contains(main->MainServer().Password().toUtf8()));
        }

        ::Click(*qb, "B_OK");
        qb->hide();
        // The dialog's own result is handed back, so B_OK decides whether the main window shows
        // the statement.
        return qb->result();
    });
    QStringList shownRows;
    QString caption;
    // The second modal is the data window. Its rows are read from Q_2 while it is open, because
    // the dataset is closed after it returns.
    shell.prompts.answerModal([&](QObject *form) {
        EXPECT_NE(qobject_cast<TFDaten *>(form), nullptr);
        caption = qobject_cast<QWidget *>(form)->windowTitle();
        TMySQLDataset &q = main->Q_2();
        for (q.First(); !q.Eof(); q.Next())
            shownRows << q.FieldByName("name")->AsString() + '|' +
                             (q.FieldByName("x")->IsNull() ? "NULL" : q.FieldByName("x")->AsString());
        return 0;
    });
    Command().M_QueryBuilderClick();
    // Descending by name gives c, b, a. Both c and b have grp 2, which matches x = 2, and a has no
    // match, so x is NULL.
    EXPECT_EQ(shownRows, (QStringList{"c|2", "b|2", "a|NULL"}));
    EXPECT_FALSE(caption.contains("%s"));
    EXPECT_TRUE(MonitorLines().join('\n').contains("LEFT JOIN t2 ON t1.grp = t2.x"))
        << MonitorLines().join('\n').toStdString();
    EXPECT_FALSE(main->Q_2().Active());
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
}

TEST_F(QueryBuilderWindowTest, OkWithoutColumnsSaysSoAndAFailingStatementIsHandedOn)
{
    Click(kDbA);
    // GetText may give either language's text, so both are accepted.
    const QString noColumns = main->GetText(9181);
    EXPECT_TRUE(noColumns == "Keine Spalten ausgewählt!" || noColumns == "Columns are not selected!");
    shell.prompts.answerModal([&](QObject *form) {
        auto *qb = qobject_cast<TFQueryBuilder *>(form);
        qb->NewQuery();
        Place(*qb, "my table");
        ::Click(*qb, "B_OK");
        // B_OK with nothing ticked shows the message and does not accept, so the window would stay
        // open.
        EXPECT_EQ(qb->result(), QDialog::Rejected); // the window stays open
        EXPECT_EQ(shell.prompts.messages(), QStringList{noColumns});
        return int(QDialog::Rejected);
    });
    Command().M_QueryBuilderClick();

    QStringList handedOn;
    Command().SetFailedStatementHandler([&](const QStringList &lines) { handedOn = lines; });
    // Messages are cleared so the count below covers only the second opening.
    shell.prompts.clear();
    shell.prompts.answerModal([&](QObject *form) {
        auto *qb = qobject_cast<TFQueryBuilder *>(form);
        qb->show();
        // The second opening ticks a column of "my table" without placing it, because the
        // placement made in the first opening is still on the canvas.
        Tick(*qb, "my table", "order");
        // An operator without a value makes the server refuse the statement. The failing lines
        // then reach the handler instead of the data window.
        qb->Grid().setData(qb->Grid().index(0, QueryGridModel::Criteria), "LIKE"); // not valid SQL
        ::Click(*qb, "B_OK");
        qb->hide();
        return qb->result();
    });
    Command().M_QueryBuilderClick();
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().front().startsWith(main->GetText(9114) + " / "));
    // "my table" has a space and "order" is a keyword, so both are quoted in every clause.
    EXPECT_EQ(handedOn,
              (QStringList{"SELECT `my table`.`order`", "FROM `my table`", "WHERE `my table`.`order` LIKE"}));
    EXPECT_FALSE(main->Q_2().Active());
}

} // namespace
