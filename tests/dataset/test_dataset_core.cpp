// The record-set base: lifecycle, navigation, incremental fetching, the edit
// state machine with its events, searching and bookmarks.
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

// id INT, name STRING(10), def STRING: five rows a..e.
void fill(MemDataSet &ds, int rows = 5)
{
    // id has size 0, and def is NULL in every row, so "D" can only come from InternalInitRecord on
    // a new record; names repeat after seven rows.
    ds.columns = {{"id", ftInteger, 0}, {"name", ftString, 10}, {"def", ftString, 10}};
    const char *names[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"};
    for (int i = 0; i < rows; ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        ds.AddRow({id.constData(), names[i % 7], nullptr});
    }
}

// Records every event of a record set, in order.
std::shared_ptr<QStringList> recordEvents(TDataSet &ds)
{
    // Held by a shared_ptr so that the handlers stored in the record set keep the list alive after
    // this function returns.
    auto events = std::make_shared<QStringList>();
    auto on = [events](const char *name) { return [events, name](TDataSet *) { *events << name; }; };
    ds.BeforeOpen = on("BeforeOpen");
    ds.AfterOpen = on("AfterOpen");
    ds.BeforeClose = on("BeforeClose");
    ds.AfterClose = on("AfterClose");
    ds.BeforeInsert = on("BeforeInsert");
    ds.AfterInsert = on("AfterInsert");
    ds.BeforeEdit = on("BeforeEdit");
    ds.AfterEdit = on("AfterEdit");
    ds.BeforePost = on("BeforePost");
    ds.AfterPost = on("AfterPost");
    ds.BeforeCancel = on("BeforeCancel");
    ds.AfterCancel = on("AfterCancel");
    ds.BeforeDelete = on("BeforeDelete");
    ds.AfterDelete = on("AfterDelete");
    ds.BeforeScroll = on("BeforeScroll");
    ds.AfterScroll = on("AfterScroll");
    ds.BeforeRefresh = on("BeforeRefresh");
    ds.AfterRefresh = on("AfterRefresh");
    ds.OnNewRecord = on("OnNewRecord");
    return events;
}

QString name(TDataSet &ds)
{
    // FieldByName throws EDatabaseError when the set is closed or has no "name" field.
    return ds.FieldByName("name")->AsString();
}

} // namespace

