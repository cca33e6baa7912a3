/*
 * MemDataSet keeps every record in `records` as optional byte strings and shows a subset through
 * m_visible, which maps each visible row to a record index. The TDataSet base drives it through
 * the Internal* overrides: open turns `columns` into field definitions and rebuilds the view,
 * fetching appends more record indexes, and post, cancel and delete change `records` and m_visible
 * together before reporting the change through the Notify* calls. Rebuild chooses the visible
 * records: all of them, only the fetched ones when incremental, and only those matching the
 * master's fields when a master is set. `log` records the order of the overrides for tests to
 * check.
 */
#pragma once

#include "dataset/TDataSet.h"
#include "dataset/TDataSource.h"

#include <QStringList>
#include <optional>
#include <ostream>
#include <vector>

// Readable test failures for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// An empty list prints as "[]", so an empty result is visible in a failure message.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

// A small in-memory record set for the framework tests: rows of texts (or
// NULL), written through to the stored row while editing (as the program's
// record sets do), optionally fetched incrementally, optionally a detail
// that shows only the records whose column `MasterFields` names equals the
// master's field.
class MemDataSet : public TDataSet
{
public:
    // InternalOpen adds one field definition per Column in order, so a Column's position is its
    // index in every Row and its field's FieldNo minus one.
    struct Column
    {
        QString name;
        TFieldType type = ftString;
        int size = 20;
        bool required = false;
        bool readOnly = false;
    };
    using Row = std::vector<std::optional<QByteArray>>;

    MemDataSet() = default;
    // Close is called here so that this class's InternalClose still runs while the object is
    // destroyed.
    ~MemDataSet() override { Close(); }

    std::vector<Column> columns;
    std::vector<Row> records; // every record (the storage)
    bool incremental = false; // rows become visible only as fetched
    // Reset to 0 by open and refresh, so an incremental set starts with no rows and
    // InternalFetchRows advances it through `records` in storage order.
    qint64 fetched = 0;       // incremental: records fetched so far
    int fetchCalls = 0;
    int refreshCalls = 0;
    // The throw clears failPost, so only the next post fails and a retry succeeds; failPostAlways
    // is never cleared and makes every post fail.
    bool failPost = false; // InternalPost raises once per flag set
    bool failPostAlways = false;
    bool resetOnInsert = false; // report an insert as "everything changed" (a re-executed query)
    QStringList log;            // the subclass operations, in order

    // A nullptr value becomes NULL (nullopt); the row's length is not checked against `columns`.
    void AddRow(std::initializer_list<const char *> values)
    {
        Row r;
        for (const char *v : values)
            r.push_back(v ? std::optional<QByteArray>(QByteArray(v)) : std::nullopt);
        records.push_back(std::move(r));
    }
    // Takes a record index into the storage, not a visible row, and shows NULL as "<null>"; at()
    // throws std::out_of_range for an index beyond the records or columns.
    QString Stored(qint64 record, int column) const
    {
        const auto &v = records.at(size_t(record)).at(size_t(column));
        return v ? QString::fromUtf8(*v) : QStringLiteral("<null>");
    }

    // Exposed services for tests.
    using TDataSet::ActiveRecord;
    using TDataSet::ColumnModified;

protected:
    // The field definitions are cleared first so that reopening does not add them twice.
    void InternalOpen() override
    {
        log << "open";
        FieldDefs().Clear();
        for (const Column &c : columns) {
            TFieldDef &d = FieldDefs().Add(c.name, c.type, c.size, c.required);
            d.ReadOnly = c.readOnly;
        }
        fetched = 0;
        Rebuild();
    }
    void InternalClose() override
    {
        log << "close";
        m_visible.clear();
    }
    void InternalRefresh() override
    {
        ++refreshCalls;
        log << "refresh";
        fetched = 0;
        Rebuild();
    }
    qint64 InternalRowCount() const override { return qint64(m_visible.size()); }
    bool InternalRowsPending() const override { return incremental && fetched < qint64(records.size()); }
    // `wanted` is a total row count, not an increment: with 2 rows visible and wanted 12, record
    // indexes 2 to 11 are appended, stopping early when the records run out.
    void InternalFetchRows(qint64 wanted) override
    {
        ++fetchCalls;
        while (qint64(m_visible.size()) < wanted && fetched < qint64(records.size()))
            m_visible.push_back(fetched++);
    }
    FieldData GetFieldData(qint64 row, int column) const override
    {
        const auto &v = records.at(size_t(m_visible.at(size_t(row)))).at(size_t(column));
        return v ? FieldData::of(*v) : FieldData::null();
    }
    qint64 RowToRecordIndex(qint64 row) const override
    {
        // A row outside the view passes through unchanged, e.g. row 5 with 5 visible rows gives 5,
        // the index an append would use.
        return row >= 0 && row < qint64(m_visible.size()) ? m_visible[size_t(row)] : row;
    }
    // Linear search; an index that is not visible maps to -1 when negative, otherwise to the row
    // count.
    qint64 RecordIndexToRow(qint64 index) const override
    {
        for (size_t i = 0; i < m_visible.size(); ++i)
            if (m_visible[i] == index)
                return qint64(i);
        return index < 0 ? -1 : qint64(m_visible.size()); // beyond: the cursor clamps
    }

