// DataSetModel in a real QTableView on the offscreen platform: reading rows
// without moving the cursor, keeping the view's current row and the cursor
// in step, fetching incremental results on demand, and editing through
// edit/post.
#include "MemDataSet.h"
#include "dataset/DataSetModel.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

struct ModelFixture
{
    MemDataSet ds;
    TDataSource source{&ds};
    DataSetModel model;
    QTableView view;
    int scrolls = 0;

    explicit ModelFixture(int rows = 5, bool incremental = false)
    {
        ds.columns = {
            {"id", ftInteger, 0}, {"name", ftString, 10}, {"def", ftString, 10}, {"note", ftMemo, 0}};
        for (int i = 0; i < rows; ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            const QByteArray name = "n" + id;
            ds.AddRow({id.constData(), name.constData(), i == 1 ? "" : nullptr, i == 0 ? "memo" : nullptr});
        }
        ds.incremental = incremental;
        ds.AfterScroll = [this](TDataSet *) { ++scrolls; };
        model.SetDataSource(&source);
        view.setModel(&model);
        model.AttachSelectionModel(view.selectionModel());
        view.resize(400, 300);
    }
    QString text(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role).toString();
    }
};

} // namespace

TEST(DataSetModel, ShowsFieldsAsColumnsAndValuesByRow)
{
    ModelFixture f;
    EXPECT_EQ(f.model.columnCount(), 0); // closed
    f.ds.Open();
    ASSERT_EQ(f.model.columnCount(), 4);
    ASSERT_EQ(f.model.rowCount(), 5);
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), "name");
    EXPECT_EQ(f.text(3, 1), "n4");
    EXPECT_EQ(f.model.data(f.model.index(3, 0), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // NULL is empty with NullRole set; an empty text is not NULL.
    EXPECT_FALSE(f.model.data(f.model.index(0, 2)).isValid());
    EXPECT_TRUE(f.model.data(f.model.index(0, 2), DataSetModel::NullRole).toBool());
    EXPECT_FALSE(f.model.data(f.model.index(1, 2), DataSetModel::NullRole).toBool());
    // A memo shows its text, the whole of it in the tooltip; the marker
    // only where a window asks for it.
    EXPECT_EQ(f.text(0, 3), "memo");
    EXPECT_EQ(f.text(0, 3, Qt::ToolTipRole), "memo");
    EXPECT_FALSE(f.model.data(f.model.index(1, 3)).isValid());
    f.model.SetMemoMarkers(true);
    EXPECT_EQ(f.text(0, 3), "(MEMO)");
    EXPECT_EQ(f.text(1, 3), "(Memo)");
    f.model.SetMemoMarkers(false);
    EXPECT_EQ(f.text(0, 3, DataSetModel::RawTextRole), "memo");

    // Painting every row reads values without moving the cursor.
    f.view.show();
    f.view.grab();
    f.ds.FieldByName("def")->SetVisible(false);
    EXPECT_EQ(f.model.columnCount(), 3);
    EXPECT_EQ(f.model.FieldOfColumn(2)->FieldName(), "note");
    EXPECT_EQ(f.ds.CurrentRow(), 0);
    EXPECT_EQ(f.scrolls, 1); // the open only

    f.ds.Close();
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_EQ(f.model.columnCount(), 0);
}

TEST(DataSetModel, KeepsTheViewsCurrentRowAndTheCursorInStep)
{
    ModelFixture f;
    f.ds.Open();
    f.view.show();
    EXPECT_EQ(f.view.currentIndex().row(), 0);
    QList<int> announced;
    QObject::connect(&f.model, &DataSetModel::currentRowChanged, [&](int row) { announced << row; });

    f.view.setCurrentIndex(f.model.index(3, 1));
    EXPECT_EQ(f.ds.CurrentRow(), 3);
    f.ds.Next();
    EXPECT_EQ(f.view.currentIndex().row(), 4);
    EXPECT_EQ(f.view.currentIndex().column(), 1); // the column stays
    f.ds.First();
    EXPECT_EQ(f.view.currentIndex().row(), 0);
    f.ds.Locate("name", "n3");
    EXPECT_EQ(f.view.currentIndex().row(), 2);
    EXPECT_EQ(announced, (QList<int>{3, 4, 0, 2}));
}

TEST(DataSetModel, FetchesIncrementalRowsOnlyWhenTheViewNeedsThem)
{
    ModelFixture f(1000, true);
    f.model.SetFetchBatchSize(50);
    f.ds.Open();
    EXPECT_EQ(f.model.rowCount(), 2);
    EXPECT_TRUE(f.model.canFetchMore({}));
    f.view.show();
    QApplication::processEvents();
    const int shown = f.model.rowCount();
    EXPECT_GT(shown, 2);   // the view asked for rows to fill itself
    EXPECT_LT(shown, 200); // but not for the whole result
    EXPECT_EQ(f.ds.RowCount(), shown);

    f.view.scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(f.model.rowCount(), shown);
    EXPECT_LT(f.model.rowCount(), 1000);

    // Moving the cursor beyond the buffered rows fetches them and the view follows.
    f.ds.MoveBy(500);
    EXPECT_EQ(f.model.rowCount(), 502);
    EXPECT_EQ(f.view.currentIndex().row(), 500);
    EXPECT_EQ(f.text(500, 0), "501");
    f.ds.Last();
    EXPECT_EQ(f.model.rowCount(), 1000);
    EXPECT_FALSE(f.model.canFetchMore({}));
}

TEST(DataSetModel, EditsGoThroughEditAndPost)
{
    ModelFixture f;
    ScriptedPrompts prompts;
    f.ds.Open();
    f.view.show();
    QStringList failures;
    QObject::connect(&f.model, &DataSetModel::editFailed, [&](const QString &m) { failures << m; });

    EXPECT_TRUE(f.model.setData(f.model.index(2, 1), "changed"));
    EXPECT_EQ(f.ds.CurrentRow(), 2);
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_EQ(f.ds.Stored(2, 1), "changed");
    EXPECT_EQ(f.text(2, 1), "changed");
    EXPECT_EQ(f.ds.log.filter("post").size(), 1);
    EXPECT_TRUE(f.model.setData(f.model.index(2, 2), QVariant())); // NULL
    EXPECT_EQ(f.ds.Stored(2, 2), "<null>");

    // A value that does not convert is reported and leaves no edit behind.
    EXPECT_FALSE(f.model.setData(f.model.index(2, 0), "abc"));
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_EQ(prompts.messages(), QStringList{"'abc' is not a valid integer value"});

    // A failing post is reported; the record stays in edit state.
    f.ds.failPost = true;
    EXPECT_TRUE(f.model.setData(f.model.index(3, 1), "x"));
    EXPECT_EQ(f.ds.State(), dsEdit);
    EXPECT_EQ(failures.last(), "1062 - Duplicate entry");
    EXPECT_EQ(prompts.messages().last(), "1062 - Duplicate entry");
    // Moving on posts again (and succeeds now).
    f.view.setCurrentIndex(f.model.index(0, 1));
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_EQ(f.ds.CurrentRow(), 0);
    EXPECT_EQ(f.ds.Stored(3, 1), "x");

    // A failing post while moving keeps the cursor and the view where they were.
    f.ds.failPostAlways = true;
    f.ds.Edit();
    f.ds.FieldByName("name")->SetAsString("y");
    f.view.setCurrentIndex(f.model.index(4, 1));
    QApplication::processEvents();
    EXPECT_EQ(f.ds.CurrentRow(), 0);
    EXPECT_EQ(f.view.currentIndex().row(), 0);
    f.ds.failPostAlways = false;
    f.ds.Cancel();

    // Editable cells follow the read-only state of fields, record set and model.
    EXPECT_TRUE(f.model.flags(f.model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.model.flags(f.model.index(0, 3)) & Qt::ItemIsEditable); // memo: detail editor
    f.ds.FieldByName("name")->SetReadOnly(true);
    EXPECT_FALSE(f.model.flags(f.model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.model.setData(f.model.index(0, 1), "z"));
    f.model.SetReadOnly(true);
    EXPECT_FALSE(f.model.flags(f.model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(DataSetModel, ShowsTheRecordBeingInsertedAsAnExtraRow)
{
    ModelFixture f;
    f.ds.Open();
    f.view.show();
    f.ds.SetRecNo(2);
    f.ds.Insert();
    ASSERT_EQ(f.model.rowCount(), 6);
    EXPECT_EQ(f.view.currentIndex().row(), 2);
    EXPECT_EQ(f.text(2, 2), "D");  // the buffer's default
    EXPECT_EQ(f.text(3, 1), "n3"); // the rows below moved down
    EXPECT_TRUE(f.model.setData(f.model.index(2, 1), "new"));
    EXPECT_EQ(f.ds.State(), dsInsert); // the model did not begin the insert: no post
    f.ds.Post();
    EXPECT_EQ(f.model.rowCount(), 6);
    EXPECT_EQ(f.text(2, 1), "new");
    EXPECT_EQ(f.text(3, 1), "n3");

    f.ds.Append();
    EXPECT_EQ(f.model.rowCount(), 7);
    EXPECT_EQ(f.view.currentIndex().row(), 6);
    f.ds.Cancel();
    EXPECT_EQ(f.model.rowCount(), 6);

    // Leaving the insert row by the view posts it; rows keep their meaning.
    f.ds.SetRecNo(0);
    f.ds.Insert();
    f.ds.FieldByName("name")->SetAsString("first");
    f.view.setCurrentIndex(f.model.index(3, 1));
    EXPECT_EQ(f.ds.State(), dsBrowse);
    EXPECT_EQ(f.model.rowCount(), 7);
    EXPECT_EQ(f.text(0, 1), "first");
    EXPECT_EQ(f.ds.FieldByName("name")->AsString(), "new");

    f.ds.Delete();
    EXPECT_EQ(f.model.rowCount(), 6);
    EXPECT_EQ(f.text(3, 1), "n3");
    EXPECT_EQ(f.view.currentIndex().row(), 3);

    // A record set that reports the insert as a whole change: no extra row
    // is left over, not even while the post runs.
    f.ds.resetOnInsert = true;
    QList<int> countsAtReset;
    QObject::connect(&f.model, &QAbstractItemModel::modelReset, [&] { countsAtReset << f.model.rowCount(); });
    f.ds.Insert();
    EXPECT_EQ(f.model.rowCount(), 7);
    f.ds.Post();
    EXPECT_EQ(countsAtReset, QList<int>{7});
    EXPECT_EQ(f.model.rowCount(), 7);
    EXPECT_EQ(f.view.currentIndex().row(), 3);
}

TEST(DataSetModel, RefreshAndLayoutChangesReset)
{
    ModelFixture f;
    f.ds.Open();
    int resets = 0;
    QObject::connect(&f.model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    f.ds.AddRow({"6", "n6", nullptr, nullptr});
    f.ds.Refresh();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(f.model.rowCount(), 6);
    f.ds.FieldByName("name")->SetDisplayLabel("Name");
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal, DataSetModel::FieldNameRole).toString(), "name");
}
