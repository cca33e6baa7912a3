/*
 * Presents one text table file as an editable record set. Load parses the file into column
 * descriptors (m_columns) and stored UTF-8 byte values (m_records), may sort them by m_orderBy,
 * and EvaluateVisibility lists in m_rows the indices of the records that match the master link;
 * every row number the record-set layer uses goes through m_rows. Values are converted to stored
 * text by TextOf and DataFromValue and copied into m_records by InternalPost, or removed by
 * InternalDelete. Save then rewrites the whole file, unless cached updates are on. With a merge
 * key, Save first merges in what another writer saved since the file was read, using m_base and
 * m_diskHash. Setters that change which file is meant, or how it is read, close the table.
 */
#include "texttable/TAsciiDataset.h"

#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "core/WaitCursor.h"
#include "dataset/TDataSource.h"
#include "texttable/AsciiFormat.h"
#include "texttable/TAsciiStringField.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Enum and Set columns become plain string fields here; their member lists stay in the column's
// values text and reach the field only through TAsciiStringField.
TFieldType fieldTypeOf(const TAsciiFieldInfo &column)
{
    switch (column.kind()) {
    case AsciiKind::String:
    case AsciiKind::Enum:
    case AsciiKind::Set:
        return ftString;
    case AsciiKind::Memo:
        return ftMemo;
    case AsciiKind::Blob:
        return ftBlob;
    case AsciiKind::SmallInt:
        return ftSmallint;
    case AsciiKind::Word:
        return ftWord;
    case AsciiKind::Integer:
        return ftInteger;
    case AsciiKind::LargeInt:
        return ftLargeint;
    case AsciiKind::AutoInc:
        return ftAutoInc;
    case AsciiKind::Float:
        return ftFloat;
    case AsciiKind::Date:
        return ftDate;
    case AsciiKind::Time:
        return ftTime;
    case AsciiKind::DateTime:
        return ftDateTime;
    }
    // Reached only for a kind value outside the listed enumerators; such a column is presented as
    // a string.
    return ftString;
}

// The opposite direction to fieldTypeOf, used when a table's declared fields must create a missing
// file. Only a TAsciiStringField can declare an ENUM or SET string, and any field type not listed
// becomes Other.
AsciiFormat::DeclaredColumn::Kind declaredKindOf(const TField &field)
{
    using K = AsciiFormat::DeclaredColumn::Kind;
    switch (field.DataType()) {
    case ftString: {
        const auto *ascii = dynamic_cast<const TAsciiStringField *>(&field);
        if (ascii && ascii->StringType() == stEnum)
            return K::EnumString;
        if (ascii && ascii->StringType() == stSet)
            return K::SetString;
        return K::String;
    }
    case ftSmallint:
        return K::SmallInt;
    case ftWord:
        return K::Word;
    case ftInteger:
        return K::Integer;
    case ftLargeint:
        return K::LargeInt;
    case ftAutoInc:
        return K::AutoInc;
    case ftFloat:
        return K::Float;
    case ftCurrency:
        return K::Currency;
    case ftDate:
        return K::Date;
    case ftTime:
        return K::Time;
    case ftDateTime:
        return K::DateTime;
    case ftBlob:
        return K::Blob;
    case ftMemo:
        return K::Memo;
    default:
        return K::Other;
    }
}

// Only the exact text "integer" picks the NotAnInteger message; any other text, such as "floating
// point", gives NotANumber. Both throw EConvertError.
[[noreturn]] void conversionError(const QString &text, const char *what)
{
    const bool integer = qstrcmp(what, "integer") == 0;
    throw EConvertError(
        LayerTexts::Text(integer ? LayerTexts::Id::NotAnInteger : LayerTexts::Id::NotANumber, {text}));
}

// SHA-256 of the file bytes. Comparing it with m_diskHash tells whether someone else has rewritten
// the file since this dataset last read or wrote it.
QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A record's identity for a merge: its key value and how many records
// before it have the same value.
using RecordIdentity = QPair<QByteArray, int>;

// seen[value]++ yields the count so far and then raises it, so keys A, B, A become (A,0), (B,0),
// (A,1). That makes every identity unique within one list. A record too short to have the key
// column counts as having an empty key.
QList<RecordIdentity> identities(const QList<AsciiFile::Record> &records, int keyColumn)
{
    QList<RecordIdentity> keys;
    keys.reserve(records.size());
    QHash<QByteArray, int> seen;
    for (const AsciiFile::Record &r : records) {
        const QByteArray value = keyColumn < r.size() ? r.at(keyColumn) : QByteArray();
        keys.append({value, seen[value]++});
    }
    return keys;
}

QString textOfVariant(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Text is trimmed and parsed as a decimal: " 42 " gives 42 and "4x" throws EConvertError. Bool
// gives 1 or 0, and other types go through toLongLong with its ok flag.
qint64 integerOfVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = textOfVariant(value);
        const std::optional<qint64> v = AsciiFormat::parseInteger(AsciiFormat::trimBlanks(text));
        if (!v)
            conversionError(text, "integer");
        return *v;
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            conversionError(value.toString(), "integer");
        return v;
    }
    }
}

double floatOfVariant(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = textOfVariant(value);
        const std::optional<double> v = AsciiFormat::parseDouble(AsciiFormat::trimBlanks(text));
        if (!v)
            conversionError(text, "floating point");
        return *v;
    }
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        conversionError(value.toString(), "floating point");
    return v;
}

