// Editing a server record set: the generated statements, what the server and
// the local rows show afterwards, the statement queue, the blob stream, the
// value macros, searching, and a grid editing a cell through to the server.

#include "test_dataset_support.h"

#include "dataset/DataSetModel.h"
#include "dataset/TBlobStream.h"
#include "dataset/TDataSource.h"
#include "support/ScriptedPrompts.h"

#include <QTableView>

class EditingTest : public DatasetTest
{
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        // Tables are made only when the base set-up ended without a fatal failure; gtest skips the
        // test body after one, so there is nothing to prepare.
        if (!HasFatalFailure())
            createTables();
    }
    // Fresh tables for one more case of a table-driven test.
    void recreate()
    {
        // Dropping the whole database removes every table at once, and USE makes the unqualified
        // names in createTables and in the checks refer to it again.
        exec({"DROP DATABASE IF EXISTS " + dbName(), "CREATE DATABASE " + dbName(), "USE " + dbName()});
        createTables();
    }
    void createTables()
    {
        // users has a primary key, `my users` has a name that must be quoted, np has no key and
        // two equal rows, and ai has an auto_increment key and a text column. Because np's rows
        // are equal, a statement matching old values must stop at one row.
        exec({"CREATE TABLE users (id int primary key, name varchar(20), age int)",
              "INSERT INTO users VALUES (5, 'a', 30), (6, 'b', 40), (7, 'c', 50)",
              "CREATE TABLE `my users` (id int primary key, name varchar(20))",
              "INSERT INTO `my users` VALUES (5, 'a')", "CREATE TABLE np (a int, b varchar(10), c text)",
              "INSERT INTO np VALUES (1, NULL, 't'), (1, NULL, 't')",
              "CREATE TABLE ai (id int auto_increment primary key, name varchar(10), note text)"});
    }
};

