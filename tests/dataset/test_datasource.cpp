// Data sources and links: notifications to bound controls, master and detail,
// disabled controls.
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

// Three master records with ids 1 to 3. Id 3 has no detail rows in fillDetail, and
// DetailFollowsItsMaster relies on that for its empty case.
void fillMaster(MemDataSet &ds)
{
    ds.columns = {{"id", ftInteger, 0}, {"name", ftString, 20}};
    ds.AddRow({"1", "one"});
    ds.AddRow({"2", "two"});
    ds.AddRow({"3", "three"});
}

// The detail rows are interleaved by master_id (1, 2, 1, 2, 2), so the filter has to pick records
// that are not adjacent. Master 1 gets 1a and 1b, master 2 gets 2a, 2b and 2c, and master 3 gets
// none. The records are numbered 0 to 4, with 2c at 4.
void fillDetail(MemDataSet &ds)
{
    ds.columns = {{"master_id", ftInteger, 0}, {"item", ftString, 20}};
    ds.AddRow({"1", "1a"});
    ds.AddRow({"2", "2a"});
    ds.AddRow({"1", "1b"});
    ds.AddRow({"2", "2b"});
    ds.AddRow({"2", "2c"});
}

// Reads the item of each row the set currently shows by row index, without stepping the cursor
// with Next. With a master set, RowCount counts only the matching rows.
QStringList items(TDataSet &ds)
{
    QStringList out;
    for (qint64 r = 0; r < ds.RowCount(); ++r)
        out << ds.FieldByName("item")->AsStringAt(r);
    return out;
}

// A link that records what it was told.
class RecordingLink : public TDataLink
{
public:
    // One entry per notification, in arrival order. The tests compare the whole list, so both the
    // order and the absence of extra calls are checked.
    QStringList calls;

protected:
    void ActiveChanged() override { calls << (Active() ? "active" : "inactive"); }
    void DataSetChanged() override { calls << "changed"; }
    void DataSetScrolled(qint64 d) override { calls << QStringLiteral("scrolled %1").arg(d); }
    void RecordChanged(TField *f) override
    {
        calls << (f ? "field " + f->FieldName() : QStringLiteral("record"));
    }
    void EditingChanged() override { calls << (Editing() ? "editing" : "browsing"); }
    void UpdateData() override { calls << "update"; }
    // Formatted as row and count: a post after Append on a three-record set gives "inserted 3+1".
    void RowsInserted(qint64 r, qint64 n) override
    {
        calls << QStringLiteral("inserted %1+%2").arg(r).arg(n);
    }
    void RowsRemoved(qint64 r, qint64 n) override { calls << QStringLiteral("removed %1+%2").arg(r).arg(n); }
    void RowChanged(qint64 r) override { calls << QStringLiteral("row %1").arg(r); }
};

} // namespace

TEST(DataSource, LinksHearStateScrollAndChanges)
{
    MemDataSet ds;
    fillMaster(ds);
    TDataSource source(&ds);
    RecordingLink link;
    link.SetDataSource(&source);
    QStringList sourceEvents;
    source.OnStateChange = [&](TDataSource *s) {
        sourceEvents << QStringLiteral("state %1").arg(s->State());
    };
    source.OnDataChange = [&](TDataSource *, TField *f) {
        sourceEvents << (f ? "data " + f->FieldName() : "data");
    };

    ds.Open();
    ds.Next();
    ds.Edit();
    ds.FieldByName("name")->SetAsString("TWO");
    ds.Post();
    ds.Append();
    ds.FieldByName("name")->SetAsString("four");
    ds.Post();
    ds.Delete();
    ds.Close();
    // The sequence is Open "active", then Next "scrolled 1", then Edit "editing" and "record".
    // SetAsString gives "field name". Post asks for "update" before writing, then gives "row 1",
    // "browsing" and "record". Append and its post repeat this pattern with "inserted 3+1". Delete
    // of that row gives "removed 3+1" and "record", and Close gives "inactive".
    EXPECT_EQ(link.calls,
              (QStringList{"active", "scrolled 1", "editing", "record", "field name", "update", "row 1",
                           "browsing", "record", "editing", "record", "field name", "update", "inserted 3+1",
                           "browsing", "record", "removed 3+1", "record", "inactive"}));
    // The state is formatted as a number: the first event comes from Open and the last from Close.
    EXPECT_EQ(sourceEvents.first(), "state 1");
    EXPECT_EQ(sourceEvents.last(), "state 0");
    EXPECT_TRUE(sourceEvents.contains("data name"));

    // A disabled source makes its links inactive and reports dsInactive.
    ds.Open();
    link.calls.clear();
    // While the source is disabled its link hears nothing of the Next. Only the switch to inactive
    // and back to active is recorded.
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), dsInactive);
    ds.Next();
    source.SetEnabled(true);
    EXPECT_EQ(link.calls, (QStringList{"inactive", "active"}));
}