// Opening reports one AfterScroll for landing on row 0. Closing drops the default fields, so the
// later FieldByName throws.
TEST(DataSet, OpenCreatesDefaultFieldsAndCloseDropsThem)
{
    MemDataSet ds;
    fill(ds);
    auto events = recordEvents(ds);
    ds.Open();
    EXPECT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(ds.FieldCount(), 3);
    EXPECT_TRUE(ds.DefaultFields());
    EXPECT_EQ(ds.Fields(0)->DataType(), ftInteger);
    EXPECT_EQ(ds.Fields(1)->FieldNo(), 2);
    EXPECT_EQ(ds.FieldByName("NAME")->Size(), 10); // names are case-insensitive
    EXPECT_EQ(ds.CurrentRow(), 0);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(*events, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeClose", "AfterClose"}));
    EXPECT_THROW(ds.FieldByName("name"), EDatabaseError);
    EXPECT_THROW(ds.Next(), EDatabaseError);
}

TEST(DataSet, PersistentFieldsAreBoundByNameAndSurviveClose)
{
    MemDataSet ds;
    fill(ds);
    // The field is bound to column "name" despite the different case, and it takes that column's
    // FieldNo of 2.
    auto *nameField = ds.AddField<TStringField>("Name", 10);
    ds.Open();
    EXPECT_FALSE(ds.DefaultFields());
    ASSERT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(nameField->FieldNo(), 2);
    EXPECT_EQ(nameField->AsString(), "alpha");
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 1);
    // The field object survives Close and only loses its binding, shown by FieldNo 0.
    EXPECT_EQ(nameField->FieldNo(), 0);

    struct Case
    {
        const char *field;
        TFieldType type;
        const char *error;
    };
    for (const Case &c : {Case{"missing", ftString, "Field 'missing' not found"},
                          Case{"name", ftDate, "Type mismatch for field 'name'"}}) {
        MemDataSet bad;
        fill(bad);
        bad.AddField(TField::CreateForType(c.type))->SetFieldName(c.field);
        try {
            bad.Open();
            ADD_FAILURE() << c.field;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_FALSE(bad.Active()); // a failing open leaves it closed
        // The last log entry "close" shows that InternalClose ran after the failed open.
        EXPECT_EQ(bad.log.last(), "close");
    }
}

TEST(DataSet, NavigationMovesAndReportsEnds)
{
    MemDataSet ds;
    fill(ds);
    ds.Open();
    struct Step
    {
        std::function<void(TDataSet &)> action;
        qint64 row;
        bool bof, eof;
    };
    // The steps run one after another on the same set. Eof is true after Last or after a Next at
    // the end, but not after SetRecNo(4) on the same row; Bof is true after First or after a
    // MoveBy that is clamped at the top.
    const std::vector<Step> steps = {
        {[](TDataSet &d) { d.Next(); }, 1, false, false},
        {[](TDataSet &d) { d.Last(); }, 4, false, true},
        {[](TDataSet &d) { d.Next(); }, 4, false, true},
        {[](TDataSet &d) { d.Prior(); }, 3, false, false},
        {[](TDataSet &d) { d.MoveBy(-10); }, 0, true, false},
        {[](TDataSet &d) { d.MoveBy(2); }, 2, false, false},
        {[](TDataSet &d) { d.SetRecNo(4); }, 4, false, false},
        {[](TDataSet &d) { d.SetRecNo(99); }, 4, false, false}, // clamped
        {[](TDataSet &d) { d.First(); }, 0, true, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].action(ds);
        EXPECT_EQ(ds.CurrentRow(), steps[i].row) << i;
        EXPECT_EQ(ds.RecNo(), steps[i].row) << i;
        EXPECT_EQ(ds.Bof(), steps[i].bof) << i;
        EXPECT_EQ(ds.Eof(), steps[i].eof) << i;
    }
    EXPECT_EQ(ds.RecordCount(), 5);

    // A loop in the classic style visits every record once.
    QStringList seen;
    ds.First();
    // Next from the last row sets Eof, so this loop stops after "echo" with no repeat.
    while (!ds.Eof()) {
        seen << name(ds);
        ds.Next();
    }
    EXPECT_EQ(seen, (QStringList{"alpha", "bravo", "charlie", "delta", "echo"}));

    MemDataSet empty;
    fill(empty, 0);
    empty.Open();
    EXPECT_TRUE(empty.Bof() && empty.Eof() && empty.IsEmpty());
    // An empty set has no current record: RecNo is -1, MoveBy moves 0 rows, and its fields read
    // NULL instead of throwing.
    EXPECT_EQ(empty.RecNo(), -1);
    EXPECT_EQ(empty.MoveBy(1), 0);
    EXPECT_TRUE(empty.FieldByName("name")->IsNull());
}

TEST(DataSet, IncrementalResultsFetchOneRowBeyondTheCursor)
{
    MemDataSet ds;
    fill(ds, 0);
    for (int i = 0; i < 1000; ++i)
        ds.AddRow({QByteArray::number(i).constData(), "x", nullptr});
    ds.incremental = true;
    ds.Open();
    // Row 0 plus one row beyond it are fetched; RecordCount is 3, one more than the 2 rows, while
    // rows are still pending.
    EXPECT_EQ(ds.RowCount(), 2); // the first row and one beyond
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.MoveBy(10);
    // MoveBy(10) reaches row 10, and one row beyond gives 12 rows.
    EXPECT_EQ(ds.RowCount(), 12);
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 10);
    // FetchMore returns how many rows it added: 12 + 5 = 17.
    EXPECT_EQ(ds.FetchMore(5), 5);
    EXPECT_EQ(ds.RowCount(), 17);
    // Last fetches every remaining row, after which nothing is pending.
    ds.Last();
    EXPECT_EQ(ds.RowCount(), 1000);
    EXPECT_EQ(ds.RecordCount(), 1000);
    EXPECT_FALSE(ds.HasMoreRows());
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 999);
}