// Both bounds are inclusive. The error message carries the value, the field's display label and
// both bounds.
void checkRange(const TField &field, qint64 value, qint64 low, qint64 high)
{
    if (value < low || value > high)
        throw EDatabaseError(
            LayerTexts::Text(LayerTexts::Id::OutOfRange, {QString::number(value), field.DisplayLabel(),
                                                          QString::number(low), QString::number(high)}));
}

} // namespace

TAsciiDataset::TAsciiDataset() = default;

TAsciiDataset::~TAsciiDataset()
{
    Close();
}

// ---- properties -----------------------------------------------------------

void TAsciiDataset::SetTableName(const QString &value)
{
    if (value == m_tableName)
        return;
    Close();
    m_tableName = value;
}

// The folder is part of the path Load builds, so an open table is closed before it can point at
// another file.
void TAsciiDataset::SetDatabaseName(const QString &value)
{
    if (value == m_databaseName)
        return;
    Close();
    m_databaseName = value;
}

// Log mode changes how the file is parsed and how Save writes it, so the open table is closed
// before the mode changes.
void TAsciiDataset::SetLog(bool value)
{
    if (value == m_log)
        return;
    Close();
    m_log = value;
}

void TAsciiDataset::SetOrderBy(const QString &value)
{
    // The order is compared case-insensitively, so changing "Name" to "NAME" neither re-sorts nor
    // moves the cursor.
    if (value.compare(m_orderBy, Qt::CaseInsensitive) == 0)
        return;
    m_orderBy = value;
    if (Active()) {
        Refresh(); // saves, reloads and sorts
        First();
    }
}

void TAsciiDataset::SetCachedUpdates(bool value)
{
    if (value == m_cachedUpdates)
        return;
    m_cachedUpdates = value;
    // Turning cached updates off refreshes the table. InternalRefresh then writes the pending
    // changes and reloads the file.
    if (!value && Active())
        Refresh();
}

void TAsciiDataset::SetReadOnly(bool value)
{
    // Unlike the other setters, this neither closes nor refreshes; the flag is only consulted when
    // a field value is set.
    m_readOnly = value;
}