TEST_F(EditingTest, GeneratedStatements)
{
    // One case is a change made on an opened table, the one statement it must produce, and a query
    // proving the server applied it.
    struct Case
    {
        const char *what;
        QString table;
        std::function<void(TMySQLDataset &)> change; // leaves the record set to post or delete
        QString statement;
        QString check; // a query whose first value must be "1" afterwards
    };
    const Case cases[] = {
        {"an edited column with the primary key as condition", "users",
         [](TMySQLDataset &ds) {
             ds.Edit();
             ds.FieldByName("name")->SetAsString("x");
         },
         "update mysqlds_t.users set name='x' where (id='5')",
         "SELECT count(*) FROM users WHERE id=5 AND name='x'"},
        {"a table name that needs quotes", "my users",
         [](TMySQLDataset &ds) {
             ds.Edit();
             ds.FieldByName("name")->SetAsString("x");
         },
         "update mysqlds_t.`my users` set name='x' where (id='5')",
         "SELECT count(*) FROM `my users` WHERE name='x'"},
        {"a value with a quote is escaped", "users",
         [](TMySQLDataset &ds) {
             ds.Edit();
             // The C++ literal holds O'B followed by one backslash; in the statement the quote and
             // the backslash each get a backslash in front of them.
             ds.FieldByName("name")->SetAsString("O'B\\");
         },
         "update mysqlds_t.users set name='O\\'B\\\\' where (id='5')",
         "SELECT count(*) FROM users WHERE name='O\\'B\\\\'"},
        {"only the key changed: every writable column is written", "users",
         [](TMySQLDataset &ds) {
             ds.Edit();
             // The key goes from 5 to 9. The set list holds every writable column with its current
             // value, and the condition still uses the old key 5.
             ds.FieldByName("id")->SetAsInteger(9);
         },
         "update mysqlds_t.users set id='9',name='a',age='30' where (id='5')",
         "SELECT count(*) FROM users WHERE id=9"},
        {"without primary key: every column with its old value, NULL matched, one row", "np",
         [](TMySQLDataset &ds) {
             ds.Edit();
             // b is NULL in both np rows, so the old-value condition uses IS NULL. LIMIT 1 leaves
             // the second, equal row unchanged, so the check counts exactly one row with b='x'.
             ds.FieldByName("b")->SetAsString("x");
         },
         "update mysqlds_t.np set b='x' where (a='1') AND (b IS NULL) AND (c='t') LIMIT 1",
         "SELECT count(*) FROM np WHERE b='x'"},
        {"a delete without primary key removes one row", "np", [](TMySQLDataset &ds) { ds.Delete(); },
         "delete from mysqlds_t.np where (a='1') AND (b IS NULL) AND (c='t') LIMIT 1",
         "SELECT count(*) FROM np"},
        {"a delete by primary key", "users", [](TMySQLDataset &ds) { ds.Delete(); },
         "delete from mysqlds_t.users where (id='5')", "SELECT count(*)=2 FROM users"},
        {"an insert leaves the auto-increment column out and sends text as text", "ai",
         [](TMySQLDataset &ds) {
             // id is left out of the statement so the server assigns it; name and note both go in
             // as quoted text.
             ds.Insert();
             ds.FieldByName("name")->SetAsString("n");
             ds.FieldByName("note")->SetAsString("hi");
         },
         "insert into mysqlds_t.ai set name='n',note='hi'", "SELECT count(*) FROM ai WHERE note='hi'"},
        {"an empty text is sent as an empty text, not NULL", "ai",
         [](TMySQLDataset &ds) {
             ds.Insert();
             ds.FieldByName("name")->SetAsString("e");
             ds.FieldByName("note")->SetAsString("");
         },
         "insert into mysqlds_t.ai set name='e',note=''", "SELECT count(*) FROM ai WHERE note=''"},
    };
    for (const Case &c : cases) {
        // Every case starts from the tables as createTables leaves them, so each expected
        // statement can name rows 5, 6, 7 and the two np rows.
        recreate();
        auto ds = openTable(c.table);
        c.change(*ds);
        // Delete sends its statement at once and returns to dsBrowse; Edit and Insert leave a
        // pending record that needs Post.
        if (ds->State() != dsBrowse)
            ds->Post();
        EXPECT_EQ(sent.last(), c.statement) << c.what;
        // value gives the first column of the first row as text. After the users delete,
        // count(*)=2 is 1 because three rows minus id 5 leave two; after the np delete, two rows
        // minus one give 1.
        EXPECT_EQ(value(c.check), "1") << c.what;
    }
}

TEST_F(EditingTest, LocalRowsFollowPostsAndDeletes)
{
    auto ds = openTable("ai");
    ds->Insert();
    ds->FieldByName("name")->SetAsString("first");
    ds->Post();
    // The new record shows the id the server gave.
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 1);
    // Append places the new record at the end. RecNo counts from zero, so RecNo 1 is the second of
    // the two records.
    ds->Append();
    ds->FieldByName("name")->SetAsString("second");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 2);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->RecNo(), 1);

    // A string longer than its column is cut.
    ds->Edit();
    // name is varchar(10), so the 16 letters are cut to the first 10, and both the local row and
    // the server row hold the cut value.
    ds->FieldByName("name")->SetAsString("abcdefghijklmnop");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("name")->AsString(), "abcdefghij");
    EXPECT_EQ(value("SELECT name FROM ai WHERE id=2"), "abcdefghij");

    // Deleting the last record makes the new last record current; deleting
    // the only one leaves an empty record set.
    const TBookmark last = ds->GetBookmark();
    // Deleting id 2 removes the bookmarked record, so its bookmark is no longer valid and the
    // remaining record, 'first', becomes current.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(last));
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("name")->AsString(), "first");
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM ai"), "0");
}