TEST(DataSet, EditPostAndCancelFollowTheStateMachine)
{
    MemDataSet ds;
    fill(ds);
    ds.Open();
    ds.Next();
    auto events = recordEvents(ds);
    TField *f = ds.FieldByName("name");

    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    f->SetAsString("bravissimo!"); // cut to the size of 10
    EXPECT_EQ(f->AsString(), "bravissimo");
    // The stored record changes before Post because InternalSetFieldValue writes through while
    // editing.
    EXPECT_EQ(ds.Stored(1, 1), "bravissimo"); // written through by the subclass
    EXPECT_EQ(f->OldValue().toString(), "bravo");
    EXPECT_TRUE(ds.ColumnModified(1));
    EXPECT_TRUE(ds.Modified());
    // Cancel puts the old value back into the storage and into the field.
    ds.Cancel();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.Stored(1, 1), "bravo");
    EXPECT_EQ(f->AsString(), "bravo");

    ds.Edit();
    f->SetAsString("b2");
    ds.Post();
    EXPECT_EQ(ds.Stored(1, 1), "b2");
    EXPECT_FALSE(ds.Modified());
    EXPECT_EQ(*events, (QStringList{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeEdit",
                                    "AfterEdit", "BeforePost", "AfterPost"}));

    // Moving posts a modified record and cancels an unmodified one.
    events->clear();
    ds.log.clear();
    ds.Edit();
    f->SetAsString("b3");
    ds.Next();
    EXPECT_EQ(ds.Stored(1, 1), "b3");
    ds.Edit();
    ds.Next();
    // Leaving the row posts the edit that changed "b3" and cancels the edit that changed nothing.
    EXPECT_EQ(ds.log, (QStringList{"edit", "post-edit", "edit", "cancel"}));

    // Writes outside edit, to read-only fields, and required NULLs are refused.
    EXPECT_THROW(f->SetAsString("x"), EDatabaseError);
    ds.Edit();
    f->SetReadOnly(true);
    EXPECT_THROW(f->SetAsString("x"), EDatabaseError);
    f->SetReadOnly(false);
    f->SetRequired(true);
    f->Clear();
    // The required check fails in Post and leaves the set in dsEdit, so Cancel is still needed.
    try {
        ds.Post();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Field 'name' must have a value");
    }
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
}

TEST(DataSet, InsertAndAppendPlaceTheNewRecord)
{
    MemDataSet ds;
    fill(ds);
    ds.Open();
    ds.MoveBy(2);
    auto events = recordEvents(ds);
    ds.Insert();
    EXPECT_EQ(ds.State(), dsInsert);
    // Insert targets the current row, 2, so "charlie" moves down to record 3.
    EXPECT_EQ(ds.InsertTargetRow(), 2);
    EXPECT_EQ(ds.FieldByName("def")->AsString(), "D"); // InternalInitRecord's default
    EXPECT_TRUE(ds.FieldByName("name")->IsNull());
    ds.FieldByName("id")->SetAsInteger(42);
    ds.FieldByName("name")->SetAsString("new");
    ds.Post();
    EXPECT_EQ(ds.CurrentRow(), 2);
    EXPECT_EQ(name(ds), "new");
    EXPECT_EQ(ds.Stored(3, 1), "charlie");
    EXPECT_EQ(ds.RecordCount(), 6);
    // The scroll events enclose OnNewRecord, and the new record's defaults are set before
    // AfterInsert.
    EXPECT_EQ(*events, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                    "AfterScroll", "BeforePost", "AfterPost"}));

    ds.Append();
    // Append targets the row after the last one; after the first insert there are 6 records, so
    // the target is row 6.
    EXPECT_EQ(ds.InsertTargetRow(), 6);
    ds.FieldByName("name")->SetAsString("last");
    ds.Post();
    EXPECT_EQ(ds.CurrentRow(), 6);
    EXPECT_EQ(ds.Stored(6, 1), "last");

    // A cancelled insert leaves nothing and returns to the previous record.
    ds.First();
    ds.Next();
    ds.Insert();
    ds.FieldByName("name")->SetAsString("gone");
    ds.Cancel();
    // The count stays 7 and the cursor goes back to row 1, where Insert was called.
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(ds.CurrentRow(), 1);

    // Edit of an empty record set inserts.
    MemDataSet empty;
    fill(empty, 0);
    empty.Open();
    // Edit on an empty set switches to insert.
    empty.Edit();
    EXPECT_EQ(empty.State(), dsInsert);
    empty.Cancel();
}