// Returns the first column whose name matches, case ignored, or null. The pointer refers into
// m_columns, so it is only good until m_columns is cleared or replaced by Load, Forget or a
// merging Save.
const TAsciiFieldInfo *TAsciiDataset::FieldInfo(const QString &name) const
{
    for (const TAsciiFieldInfo &column : m_columns)
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

// ---- loading and saving ---------------------------------------------------------

void TAsciiDataset::InternalOpen()
{
    Load();
    FieldDefs().Clear();
    for (const TAsciiFieldInfo &column : m_columns) {
        const TFieldType type = fieldTypeOf(column);
        const bool autoInc = column.isAutoInc();
        // Only string, memo and blob fields carry a size; a negative column size becomes 0.
        const bool sized = type == ftString || type == ftMemo || type == ftBlob;
        // A NOT NULL column is required unless it auto-increments, because InternalPost fills that
        // column itself.
        const bool required = (column.flags & AsciiFlag::NotNull) && !autoInc;
        TFieldDef &def = FieldDefs().Add(column.name, type, sized ? std::max(column.size, 0) : 0, required);
        def.ReadOnly = autoInc;
    }
    // A file without the declared columns (damaged, another encoding, edited
    // by hand) is not this table: the open fails and the file is never
    // written, since a save would replace it with what little was understood.
    if (FieldCount() > 0 && !DefaultFields()) {
        // Calculated fields have no column in the file and are skipped. Every other declared field
        // must find a def of the same name that it fits.
        for (int i = 0; i < FieldCount(); ++i) {
            const TField *field = Fields(i);
            if (field->Calculated())
                continue;
            const TFieldDef *def = FieldDefs().Find(field->FieldName());
            if (!def || !FieldFitsDef(*field, *def)) {
                // The path is copied first because Forget clears m_path. Forget also clears
                // m_loaded, so InternalClose and Save write nothing for the rejected file.
                const QString path = m_path;
                Forget();
                throw EDatabaseError(
                    LayerTexts::Text(LayerTexts::Id::FileNotRead,
                                     {nativePath(path),
                                      LayerTexts::Text(LayerTexts::Id::NotThisTable, {field->FieldName()})}));
            }
        }
    }
    // Set only after the declared fields have been checked, so InternalClose never saves a table
    // whose open failed.
    m_loaded = true;
}

void TAsciiDataset::Forget()
{
    // Clearing m_loaded and m_path is what stops InternalClose and Save from writing. Column
    // settings, the order and the merge key stay as they are.
    QMutexLocker lock(&m_lock);
    m_loaded = false;
    m_unsaved = false;
    m_path.clear();
    m_columns.clear();
    m_records.clear();
    m_base.clear();
    m_rows.clear();
}

void TAsciiDataset::InternalClose()
{
    // Close saves whatever CachedUpdates says. It runs from destructors too,
    // so a failure is shown rather than thrown.
    try {
        // Without a merge key every close rewrites the file from memory. With one, the file is
        // written only when changes are pending, so an untouched table never overwrites what
        // another writer saved.
        if (m_loaded && (m_unsaved || m_mergeKey.isEmpty()))
            Save();
    } catch (const EDatabaseError &e) {
        prompts().showError(e.message());
    }
    Forget();
}

void TAsciiDataset::InternalRefresh()
{
    if (m_unsaved || m_mergeKey.isEmpty())
        Save();
    Load();
    m_loaded = true;
    // After the reload the cursor goes to the first visible row, or to -1 when no record is
    // visible.
    SetCurrentRow(m_rows.empty() ? -1 : 0);
}

void TAsciiDataset::Load()
{
    // The OnFile handler receives the folder-and-name path and may change it. Setting proceed to
    // false aborts the load with EAbort before anything is cleared.
    QString path = AsciiFile::joinPath(m_databaseName, m_tableName);
    if (OnFile) {
        bool proceed = true;
        OnFile(this, path, proceed);
        if (!proceed)
            throw EAbort();
    }
    // The default extension is applied only after the handler has seen the path.
    path = AsciiFile::withDefaultExtension(path);

    WaitCursor busy;
    // Forget runs before the lock is taken here, because it locks m_lock itself.
    Forget();
    QMutexLocker lock(&m_lock);

    // A table whose fields were declared in advance can make its own file; one that uses default
    // fields learns its columns from the file only.
    const bool declared = FieldCount() > 0 && !DefaultFields();
    QFileInfo info(path);
    // An empty file of a declared table is a table not yet made: nothing
    // in it could be lost.
    if (!info.exists() || (declared && info.isFile() && info.size() == 0)) {
        // With no declared fields, a missing file only produces a message. m_path is kept and the
        // table stays without columns or records.
        if (!declared) {
            m_path = path;
            prompts().message(QString(), QStringLiteral("Table ") + path + QStringLiteral(" does not exists"),
                              Prompts::Icon::None, {Prompts::Button::Ok});
            return;
        }
        // The new file holds only the schema line and is then read like any other file.
        CreateDeclaredFile(path);
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Both a failed open and a read error end the load with the path and the system's error text.
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw EDatabaseError(
            LayerTexts::Text(LayerTexts::Id::FileNotRead, {nativePath(path), file.errorString()}));
    m_path = path;
    AsciiFile::Table table = AsciiFile::parse(bytes, m_tableName, !m_log);
    m_columns = std::move(table.columns);
    m_records = std::move(table.records);
    // The hash of exactly the bytes read is what MergeChangesOnDisk later compares the file
    // against.
    m_diskHash = hashOf(bytes);
    // m_base is the common ancestor for a merge: the records as they were last read or written. It
    // is taken before sorting.
    if (!m_mergeKey.isEmpty())
        m_base = m_records;
    if (!m_orderBy.isEmpty())
        Sort();
    EvaluateVisibility();
}

void TAsciiDataset::CreateDeclaredFile(const QString &path)
{
    QList<AsciiFormat::DeclaredColumn> columns;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *field = Fields(i);
        AsciiFormat::DeclaredColumn column;
        column.name = field->FieldName();
        // Calculated fields are passed on with dataColumn false, so declaredSchema can tell them
        // apart from stored columns.
        column.dataColumn = !field->Calculated();
        column.kind = declaredKindOf(*field);
        column.size = field->Size();
        column.defaultText = field->DefaultExpression();
        if (const auto *ascii = dynamic_cast<const TAsciiStringField *>(field))
            column.values = ascii->StringValues();
        columns.append(column);
    }
    const QString schema = AsciiFormat::declaredSchema(columns);
    // The schema must stay on one line of the file, so a name, default or member list holding a
    // line break is refused before anything is written.
    if (AsciiFormat::hasLineBreak(schema))
        throw EDatabaseError(QStringLiteral("A value of a text table cannot contain a line break"));
    // The file is written as UTF-8 with a CRLF line end through writeAtomic.
    AsciiFile::writeAtomic(path, schema.toUtf8() + "\r\n");
}

void TAsciiDataset::Save(qint64 *follow)
{
    WaitCursor busy;
    QMutexLocker lock(&m_lock);
    // Nothing is written for a table that was never loaded or was forgotten.
    if (m_path.isEmpty())
        return;
    // follow is an index into m_records that the caller wants tracked. After a merge it holds the
    // record's new index, or -1.
    if (!m_mergeKey.isEmpty() && !m_log) {
        // The merge goes to copies, so a failed write changes nothing here.
        QList<AsciiFile::Record> records = m_records;
        QList<TAsciiFieldInfo> columns = m_columns;
        qint64 followed = follow ? *follow : -1;
        const bool merged = MergeChangesOnDisk(records, columns, &followed);
        const QByteArray contents = AsciiFile::compose(columns, records);
        // Without columns the composed text is not written, yet the records in memory are still
        // replaced.
        if (!columns.isEmpty())
            AsciiFile::writeAtomic(m_path, contents);
        m_records = std::move(records);
        m_columns = std::move(columns);
        if (follow)
            *follow = followed;
        if (merged) {
            EvaluateVisibility();
            m_mergedFromDisk = true;
        }
        // The hash and m_base now describe what this dataset itself composed, so the next save
        // merges only against later changes by others.
        m_diskHash = hashOf(contents);
        m_base = m_records;
        m_unsaved = false;
        return;
    }
    // Without a merge key, or in log mode, the records in memory are written as they are.
    AsciiFile::save(m_path, m_columns, m_records, m_log);
    m_unsaved = false;
    if (m_log && !m_records.isEmpty()) {
        // Log mode keeps nothing in memory once the records are in the file.
        m_records.clear();
        m_rows.clear();
    }
}

// Another program (a second copy of this one, say) may have saved the file
// since it was read. Its changes are merged with ours record by record, by
// the merge key: a record only one side changed takes that side's version,
// a record both changed takes ours, records added on either side are kept,
// and a record deleted on one side goes unless the other side changed it.
bool TAsciiDataset::MergeChangesOnDisk(QList<AsciiFile::Record> &records, QList<TAsciiFieldInfo> &columns,
                                       qint64 *follow) const
{
    QFile file(m_path);
    // A file that has vanished leaves nothing to merge, and our records are written as they stand.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            LayerTexts::Text(LayerTexts::Id::FileNotRead, {nativePath(m_path), file.errorString()}));
    const QByteArray bytes = file.readAll();
    // Bytes that hash the same as the last read or write mean nobody else has saved, so no merge
    // is needed and false is returned.
    if (hashOf(bytes) == m_diskHash)
        return false;
    AsciiFile::Table disk = AsciiFile::parse(bytes, m_tableName);
    // The disk columns must match ours in number, order, name (case ignored) and type, and the
    // merge key must name one of our columns. Otherwise FileChanged is thrown and nothing is
    // written.
    bool sameColumns = disk.columns.size() == columns.size();
    for (qsizetype c = 0; sameColumns && c < columns.size(); ++c)
        sameColumns = disk.columns[c].name.compare(columns[c].name, Qt::CaseInsensitive) == 0 &&
                      disk.columns[c].type == columns[c].type;
    int keyColumn = -1;
    for (qsizetype c = 0; c < columns.size() && keyColumn < 0; ++c)
        if (columns[c].name.compare(m_mergeKey, Qt::CaseInsensitive) == 0)
            keyColumn = int(c);
    if (!sameColumns || keyColumn < 0)
        throw EDatabaseError(LayerTexts::Text(LayerTexts::Id::FileChanged, {nativePath(m_path)}));

    const QList<RecordIdentity> baseKeys = identities(m_base, keyColumn);
    const QList<RecordIdentity> ourKeys = identities(records, keyColumn);
    const QList<RecordIdentity> diskKeys = identities(disk.records, keyColumn);
    // Identities are unique within each list, so each hash maps an identity to exactly one record
    // index.
    QHash<RecordIdentity, qsizetype> base, ours, onDisk;
    for (qsizetype i = 0; i < baseKeys.size(); ++i)
        base.insert(baseKeys[i], i);
    for (qsizetype i = 0; i < ourKeys.size(); ++i)
        ours.insert(ourKeys[i], i);
    for (qsizetype i = 0; i < diskKeys.size(); ++i)
        onDisk.insert(diskKeys[i], i);

    const bool following = follow && *follow >= 0 && *follow < ourKeys.size();
    const RecordIdentity followed = following ? ourKeys[*follow] : RecordIdentity();
    QList<AsciiFile::Record> merged;
    QList<RecordIdentity> mergedKeys;
    // merged and mergedKeys grow in step, so a record's position in merged can be found from its
    // identity.
    auto take = [&](const AsciiFile::Record &r, const RecordIdentity &k) {
        merged.append(r);
        mergedKeys.append(k);
    };
    // Disk order is kept. Example: base x, ours y, disk x gives y. Base x, ours x, disk z gives z.
    // A record the disk has that we deleted unchanged (base x, disk x, ours missing) is dropped.
    for (qsizetype i = 0; i < disk.records.size(); ++i) {
        const RecordIdentity &k = diskKeys[i];
        const AsciiFile::Record &theirs = disk.records[i];
        const auto o = ours.constFind(k);
        const auto b = base.constFind(k);
        if (o != ours.constEnd()) {
            const AsciiFile::Record &mine = records[*o];
            // A record with no base entry was added by us after the load, so our version counts as
            // changed.
            const bool weChanged = b == base.constEnd() || m_base[*b] != mine;
            take(weChanged ? mine : theirs, k);
        } else if (b == base.constEnd() || m_base[*b] != theirs) {
            take(theirs, k); // added there, or changed there after we deleted it
        }
    }
    // Records only we hold are appended after the disk records in our order. A record we kept
    // unchanged that the disk no longer has counts as deleted there and is dropped.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const RecordIdentity &k = ourKeys[i];
        if (onDisk.contains(k))
            continue;
        const auto b = base.constFind(k);
        if (b == base.constEnd() || m_base[*b] != records[i])
            take(records[i], k); // added here, or changed here after they deleted it
    }
    // Each counter becomes the larger of the two sides; ours 12 and disk 15 give 15. This keeps
    // the next record from taking a number the other writer has already handed out.
    for (qsizetype c = 0; c < columns.size(); ++c)
        columns[c].autoInc = std::max(columns[c].autoInc, disk.columns[c].autoInc);
    records = std::move(merged);
    if (follow)
        *follow = following ? mergedKeys.indexOf(followed) : -1;
    return true;
}