TEST_F(EditingTest, RowsChangedOnTheServerAreReportedNotFound)
{
    auto ds = openTable("users");
    // The server rows change after the table was read, so the local rows are stale: id 5 is gone,
    // and id 6 holds 'other' on the server but 'b' locally.
    exec({"UPDATE users SET name='other' WHERE id=6", "DELETE FROM users WHERE id=5"});

    // Edit of a row that is gone: error, the local row keeps its value.
    ds->Edit();
    ds->FieldByName("name")->SetAsString("mine");
    try {
        // The update's condition (id='5') matches no server row, so Post throws an EDatabaseError
        // whose message contains 'not found'.
        ds->Post();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains("not found")) << e.message().toStdString();
    }
    // A failed Post keeps the record set in dsEdit with the typed value, so it can be retried or
    // cancelled; Cancel brings back the old 'a'.
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("name")->AsString(), "a");
    // A delete of the vanished row fails the same way and keeps all three local rows.
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    EXPECT_EQ(ds->RecordCount(), 3);

    // An update that changes nothing still finds its row.
    ds->Next();
    // Server row 6 already holds 'other', so this update changes no value there, yet Post still
    // treats the row as found.
    ds->Edit();
    ds->FieldByName("name")->SetAsString("other");
    EXPECT_NO_THROW(ds->Post());
    EXPECT_EQ(sent.last(), "update mysqlds_t.users set name='other' where (id='6')");
}

TEST_F(EditingTest, CachedUpdatesSendTheQueueAtRefreshInOrder)
{
    auto ds = openTable("users");
    ds->SetCachedUpdates(true);
    // Emptied so the check below proves that none of the three changes was sent.
    sent.clear();
    ds->Edit();
    ds->FieldByName("name")->SetAsString("p1");
    ds->Post();
    ds->Next();
    ds->Edit();
    ds->FieldByName("age")->SetAsInteger(41);
    ds->Post();
    ds->Last();
    ds->Delete();
    // Two edits and one delete wait in the queue while the server still has all three rows.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(ds->UpdateQueue().size(), 3);
    EXPECT_EQ(value("SELECT count(*) FROM users"), "3");
    // The local rows already show the changes.
    EXPECT_EQ(ds->RecordCount(), 2);

    // Refresh sends the queued statements first, in the order they were posted, each setting only
    // its changed column.
    ds->Refresh();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 3), QStringList({"update mysqlds_t.users set name='p1' where (id='5')",
                                           "update mysqlds_t.users set age='41' where (id='6')",
                                           "delete from mysqlds_t.users where (id='7')"}));
    EXPECT_TRUE(ds->UpdateQueue().isEmpty());
    // Two rows remain, with ages 30 and 41, so count 2 and sum 71 concatenate to '271'.
    EXPECT_EQ(value("SELECT concat(count(*), sum(age)) FROM users"), "271");

    // Switching the queue off sends what is left.
    ds->First();
    ds->Edit();
    ds->FieldByName("name")->SetAsString("p2");
    ds->Post();
    // Turning cached updates off sends the pending edit of id 5 without a Refresh.
    ds->SetCachedUpdates(false);
    EXPECT_EQ(value("SELECT name FROM users WHERE id=5"), "p2");
}

TEST_F(EditingTest, CancelRestoresTheGrid)
{
    auto ds = openTable("users");
    // The data source links the record set to the model, so the model shows the record set's rows,
    // including the record being edited.
    TDataSource source(ds.get());
    DataSetModel model;
    model.SetDataSource(&source);
    const int nameColumn = model.ColumnOfField(ds->FieldByName("name"));
    ds->Edit();
    ds->FieldByName("name")->SetAsString("typed");
    // Before any Post, the grid already shows the typed value of the record being edited.
    EXPECT_EQ(model.data(model.index(0, nameColumn)).toString(), "typed");
    ds->Cancel();
    EXPECT_EQ(model.data(model.index(0, nameColumn)).toString(), "a");
    EXPECT_EQ(ds->FieldByName("name")->AsString(), "a");
    EXPECT_EQ(value("SELECT name FROM users WHERE id=5"), "a");
}