TEST(DataSet, DeleteKeepsTheCursorInRange)
{
    MemDataSet ds;
    fill(ds, 3);
    ds.Open();
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 2);
    // Deleting the last row moves the cursor back to the new last row, 1.
    EXPECT_EQ(ds.CurrentRow(), 1);
    EXPECT_EQ(name(ds), "bravo");
    ds.First();
    ds.Delete();
    // Deleting row 0 makes "bravo" row 0, and the cursor stays on row 0.
    EXPECT_EQ(name(ds), "bravo");
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.CurrentRow(), -1);
    // Delete on an empty set throws.
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST(DataSet, ErrorEventsChooseFailAbortOrRetry)
{
    struct Case
    {
        TDataAction action;
        bool retryHelps;
        const char *outcome; // "raise", "abort", "ok"
    };
    // The handler's choice decides the outcome: daFail rethrows the error, daAbort throws EAbort,
    // and daRetry posts again, which succeeds because the first throw cleared failPost.
    for (const Case &c :
         {Case{daFail, false, "raise"}, Case{daAbort, false, "abort"}, Case{daRetry, true, "ok"}}) {
        MemDataSet ds;
        fill(ds);
        ds.Open();
        int calls = 0;
        QString seen;
        ds.OnPostError = [&](TDataSet *, const EDatabaseError &e, TDataAction &action) {
            ++calls;
            seen = e.message();
            action = c.action;
        };
        ds.Edit();
        ds.FieldByName("name")->SetAsString("z");
        ds.failPost = true;
        QString outcome = "ok";
        try {
            ds.Post();
        } catch (const EAbort &) {
            outcome = "abort";
        } catch (const EDatabaseError &) {
            outcome = "raise";
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, "1062 - Duplicate entry");
        // Only the retry leaves edit state; in the other cases the record is still being edited.
        EXPECT_EQ(ds.State(), c.retryHelps ? dsBrowse : dsEdit); // a failed post stays in edit
    }
}