void TAsciiDataset::Sort()
{
    QList<int> keys;
    // Order names are comma-separated and trimmed. A name matching no column is ignored, and if
    // none match, the records keep file order.
    for (const QString &name : m_orderBy.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].name.compare(trimmed, Qt::CaseInsensitive) == 0) {
                keys.append(int(c));
                break;
            }
        }
    }
    if (keys.isEmpty())
        return;
    // Each value counts as its first SIZE bytes padded with zero bytes,
    // compared as unsigned bytes.
    auto compareKey = [](const QByteArray &a, const QByteArray &b, qsizetype size) {
        // Values are compared as bytes, not as numbers: in a size-4 column "10" sorts before "9".
        // A size-0 column makes all values equal.
        const qsizetype la = std::min(a.size(), size);
        const qsizetype lb = std::min(b.size(), size);
        const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(la, lb)));
        if (c != 0)
            return c;
        // The longer one wins unless its extra bytes are all zero.
        const QByteArray &longer = la > lb ? a : b;
        for (qsizetype i = std::min(la, lb); i < std::max(la, lb); ++i)
            if (longer[i] != 0)
                return la > lb ? 1 : -1;
        return 0;
    };
    // The sort is stable, so records equal on every key keep their relative order.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [&](const AsciiFile::Record &a, const AsciiFile::Record &b) {
                         for (int c : keys) {
                             const qsizetype size = std::max(m_columns[c].size, 0);
                             const int r = compareKey(a.at(c), b.at(c), size);
                             if (r != 0)
                                 return r < 0;
                         }
                         return false;
                     });
}