TEST_F(EditingTest, GridEditsACellThroughToTheServer)
{
    auto ds = openTable("users");
    TDataSource source(ds.get());
    DataSetModel model;
    model.SetDataSource(&source);
    QTableView view;
    view.setModel(&model);
    // With the selection model attached, moving the view's current cell moves the record set: row
    // 1 makes RecNo 1, the record with id 6.
    model.AttachSelectionModel(view.selectionModel());
    view.show();
    const int nameColumn = model.ColumnOfField(ds->FieldByName("name"));
    const QModelIndex cell = model.index(1, nameColumn);
    view.setCurrentIndex(cell);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_TRUE(model.flags(cell) & Qt::ItemIsEditable);
    // setData edits and posts in one step, so the record set is back in dsBrowse and the update
    // has already been sent.
    EXPECT_TRUE(model.setData(cell, "from grid"));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(sent.last(), "update mysqlds_t.users set name='from grid' where (id='6')");
    EXPECT_EQ(value("SELECT name FROM users WHERE id=6"), "from grid");
    EXPECT_EQ(model.data(cell).toString(), "from grid");

    // A failing post is reported and leaves the record set editing.
    ScriptedPrompts prompts;
    // Row 6 is removed on the server behind the record set, so the next posted update finds no
    // row.
    exec({"DELETE FROM users WHERE id=6"});
    model.setData(cell, "gone");
    // The failure is not thrown out of setData. It reaches the user as exactly one message, and
    // the record set stays editing with 'gone'.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains("not found"));
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Cancel();
    // After Cancel the cell shows the last value that reached the server.
    EXPECT_EQ(model.data(cell).toString(), "from grid");
}

TEST_F(EditingTest, BlobStreamWritesTextAsHexadecimal)
{
    // The table holds one row, with id 1 and the 3-byte note 'old'.
    exec({"INSERT INTO ai (name, note) VALUES ('n', 'old')"});
    auto ds = openTable("ai");
    auto *note = ds->FieldByName("note");
    {
        auto reading = ds->CreateBlobStream(note, bmRead);
        EXPECT_EQ(reading->Size(), 3);
        EXPECT_EQ(reading->ReadAll(), "old");
    }
    // A write stream needs the record set in an editing state; in dsBrowse it throws.
    EXPECT_THROW(ds->CreateBlobStream(note, bmWrite), EDatabaseError);
    ds->Edit();
    {
        auto writing = ds->CreateBlobStream(note, bmWrite);
        // A write stream starts empty, so the written bytes replace the value instead of extending
        // it.
        EXPECT_EQ(writing->Size(), 0);
        writing->Write(QByteArray("AB"));
        writing->Write(QByteArray("C"));
        // Writing 'AB' then 'C' gives 'ABC' with the position at 3. Seeking to 1 and writing 'x'
        // overwrites the B, giving 'AxC' with the position at 2.
        writing->Seek(1, TBlobStream::soBeginning);
        writing->Write(QByteArray("x"));
        // A seek before the start stays at the start instead of writing outside the value.
        EXPECT_EQ(writing->Seek(-10, TBlobStream::soCurrent), 0);
        EXPECT_EQ(writing->Read(nullptr, 0), 0);
    }
    // Once the stream's scope ends, the field holds the written bytes, and Post sends them as the
    // new note.
    EXPECT_EQ(note->AsString(), "AxC");
    ds->Post();
    EXPECT_EQ(sent.last(), "update mysqlds_t.ai set note='AxC' where (id='1')");
    EXPECT_EQ(value("SELECT note FROM ai"), "AxC");
}

TEST_F(EditingTest, ReadOnlyRecordSetsCannotBeEdited)
{
    auto ds = openTable("users");
    ds->SetReadOnly(true);
    // A read-only record set reports that it cannot be modified, and Edit throws instead of
    // entering dsEdit.
    EXPECT_FALSE(ds->CanModify());
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    // Statements of their own still run.
    EXPECT_NO_THROW(ds->ExecuteSQL("UPDATE users SET age=1 WHERE id=7"));
}