TEST(DataSet, FieldValuesConvertBetweenTextAndTypes)
{
    MemDataSet ds;
    ds.columns = {{"i", ftInteger, 0}, {"f", ftFloat, 0},     {"d", ftDate, 0},
                  {"t", ftTime, 0},    {"dt", ftDateTime, 0}, {"l", ftLargeint, 0},
                  {"m", ftMemo, 0},    {"b", ftBlob, 0},      {"s", ftString, 5}};
    ds.AddRow({" 42 ", "1.5e3", "2003-07-31", "23:59:58", "2003-12-31 23:59:59", "9000000000", "text",
               "\x01\x02", "  a  "});
    // The second row holds text that cannot be converted, empty texts and NULLs.
    ds.AddRow({"x", "", "2003-02-30", nullptr, nullptr, nullptr, "", nullptr, nullptr});
    ds.Open();
    auto f = [&](const char *n) { return ds.FieldByName(n); };
    EXPECT_EQ(f("i")->AsInteger(), 42);
    EXPECT_EQ(f("i")->AsString(), "42");
    EXPECT_DOUBLE_EQ(f("f")->AsFloat(), 1500);
    EXPECT_EQ(f("f")->AsString(), "1500");
    EXPECT_EQ(f("d")->AsDateTime().date(), QDate(2003, 7, 31));
    EXPECT_EQ(f("t")->AsVariant().toTime(), QTime(23, 59, 58));
    EXPECT_EQ(f("dt")->AsString(), "2003-12-31 23:59:59");
    EXPECT_EQ(f("l")->AsLargeInt(), 9000000000LL);
    EXPECT_EQ(f("m")->DisplayText(), "(MEMO)");
    EXPECT_EQ(f("m")->AsString(), "text");
    EXPECT_EQ(f("b")->DisplayText(), "(BLOB)");
    EXPECT_EQ(f("b")->AsBytes(), QByteArray("\x01\x02"));
    EXPECT_EQ(f("s")->AsString(), "  a  "); // strings are not trimmed

    ds.Next();
    EXPECT_THROW(f("i")->AsInteger(), EConvertError);
    EXPECT_FALSE(f("f")->IsNull());                              // an empty text is a value ...
    EXPECT_FALSE(f("f")->AsVariant().isValid());                 // ... that reads as nothing
    // A date that cannot be parsed, 30 February, reads as the day-zero date 1899-12-30 instead of
    // throwing.
    EXPECT_EQ(f("d")->AsDateTime().date(), QDate(1899, 12, 30)); // impossible date
    EXPECT_TRUE(f("t")->IsNull());
    EXPECT_EQ(f("t")->AsString(), "");
    EXPECT_EQ(f("m")->DisplayText(), "(Memo)");
    EXPECT_EQ(f("b")->DisplayText(), "(Blob)");

    // Values written are stored in their canonical text forms.
    ds.Edit();
    f("f")->SetAsFloat(0.5);
    // A date field stores only the date part, so the time is dropped.
    f("d")->SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(10, 0), Qt::UTC));
    f("dt")->SetAsString("2024-3-1 7:05:09");
    f("l")->SetAsString("-12");
    // The string field's size of 5 cuts "abcdefgh" to "abcde".
    f("s")->SetAsString("abcdefgh");
    EXPECT_THROW(f("i")->SetAsString("twelve"), EConvertError);
    ds.Post();
    EXPECT_EQ(ds.Stored(1, 1), "0.5");
    EXPECT_EQ(ds.Stored(1, 2), "2024-02-29");
    EXPECT_EQ(ds.Stored(1, 4), "2024-03-01 07:05:09");
    EXPECT_EQ(ds.Stored(1, 5), "-12");
    EXPECT_EQ(ds.Stored(1, 8), "abcde");
    EXPECT_EQ(ds.Stored(1, 0), "x"); // the refused value changed nothing
}

