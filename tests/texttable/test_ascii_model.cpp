// A text table shown in a grid through DataSetModel, as the profile window
// shows the profile table.
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "support/ScriptedPrompts.h"
#include "texttable/TAsciiDataset.h"

#include <QAbstractItemDelegate>
#include <QFile>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray schema =
    "prof_name:TYPE=STR:SIZE=100,prof_server:TYPE=STR:SIZE=100,prof_user:TYPE=STR:SIZE=100,"
    "prof_pw:TYPE=STR:SIZE=100,prof_port:TYPE=INT:DEFAULT=3306,prof_db:TYPE=STR:SIZE=150,"
    "prof_kompress:TYPE=STR:SIZE=1:DEFAULT=J,prof_loginpw:TYPE=STR:SIZE=1:DEFAULT=N";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AsciiDatasetModel, ProfileTableInATableView)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.dat");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            schema +
            "\r\nlocal,localhost,root,,3306,,J,N\r\n\"my server\",db.example.org,admin,,3307,shop,N,J\r\n");
    }
    ScriptedPrompts prompts;
    TAsciiDataset table;
    table.SetDatabaseName(dir.path());
    table.SetTableName("profile");
    table.Open();
    TDataSource source(&table);
    DataSetModel model;
    model.SetDataSource(&source);
    QTableView view;
    view.setModel(&model);
    model.AttachSelectionModel(view.selectionModel());
    view.show();

    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "prof_server");
    EXPECT_EQ(model.index(1, 0).data().toString(), "my server");
    EXPECT_EQ(model.index(1, 4).data().toString(), "3307");
    EXPECT_TRUE(model.index(0, 5).data(DataSetModel::NullRole).toBool());

    // The view's current row moves the cursor.
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(table.RecNo(), 1);

    // Edit a cell the way the view does: an editor from the delegate, then
    // its text written back into the model.
    const QModelIndex cell = model.index(1, 1);
    QStyleOptionViewItem option;
    QWidget *editor = view.itemDelegate()->createEditor(view.viewport(), option, cell);
    ASSERT_NE(editor, nullptr);
    view.itemDelegate()->setEditorData(editor, cell);
    auto *line = qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "db.example.org");
    line->setText("db2.example.org");
    view.itemDelegate()->setModelData(editor, &model, cell);
    delete editor;

    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.FieldByName("prof_server")->AsString(), "db2.example.org");
    EXPECT_EQ(readFile(path), schema + "\r\nlocal,localhost,root,,3306,,J,N\r\n"
                                       "\"my server\",db2.example.org,admin,,3307,shop,N,J\r\n");

    // A record appended through the record set shows up as a new row.
    table.Append();
    table.FieldByName("prof_name")->SetAsString("third");
    table.Post();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 4).data().toString(), "3306");
    EXPECT_TRUE(prompts.messages().isEmpty());
}