// ---- visibility (master link) ----------------------------------------------------

void TAsciiDataset::EvaluateVisibility()
{
    // EvaluateVisibility takes m_lock while callers such as Load, Save and InternalPost already
    // hold it, so the lock is taken nested on the same thread.
    QMutexLocker lock(&m_lock);
    m_rows.clear();
    m_rows.reserve(size_t(m_records.size()));

    // The pairs that take part: master open and browsing, both names present.
    QList<QPair<int, QString>> conditions; // detail column, master text
    TDataSource *source = MasterSource();
    TDataSet *master = source ? source->DataSet() : nullptr;
    // The link applies only while the master is browsing. With no master, or a master in another
    // state, every record is visible.
    if (master && master->State() == dsBrowse) {
        for (const auto &[detail, masterName] : MasterFieldPairs()) {
            TField *masterField = master->FindField(masterName);
            int column = -1;
            for (qsizetype c = 0; c < m_columns.size() && column < 0; ++c)
                if (m_columns[c].name.compare(detail, Qt::CaseInsensitive) == 0)
                    column = int(c);
            if (!masterField || column < 0)
                continue;
            QString text;
            try {
                // An empty master text still counts as a condition, so only records whose detail
                // value is empty then match.
                text = masterField->AsString();
            } catch (const EDatabaseError &) {
                // A master value that does not convert matches nothing but empty values.
            }
            conditions.append({column, text});
        }
    }
    for (qsizetype r = 0; r < m_records.size(); ++r) {
        bool visible = true;
        for (const auto &[column, text] : conditions) {
            // The stored text is compared untrimmed and case-insensitively: "abc" matches a master
            // "ABC", but " 5" does not match "5".
            if (QString::fromUtf8(m_records[r].at(column)).compare(text, Qt::CaseInsensitive) != 0) {
                visible = false;
                break;
            }
        }
        // Records are visited in index order, so m_rows stays ascending, which RecordIndexToRow's
        // binary search relies on.
        if (visible)
            m_rows.push_back(r);
    }
}

void TAsciiDataset::ResetVisibility()
{
    // On a closed dataset there is nothing to rebuild. Otherwise a pending edit is settled before
    // rows are rebuilt, and the cursor goes to the first row.
    if (!Active())
        return;
    CheckBrowseMode();
    EvaluateVisibility();
    NotifyDataSetChanged();
    First();
}

void TAsciiDataset::MasterChanged()
{
    ResetVisibility();
}
void TAsciiDataset::MasterDisabled()
{
    ResetVisibility();
}
void TAsciiDataset::MasterFieldsChanged()
{
    ResetVisibility();
}

void TAsciiDataset::SetFilter(const QString &text)
{
    if (text == Filter())
        return;
    TDataSet::SetFilter(text);
    ResetVisibility();
}

void TAsciiDataset::SetFiltered(bool value)
{
    if (value == Filtered())
        return;
    TDataSet::SetFiltered(value);
    ResetVisibility();
}