    void InternalEdit() override { log << "edit"; }
    void InternalInitRecord() override
    {
        log << "initrecord";
        // A default for the column named "def".
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].name == u"def")
                SetBufferValue(int(c), StoredValue::of("D"));
    }
    // While editing, each accepted value is written at once into the stored record (column FieldNo
    // - 1); in insert state the storage is not touched until InternalPost.
    bool InternalSetFieldValue(TField &field, const QVariant &value) override
    {
        if (!TDataSet::InternalSetFieldValue(field, value))
            return false;
        if (State() == dsEdit) {
            const int c = field.FieldNo() - 1;
            const StoredValue &v = Buffer()[size_t(c)];
            records[size_t(RowToRecordIndex(CurrentRow()))][size_t(c)] =
                v.isNull ? std::nullopt : std::optional<QByteArray>(v.bytes);
        }
        return true;
    }
    // The failure is thrown before storage changes. An edit replaces the whole stored row. An
    // insert goes before the record shown at InsertTargetRow, or at the end when that row is past
    // the view, and every visible index at or after it moves up by one. For example, with visible
    // [0,1,2,3,4] and row 2, the new record becomes record 2, the view becomes [0,1,3,4,5] and
    // then [0,1,2,3,4,5].
    void InternalPost() override
    {
        log << (State() == dsEdit ? "post-edit" : "post-insert");
        if (failPost || failPostAlways) {
            failPost = false;
            throw EDatabaseError(QStringLiteral("1062 - Duplicate entry"));
        }
        Row r;
        for (const StoredValue &v : Buffer())
            r.push_back(v.isNull ? std::nullopt : std::optional<QByteArray>(v.bytes));
        if (State() == dsEdit) {
            records[size_t(RowToRecordIndex(CurrentRow()))] = r;
            NotifyRowChanged(CurrentRow());
            return;
        }
        const qint64 row = InsertTargetRow();
        const qint64 record =
            row < qint64(m_visible.size()) ? m_visible[size_t(row)] : qint64(records.size());
        records.insert(records.begin() + record, r);
        if (incremental)
            ++fetched;
        for (auto &v : m_visible)
            if (v >= record)
                ++v;
        m_visible.insert(m_visible.begin() + row, record);
        if (resetOnInsert)
            NotifyDataSetChanged();
        else
            NotifyRowsInserted(row, 1);
        SetCurrentRow(row);
    }
    // Only an edit needs undoing, because edits were written through; only the modified columns
    // get their old values back. A cancelled insert never reached the storage.
    void InternalCancel() override
    {
        log << "cancel";
        if (State() != dsEdit)
            return;
        const qint64 record = RowToRecordIndex(CurrentRow());
        for (size_t c = 0; c < OldValues().size(); ++c)
            if (ColumnModified(int(c))) {
                const StoredValue &v = OldValues()[c];
                records[size_t(record)][c] = v.isNull ? std::nullopt : std::optional<QByteArray>(v.bytes);
            }
        NotifyRowChanged(CurrentRow());
    }
    // The reverse of an insert: the record is erased and every visible index above it moves down
    // by one.
    void InternalDelete() override
    {
        log << "delete";
        const qint64 row = CurrentRow();
        const qint64 record = m_visible[size_t(row)];
        records.erase(records.begin() + record);
        if (incremental)
            --fetched;
        m_visible.erase(m_visible.begin() + row);
        for (auto &v : m_visible)
            if (v > record)
                --v;
        NotifyRowsRemoved(row, 1);
    }
    void MasterChanged() override
    {
        log << "master-changed";
        Rebuild();
        NotifyDataSetChanged();
        First();
    }
    // Rebuild filters only while the master is active, so this makes the records visible again
    // unless a master is still active; unlike MasterChanged, it leaves the cursor where it is.
    void MasterDisabled() override
    {
        log << "master-disabled";
        Rebuild();
        NotifyDataSetChanged();
    }

private:
    // The visible records: all (or all fetched), or those matching the master.
    void Rebuild()
    {
        m_visible.clear();
        const auto pairs = MasterFieldPairs();
        TDataSet *master = MasterSource() ? MasterSource()->DataSet() : nullptr;
        // Incremental rebuilds cover only fetched records, so after open or refresh, which set
        // fetched to 0, the view starts empty.
        const qint64 n = incremental ? fetched : qint64(records.size());
        for (qint64 i = 0; i < n; ++i) {
            bool visible = true;
            // In each pair, `first` names this set's column and `second` the master's field. A
            // pair whose column or field is missing is skipped. The values are compared as text,
            // and a NULL never matches.
            if (master && master->Active() && !pairs.isEmpty()) {
                for (const auto &p : pairs) {
                    int col = -1;
                    for (size_t c = 0; c < columns.size(); ++c)
                        if (columns[c].name == p.first)
                            col = int(c);
                    TField *mf = master->FindField(p.second);
                    if (col < 0 || !mf)
                        continue;
                    const auto &v = records[size_t(i)][size_t(col)];
                    if (!v || QString::fromUtf8(*v) != mf->AsString())
                        visible = false;
                }
            }
            if (visible)
                m_visible.push_back(i);
        }
    }
    std::vector<qint64> m_visible; // row -> record index
};