TEST(DataSet, FormatFloatDotUsesTheShortestForm)
{
    // The expected texts show rounding to 15 significant digits: 0.1 + 0.2 is 0.30000000000000004
    // as a double and prints "0.3", and 1/3 prints fifteen 3s. 123456789012345 prints in full,
    // while 1e15 prints with an exponent.
    const std::vector<std::pair<double, const char *>> cases = {
        {0, "0"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0.3"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatFloatDot(value), text) << value;
}

TEST(DataSet, CalculatedFieldsAreComputedPerRecord)
{
    MemDataSet ds;
    fill(ds);
    ds.AddField<TIntegerField>("id");
    ds.AddField<TStringField>("name", 10);
    auto *calc = ds.AddField<TStringField>("label", 30);
    // fkCalculated leaves the field unbound to any column, shown by FieldNo 0 after open.
    calc->SetFieldKind(fkCalculated);
    int runs = 0;
    ds.OnCalcFields = [&](TDataSet *d) {
        ++runs;
        EXPECT_EQ(d->State(), dsCalcFields);
        d->FieldByName("label")->SetAsString(d->FieldByName("name")->AsString().toUpper());
    };
    ds.Open();
    EXPECT_EQ(calc->FieldNo(), 0);
    EXPECT_EQ(calc->AsString(), "ALPHA");
    EXPECT_EQ(calc->AsString(), "ALPHA");
    // The second read of the same record reuses the cached value, so OnCalcFields has run only
    // once.
    EXPECT_EQ(runs, 1); // cached for the current record
    // DisplayTextAt computes the value for another row without moving the cursor.
    EXPECT_EQ(calc->DisplayTextAt(3), "DELTA");
    EXPECT_EQ(ds.CurrentRow(), 0);
    ds.Edit();
    ds.FieldByName("name")->SetAsString("zulu");
    // Changing "name" during an edit recalculates the field.
    EXPECT_EQ(calc->AsString(), "ZULU");
    EXPECT_THROW(calc->SetAsString("x"), EDatabaseError); // only inside OnCalcFields
    ds.Cancel();
}

TEST(DataSet, LocateAndLookupSearchByFieldTexts)
{
    MemDataSet ds;
    fill(ds);
    ds.Open();
    struct Case
    {
        const char *fields;
        QVariant values;
        TLocateOptions options;
        bool found;
        qint64 row; // the current row afterwards
    };
    // Every case starts from Last; the expected rows show that a miss leaves the cursor on row 0,
    // not row 4.
    const std::vector<Case> cases = {
        {"name", "charlie", {}, true, 2},
        {"name", "CHARLIE", {}, false, 0},
        {"name", "CHARLIE", loCaseInsensitive, true, 2},
        {"name", "har", loPartialKey, true, 2}, // inside the text, not only at its start
        {"name", "HAR", loPartialKey, false, 0},
        {"name", "HAR", loPartialKey | loCaseInsensitive, true, 2},
        {"name", "", loPartialKey, false, 0}, // an empty partial key never matches
        {"id;name", QVariantList{4, "delta"}, {}, true, 3},
        {"id;name", QVariantList{4, "echo"}, {}, false, 0},
        {"def", QVariant(), {}, true, 0}, // NULL compares as the empty text
    };
    for (const Case &c : cases) {
        ds.Last();
        EXPECT_EQ(ds.Locate(c.fields, c.values, c.options), c.found)
            << c.fields << c.values.toString().toStdString();
        EXPECT_EQ(ds.CurrentRow(), c.row) << c.fields << c.values.toString().toStdString();
    }
    EXPECT_THROW(ds.Locate("nope", "x"), EDatabaseError);

    ds.SetRecNo(1);
    EXPECT_EQ(ds.Lookup("name", "echo", "id").toInt(), 5);
    // A Lookup hit leaves the found record current, while the miss below leaves the cursor where
    // it was (row 1, set by the second lookup).
    EXPECT_EQ(ds.CurrentRow(), 4); // the found record stays current
    EXPECT_EQ(ds.Lookup("id", 2, "id;name").toList(), (QVariantList{2, "bravo"}));
    EXPECT_FALSE(ds.Lookup("name", "nobody", "id").isValid());
    EXPECT_EQ(ds.CurrentRow(), 1); // unchanged after a miss
}

TEST(DataSet, BookmarksFollowRecordsAndExpire)
{
    MemDataSet ds;
    fill(ds);
    ds.Open();
    ds.Last();
    const TBookmark last = ds.GetBookmark();
    ds.First();
    const TBookmark first = ds.GetBookmark();
    EXPECT_TRUE(ds.BookmarkValid(last));
    EXPECT_EQ(ds.CompareBookmarks(first, last), -1);
    EXPECT_EQ(ds.CompareBookmarks(last, first), 1);
    EXPECT_EQ(ds.CompareBookmarks(first, first), 0);
    ds.GotoBookmark(last);
    EXPECT_EQ(name(ds), "echo");
    ds.Delete(); // the last record
    // Once its record is deleted, the bookmark is invalid and compares as before the first record.
    EXPECT_FALSE(ds.BookmarkValid(last));
    EXPECT_EQ(ds.CompareBookmarks(last, first), -1);
    EXPECT_EQ(ds.CompareBookmarks(first, last), 1);
    EXPECT_THROW(ds.GotoBookmark(last), EDatabaseError);
    TBookmark b = ds.GetBookmark();
    ds.FreeBookmark(b);
    // FreeBookmark clears the bookmark it is given.
    EXPECT_TRUE(b.IsNull());
}

TEST(DataSet, RefreshKeepsFieldsAndClampsTheCursor)
{
    MemDataSet ds;
    fill(ds);
    ds.Open();
    TField *f = ds.FieldByName("name");
    ds.Last();
    ds.records.pop_back();
    ds.records.pop_back();
    auto events = recordEvents(ds);
    // Two of the five records were removed from the storage, so the cursor on row 4 is clamped to
    // row 2, the new last row. The field objects are kept.
    ds.Refresh();
    EXPECT_EQ(ds.FieldByName("name"), f);
    EXPECT_EQ(ds.CurrentRow(), 2);
    EXPECT_EQ(f->AsString(), "charlie");
    EXPECT_EQ(*events, (QStringList{"BeforeRefresh", "AfterRefresh"}));
}