TEST_F(EditingTest, ValueMacros)
{
    auto ds = openTable("users");
    ds->Next(); // id 6, name b, age 40
    // The field-name list makes $FIELDNAME its first entry, name, and limits $FIELDNAMES&VALUES to
    // name and age.
    ds->SetFieldName("name;age");
    ds->Edit();
    ds->FieldByName("name")->SetAsString("n");
    // Two columns now differ from the old row: id goes from 6 to 8 and name from b to n. So the
    // modified lists hold id and name in column order, and the unmodified lists hold age.
    ds->FieldByName("id")->SetAsInteger(8);
    struct Case
    {
        const char *name;
        const char *expansion;
    };
    // $OLD and $PRIMARY use the values read from the server (id 6, name b). The bare column name
    // NAME and OLD$NAME give that column's current and old value. $UNIQUE and $MULTI are empty
    // because users has no key besides its primary key, and JOIN has no value.
    const Case cases[] = {
        {"$DATABASENAME", "mysqlds_t"},
        {"$TABLENAME", "users"},
        {"$FIELDNAME", "name"},
        {"$FIELDS", "*"},
        {"$MODIFIED$FIELDS&VALUES", "id='8',name='n'"},
        {"$UNMODIFIED$FIELDS&VALUES", "age='40'"},
        {"$MODIFIED$FIELD$NAMES", "id,name"},
        {"$UNMODIFIED$FIELD$NAMES", "age"},
        {"$MODIFIED$FIELD$VALUES", "'8','n'"},
        {"$UNMODIFIED$FIELD$VALUES", "'40'"},
        {"$OLD$FIELDS&VALUES", "(id='6') AND (name='b') AND (age='40')"},
        {"$PRIMARYFIELDS&VALUES", "(id='6')"},
        {"$UNIQUEFIELDS&VALUES", ""},
        {"$MULTIFIELDS&VALUES", ""},
        {"$FIELDNAMES&VALUES", "(name='b') AND (age='40')"},
        {"$FIELDNAMES&VALUES$COMMA", "name='n',age='40'"},
        {"$FIELDNAME$VALUE", "'n'"},
        {"NAME", "'n'"},
        {"OLD$NAME", "'b'"},
        {"JOIN", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ds->ExpandMacro(c.name), c.expansion) << c.name;
    // Cancel drops the edit, so nothing is sent.
    ds->Cancel();

    // A column named like a clause macro takes the column's value.
    exec({"CREATE TABLE o (`order` int)", "INSERT INTO o VALUES (3)"});
    auto o = makeDataset();
    o->SetTableName("o");
    // The macro item holds 'ORDER BY 1', yet after Open, ExpandMacro returns the column's value 3,
    // quoted.
    o->MacroByName("ORDER").SetAsString("ORDER BY 1");
    o->Open();
    EXPECT_EQ(o->ExpandMacro("ORDER"), "'3'");
}

TEST_F(EditingTest, LocateAndLookup)
{
    // The rows are now ids 5 to 9 at RecNo 0 to 4; id 9 has a NULL name.
    exec({"INSERT INTO users VALUES (8, 'xaby', 60), (9, NULL, 70)"});
    auto ds = openTable("users");
    EXPECT_TRUE(ds->Locate("name", "c"));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_TRUE(ds->Locate("id;age", QVariantList{9, 70}));
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_FALSE(ds->Locate("name", "nosuch"));
    // After this failed Locate the current record is RecNo 0.
    EXPECT_EQ(ds->RecNo(), 0);
    // 'xaby' is the only name that contains 'ab' in any case, so the partial key matches inside
    // the value, not only at its start.
    EXPECT_TRUE(ds->Locate("name", "AB", loPartialKey | loCaseInsensitive));
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 8);
    // An empty partial key finds no record.
    EXPECT_FALSE(ds->Locate("name", "", loPartialKey));
    // Without loPartialKey the whole value must match; ignoring case, 'B' matches 'b' at RecNo 1.
    EXPECT_TRUE(ds->Locate("name", "B", loCaseInsensitive));
    EXPECT_EQ(ds->RecNo(), 1);

    ds->First();
    // Lookup returns the result field of the row whose age is 50 and leaves that row, RecNo 2,
    // current. A failed Lookup returns an invalid QVariant and keeps RecNo 2.
    EXPECT_EQ(ds->Lookup("age", 50, "name").toString(), "c");
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_FALSE(ds->Lookup("age", 99, "name").isValid());
    EXPECT_EQ(ds->RecNo(), 2);

    // SetRecNo counts from zero too, so record 0 is id 5.
    ds->SetRecNo(0);
    EXPECT_EQ(ds->RecNo(), 0);
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 5);
}