qint64 TAsciiDataset::RowToRecordIndex(qint64 row) const
{
    // Row numbers outside m_rows give -1, which callers treat as "no record".
    return row >= 0 && row < qint64(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

qint64 TAsciiDataset::RecordIndexToRow(qint64 index) const
{
    // Binary search over the ascending m_rows: with m_rows {0, 2, 5}, record 5 gives row 2, and
    // record 3, hidden by the link, gives -1.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), index);
    return it != m_rows.end() && *it == index ? qint64(it - m_rows.begin()) : -1;
}

// ---- values ----------------------------------------------------------------------

int TAsciiDataset::ColumnIndexOf(const TField &field) const
{
    // FieldNo is 1-based. It matches the column index because InternalOpen adds one field def per
    // column in column order; any other number gives -1.
    const int column = field.FieldNo() - 1;
    return column >= 0 && column < m_columns.size() ? column : -1;
}

const TAsciiFieldInfo *TAsciiDataset::ColumnOf(const TField &field) const
{
    const int column = ColumnIndexOf(field);
    return column < 0 ? nullptr : &m_columns[column];
}

FieldData TAsciiDataset::GetFieldData(qint64 row, int column) const
{
    QMutexLocker lock(&m_lock);
    const qint64 record = RowToRecordIndex(row);
    if (record < 0 || column < 0 || column >= m_records.at(record).size())
        return FieldData::null();
    const QByteArray &value = m_records.at(record).at(column);
    // An empty stored value reads as null, so the file does not tell an empty string from a null.
    return value.isEmpty() ? FieldData::null() : FieldData::of(value);
}

bool TAsciiDataset::IsDataNull(const TField &field, const FieldData &data) const
{
    const TAsciiFieldInfo *column = ColumnOf(field);
    if (!column)
        return TDataSet::IsDataNull(field, data);
    // A non-blob value made only of blanks, such as "  ", counts as null. A non-empty blob never
    // does.
    if (data.isNull || data.size == 0)
        return true;
    if (column->isBlob())
        return false;
    return AsciiFormat::trimBlanks(data.text()).isEmpty();
}

QString TAsciiDataset::TextFromData(const TField &field, const FieldData &data) const
{
    // A stored text the base class cannot convert, such as "abc" in an integer column, is shown as
    // its trimmed text instead of raising.
    try {
        return TDataSet::TextFromData(field, data);
    } catch (const EConvertError &) {
        return AsciiFormat::trimBlanks(data.text()).toString();
    }
}

QVariant TAsciiDataset::ValueFromData(const TField &field, const FieldData &data) const
{
    const TAsciiFieldInfo *column = ColumnOf(field);
    if (!column)
        return TDataSet::ValueFromData(field, data);
    if (IsDataNull(field, data))
        return QVariant();
    if (column->isBinary())
        return QByteArray(data.data, data.size);
    const QString text = data.text();
    const QStringView trimmed = AsciiFormat::trimBlanks(text);
    switch (column->kind()) {
    case AsciiKind::String:
    case AsciiKind::Enum:
    case AsciiKind::Set:
    case AsciiKind::Memo:
        // Text columns return the stored text untrimmed, while the number and date kinds below
        // parse the trimmed text.
        return text;
    case AsciiKind::Blob:
        return QByteArray(data.data, data.size);
    case AsciiKind::SmallInt:
    case AsciiKind::Word:
    case AsciiKind::Integer:
    // All four kinds are checked against the 32-bit range only. A stored "70000" in a SmallInt
    // column reads as 70000, and a text outside that range throws EConvertError.
    case AsciiKind::AutoInc: {
        const std::optional<qint64> v = AsciiFormat::parseInteger(trimmed);
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
            conversionError(trimmed.toString(), "integer");
        return int(*v);
    }
    case AsciiKind::LargeInt: {
        const std::optional<qint64> v = AsciiFormat::parseInteger(trimmed);
        if (!v)
            conversionError(trimmed.toString(), "integer");
        return *v;
    }
    case AsciiKind::Float: {
        const std::optional<double> v = AsciiFormat::parseDouble(trimmed);
        if (!v)
            conversionError(trimmed.toString(), "floating point");
        return *v;
    }
    case AsciiKind::Date:
        // parseDate turns an unreadable text into the zero date, not into an error.
        return AsciiFormat::parseDate(trimmed);
    case AsciiKind::Time:
        return AsciiFormat::parseTime(trimmed);
    case AsciiKind::DateTime: {
        const QDateTime dt = AsciiFormat::parseDateTime(trimmed);
        // The value is rebuilt with a UTC spec, so the date and time keep the wall-clock fields
        // read from the file and no local time-zone rule shifts them.
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    }
    return text;
}

QString TAsciiDataset::TextOf(const TField &field, const QVariant &value) const
{
    // Callers reach this only after ColumnOf has found the field's column.
    const TAsciiFieldInfo &column = *ColumnOf(field);
    switch (column.kind()) {
    case AsciiKind::String:
    case AsciiKind::Enum:
    case AsciiKind::Set:
        // Text is cut to the column size; a size of 0 or less keeps it whole.
        return AsciiFormat::cutToSize(textOfVariant(value), column.size);
    case AsciiKind::Memo:
        // A string column wider than 2048 is a Memo kind and is cut to its size, while a real text
        // blob keeps its whole text.
        return column.isBlob() ? textOfVariant(value)
                               : AsciiFormat::cutToSize(textOfVariant(value), column.size);
    case AsciiKind::Blob:
        return textOfVariant(value);
    case AsciiKind::SmallInt: {
        const qint64 v = integerOfVariant(value);
        // Out-of-range numbers raise EDatabaseError before anything is stored; for example, 40000
        // is refused for a SmallInt.
        checkRange(field, v, -32768, 32767);
        return QString::number(v);
    }
    case AsciiKind::Word: {
        const qint64 v = integerOfVariant(value);
        checkRange(field, v, 0, 65535);
        return QString::number(v);
    }
    case AsciiKind::Integer:
    case AsciiKind::AutoInc: {
        const qint64 v = integerOfVariant(value);
        checkRange(field, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return QString::number(v);
    }
    case AsciiKind::LargeInt:
        return QString::number(integerOfVariant(value));
    case AsciiKind::Float:
        return AsciiFormat::formatDouble(floatOfVariant(value));
    case AsciiKind::Date: {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else
            date = AsciiFormat::parseDate(AsciiFormat::trimBlanks(textOfVariant(value)));
        // A date that does not convert is stored as empty text, which DataFromValue turns into a
        // null.
        return date.isValid() ? AsciiFormat::formatDate(date) : QString();
    }
    case AsciiKind::Time: {
        QTime time;
        if (value.typeId() == QMetaType::QTime)
            time = value.toTime();
        else if (value.typeId() == QMetaType::QDateTime)
            time = value.toDateTime().time();
        else
            time = AsciiFormat::parseTime(AsciiFormat::trimBlanks(textOfVariant(value)));
        return time.isValid() ? AsciiFormat::formatTime(time) : QString();
    }
    case AsciiKind::DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            dt = AsciiFormat::parseDateTime(textOfVariant(value));
        // Wall-clock date and time as given, no time zone applied.
        return dt.date().isValid() ? AsciiFormat::formatDateTime(dt) : QString();
    }
    }
    return textOfVariant(value);
}

StoredValue TAsciiDataset::DataFromValue(const TField &field, const QVariant &value) const
{
    const TAsciiFieldInfo *column = ColumnOf(field);
    if (!column)
        return TDataSet::DataFromValue(field, value);
    // Invalid and null variants are stored as nulls without conversion.
    if (!value.isValid() || value.isNull())
        return StoredValue::null();
    QByteArray bytes;
    if (column->isBinary()) {
        // A binary column stores a byte array as it is and any other value as its UTF-8 text.
        bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    } else {
        const QString text = TextOf(field, value);
        // Every value must fit on its record line, so a text with CR or LF is refused with the
        // field's label.
        if (AsciiFormat::hasLineBreak(text))
            throw EDatabaseError(LayerTexts::Text(LayerTexts::Id::LineBreakInField, {field.DisplayLabel()}));
        bytes = text.toUtf8();
    }
    // An empty result, such as an empty string, is stored as null, in line with GetFieldData.
    return bytes.isEmpty() ? StoredValue::null() : StoredValue::of(bytes);
}

bool TAsciiDataset::InternalSetFieldValue(TField &field, const QVariant &value)
{
    // A read-only dataset shows a message and returns false, and the buffer is left unchanged.
    if (m_readOnly) {
        prompts().message(QString(), QStringLiteral("Dataset is readonly"), Prompts::Icon::Error,
                          {Prompts::Button::Ok});
        return false;
    }
    const int column = ColumnIndexOf(field);
    if (column < 0)
        return TDataSet::InternalSetFieldValue(field, value);
    // Conversion and range checks run before the lock is taken and before the buffer or record is
    // touched.
    StoredValue stored = DataFromValue(field, value); // raises before anything is stored
    QMutexLocker lock(&m_lock);
    // While editing the stored record shows the new value at once; Cancel
    // restores it from the old values.
    if (State() == dsEdit) {
        const qint64 record = RowToRecordIndex(CurrentRow());
        // Column writes are bounded by the record's length, so a short record is left unchanged.
        if (record >= 0 && column < m_records[record].size())
            m_records[record][column] = stored.isNull ? QByteArray() : stored.bytes;
    }
    SetBufferValue(column, std::move(stored));
    return true;
}

std::unique_ptr<TField> TAsciiDataset::CreateFieldFor(const TFieldDef &def)
{
    // String fields get TAsciiStringField, whose string type and member list declaredKindOf and
    // CreateDeclaredFile read.
    if (def.DataType == ftString)
        return std::make_unique<TAsciiStringField>(def.Size);
    return TDataSet::CreateFieldFor(def);
}

// ---- editing ----------------------------------------------------------------------

void TAsciiDataset::InternalInitRecord()
{
    std::vector<StoredValue> &buffer = Buffer();
    for (qsizetype c = 0; c < m_columns.size() && size_t(c) < buffer.size(); ++c) {
        const TAsciiFieldInfo &column = m_columns[c];
        // Defaults are put in the buffer as UTF-8 text; blob columns get none.
        if (!column.isBlob() && !column.defaultText.isEmpty())
            SetBufferValue(int(c), StoredValue::of(column.defaultText.toUtf8()));
        // Auto-increment columns and the ordering columns always take part in a new record.
        if (column.isAutoInc() ||
            (!column.name.isEmpty() && m_orderBy.contains(column.name, Qt::CaseInsensitive)))
            SetColumnModified(int(c), true);
    }
}

void TAsciiDataset::InternalPost()
{
    QMutexLocker lock(&m_lock);
    const std::vector<StoredValue> &buffer = Buffer();
    const bool linked = MasterSource() != nullptr;

    if (State() == dsEdit) {
        const qint64 row = CurrentRow();
        const qint64 record = RowToRecordIndex(row);
        if (record < 0)
            return;
        // Only columns marked modified are copied into the stored record, so unchanged values stay
        // byte for byte as they were read.
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            if (ColumnModified(int(c)) && size_t(c) < buffer.size())
                m_records[record][c] = buffer[size_t(c)].isNull ? QByteArray() : buffer[size_t(c)].bytes;
        // Visibility is rebuilt because the edited value may no longer match the master link.
        EvaluateVisibility();
        m_unsaved = true;
        // Cleared before saving, so afterwards the flag tells whether this save merged in another
        // writer's records.
        m_mergedFromDisk = false;
        // at follows the edited record through a merge, so the cursor can find it at its new
        // place.
        qint64 at = record;
        if (!m_cachedUpdates)
            Save(&at); // a failure leaves the state in edit, the values as typed
        if (m_mergedFromDisk) {
            NotifyDataSetChanged();
            const qint64 moved = RecordIndexToRow(at);
            // When the record vanished in the merge, the cursor stays at the old row number,
            // clamped to the last row.
            SetCurrentRow(moved >= 0 ? moved : std::min<qint64>(row, qint64(m_rows.size()) - 1));
        } else if (linked || m_log) {
            NotifyDataSetChanged();
        } else {
            NotifyRowChanged(row);
        }
        return;
    }

    // A new record: assigned columns, and the counters of auto-increment columns.
    AsciiFile::Record values(m_columns.size());
    // The columns are copied before the counters change, so a failed save can put them back.
    const QList<TAsciiFieldInfo> columnsBefore = m_columns;
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        TAsciiFieldInfo &column = m_columns[c];
        if (column.isAutoInc()) {
            // Each auto-increment column takes its counter and then raises it: a counter of 7
            // gives the record "7" and leaves 8 for the next one.
            values[c] = QByteArray::number(column.autoInc);
            ++column.autoInc;
        } else if (ColumnModified(int(c)) && size_t(c) < buffer.size() && !buffer[size_t(c)].isNull) {
            values[c] = buffer[size_t(c)].bytes;
        }
    }
    // An appended record goes to the end. An insert goes before the record shown at the insert
    // target row, or to the end when that row has no record.
    qint64 at = m_records.size();
    if (!Appending()) {
        const qint64 target = RowToRecordIndex(InsertTargetRow());
        if (target >= 0)
            at = target;
    }
    m_records.insert(at, values);
    EvaluateVisibility();
    const bool unsavedBefore = m_unsaved;
    m_unsaved = true;
    m_mergedFromDisk = false;
    if (!m_cachedUpdates) {
        try {
            Save(&at);
        } catch (...) {
            // Nothing was stored: take the record and the counters back
            // (a failed save leaves the records as they were).
            m_records.removeAt(at);
            m_columns = columnsBefore;
            m_unsaved = unsavedBefore;
            EvaluateVisibility();
            throw;
        }
    }
    // Save may set at to -1, and a record hidden by the link or cleared in log mode has no row
    // either.
    const qint64 row = at >= 0 ? RecordIndexToRow(at) : -1;
    if (linked || m_log || row < 0 || m_mergedFromDisk) {
        NotifyDataSetChanged();
        // With no row for the new record, the cursor goes to the insert target row, clamped to the
        // last row.
        SetCurrentRow(row >= 0 ? row : std::min<qint64>(InsertTargetRow(), qint64(m_rows.size()) - 1));
    } else {
        // In the plain case only the one inserted row is announced.
        NotifyRowsInserted(row, 1);
        SetCurrentRow(row);
    }
}

void TAsciiDataset::InternalCancel()
{
    // Only an edit with saved old values has anything to undo, because InternalSetFieldValue
    // writes into the record while editing.
    if (State() != dsEdit || !HasOldValues())
        return;
    QMutexLocker lock(&m_lock);
    const qint64 row = CurrentRow();
    const qint64 record = RowToRecordIndex(row);
    if (record < 0)
        return;
    const std::vector<StoredValue> &old = OldValues();
    // Only modified columns are written back, the same ones InternalSetFieldValue may have
    // changed.
    for (qsizetype c = 0; c < m_columns.size(); ++c)
        if (ColumnModified(int(c)) && size_t(c) < old.size())
            m_records[record][c] = old[size_t(c)].isNull ? QByteArray() : old[size_t(c)].bytes;
    NotifyRowChanged(row);
}

void TAsciiDataset::InternalDelete()
{
    QMutexLocker lock(&m_lock);
    const qint64 row = CurrentRow();
    const qint64 record = RowToRecordIndex(row);
    if (record < 0)
        return;
    // The removed record is kept so a failed save can put it back at the same index.
    const AsciiFile::Record removed = m_records.takeAt(record);
    EvaluateVisibility();
    const bool unsavedBefore = m_unsaved;
    m_unsaved = true;
    m_mergedFromDisk = false;
    if (!m_cachedUpdates) {
        try {
            Save();
        } catch (...) {
            m_records.insert(record, removed);
            m_unsaved = unsavedBefore;
            EvaluateVisibility();
            throw;
        }
    }
    if (m_mergedFromDisk) {
        NotifyDataSetChanged();
        // After a merge, the cursor stays at the same row number, clamped to the last visible row.
        SetCurrentRow(std::min<qint64>(row, qint64(m_rows.size()) - 1));
    } else if (MasterSource() || m_log)
        NotifyDataSetChanged();
    else
        NotifyRowsRemoved(row, 1);
}

// ---- searching ----------------------------------------------------------------------

bool TAsciiDataset::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    if (keyFields.trimmed().isEmpty()) {
        // No key fields: every record matches, so the first one is found.
        CheckBrowseMode();
        First();
        return RowCount() > 0;
    }
    return TDataSet::Locate(keyFields, keyValues, options);
}

bool TAsciiDataset::LocateMatch(const TField &field, qint64 row, const QVariant &key,
                                TLocateOptions options) const
{
    QString keyText;
    if (key.isValid() && !key.isNull()) {
        // A non-text key for a column of the file is first turned into stored text, so a QDate key
        // is compared with the date text as stored.
        if (key.typeId() == QMetaType::QString || key.typeId() == QMetaType::QByteArray || !ColumnOf(field))
            keyText = textOfVariant(key);
        else
            keyText = QString::fromUtf8(DataFromValue(field, key).bytes);
    }
    const FieldData data = FieldDataAt(row, field);
    // A null stored value compares as empty text, so an empty or null key matches it.
    const QString text = IsDataNull(field, data) ? QString() : data.text();
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A partial key matches anywhere in the value, not only at its start; an empty partial key
    // matches every row.
    if (options & loPartialKey)
        return text.contains(keyText, cs);
    return text.compare(keyText, cs) == 0;
}

std::unique_ptr<TBlobStream> TAsciiDataset::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    // Each blob stream is a TAsciiBlobStream on the field, whatever the mode.
    return std::make_unique<TAsciiBlobStream>(field, mode);
}