TEST(DataSource, DisabledControlsHearOneChangeAtTheEnd)
{
    MemDataSet ds;
    fillMaster(ds);
    TDataSource source(&ds);
    RecordingLink link;
    link.SetDataSource(&source);
    ds.Open();
    link.calls.clear();
    // DisableControls nests: two calls need two EnableControls. Only the outermost enable
    // notifies, with a single "changed" instead of two scrolls.
    ds.DisableControls();
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.Next();
    ds.Next();
    ds.EnableControls();
    EXPECT_TRUE(link.calls.isEmpty());
    ds.EnableControls();
    EXPECT_EQ(link.calls, QStringList{"changed"});
    ds.EnableControls(); // unbalanced calls are ignored
    EXPECT_FALSE(ds.ControlsDisabled());

    // Closing reaches the links at once: they must drop the fields.
    TFieldDataLink fieldLink;
    fieldLink.SetFieldName("name");
    fieldLink.SetDataSource(&source);
    ASSERT_NE(fieldLink.Field(), nullptr);
    link.calls.clear();
    // Controls stay disabled across the close and the reopen. The close still reaches the links at
    // once, while "active" and "changed" wait for EnableControls.
    ds.DisableControls();
    ds.Close();
    EXPECT_EQ(fieldLink.Field(), nullptr);
    EXPECT_EQ(link.calls, QStringList{"inactive"});
    ds.Open();
    ds.EnableControls();
    EXPECT_EQ(link.calls, (QStringList{"inactive", "active", "changed"}));
    EXPECT_NE(fieldLink.Field(), nullptr);
}

TEST(DataSource, FieldDataLinkFollowsItsField)
{
    MemDataSet ds;
    fillMaster(ds);
    TDataSource source(&ds);
    TFieldDataLink link;
    int shown = 0, written = 0;
    link.OnDataChange = [&] { ++shown; };
    link.OnUpdateData = [&] {
        ++written;
        link.Field()->SetAsString("typed");
    };
    link.SetFieldName("name");
    link.SetDataSource(&source);
    // Fields exist only while the set is open, so the link has nothing to resolve "name" to yet.
    EXPECT_EQ(link.Field(), nullptr);
    ds.Open();
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(link.Field()->FieldName(), "name");
    shown = 0;
    ds.Next();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(link.Edit()); // AutoEdit puts the record set into edit state
    EXPECT_EQ(ds.State(), dsEdit);
    // Marking the control as modified makes Post call OnUpdateData first. That handler writes
    // "typed" into the current record, which is row 1 after the Next.
    link.Modified(true);
    ds.Post(); // pending control input is written first
    EXPECT_EQ(written, 1);
    EXPECT_EQ(ds.Stored(1, 1), "typed");
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.Close();
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(DataSource, DetailFollowsItsMaster)
{
    MemDataSet master, detail;
    fillMaster(master);
    fillDetail(detail);
    TDataSource masterSource(&master);
    detail.SetMasterSource(&masterSource);
    // The text is parsed as detail field = master field, giving the pair (master_id, id).
    detail.SetMasterFields("master_id=id");
    EXPECT_EQ(detail.MasterFieldPairs(), (QList<QPair<QString, QString>>{{"master_id", "id"}}));
    master.Open();
    detail.Open();
    EXPECT_EQ(items(detail), (QStringList{"1a", "1b"}));

    detail.log.clear();
    master.Next();
    EXPECT_EQ(items(detail), (QStringList{"2a", "2b", "2c"}));
    EXPECT_EQ(detail.CurrentRow(), 0);
    master.Locate("name", "three");
    EXPECT_TRUE(items(detail).isEmpty());
    // One notification each for the Next and the Locate; opening the detail happened before the
    // log was cleared.
    EXPECT_EQ(detail.log.count("master-changed"), 2);

    // Bookmarks and RecNo number the records, not the visible rows.
    master.SetRecNo(1);
    detail.Last();
    EXPECT_EQ(detail.RecNo(), 4);
    EXPECT_EQ(detail.GetBookmark().index, 4);

    // Editing a watched master field notifies; another field does not.
    detail.log.clear();
    master.Edit();
    master.FieldByName("name")->SetAsString("TWO");
    EXPECT_EQ(detail.log.count("master-changed"), 0);
    master.FieldByName("id")->SetAsInteger(1);
    EXPECT_EQ(detail.log.count("master-changed"), 1);
    master.Cancel();

    detail.log.clear();
    master.Close();
    // Closing the master is logged as disabled rather than changed, and the detail then shows all
    // five records.
    EXPECT_EQ(detail.log, QStringList{"master-disabled"});
    EXPECT_EQ(items(detail).size(), 5); // no master: every record

    // Circular links are refused.
    TDataSource detailSource(&detail);
    // The detail already has masterSource, which is over master, as its master. Making master a
    // detail of the detail's source would close a loop.
    try {
        master.SetMasterSource(&detailSource);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Circular Reference");
    }
    TDataSource self(&master);
    EXPECT_THROW(master.SetMasterSource(&self), EDatabaseError);
    EXPECT_TRUE(masterSource.IsLinkedTo(&detail));
}

TEST(DataSource, DestructionDetachesBothWays)
{
    auto ds = std::make_unique<MemDataSet>();
    fillMaster(*ds);
    ds->Open();
    auto source = std::make_unique<TDataSource>(ds.get());
    RecordingLink link;
    link.SetDataSource(source.get());
    EXPECT_TRUE(link.Active());
    // The link outlives both objects. Destroying the set clears the source's DataSet and
    // deactivates the link, and destroying the source then clears the link's DataSource.
    ds.reset();
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    source.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
}
