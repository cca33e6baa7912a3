#include "access/TMySQLDatasetBase.h"

#include "access/ClientText.h"
#include "access/FieldLength.h"
#include "access/MySQLStrUtils.h"
#include "access/StatementRunner.h"
#include "access/TMySQLFields.h"
#include "access/TMySQLServer.h"
#include "core/WaitCursor.h"
#include "dataset/TDataSource.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <optional>
#include <poll.h>
#include <utility>

namespace {

// Cell i of a row as read (none for NULL).
std::optional<QByteArray> cell(MYSQL_ROW row, const unsigned long *len, int i)
{
    if (!row[i])
        return std::nullopt;
    return QByteArray(row[i], qsizetype(len ? len[i] : qstrlen(row[i])));
}

// The allowed values of an ENUM or SET column from its type text
// (enum('a','b''c')) as comma text with double quotes ("a","b'c"). The
// values are read as SQL strings, so quotes inside them survive.
QString valueListOf(const QString &type)
{
    const qsizetype open = type.indexOf(QLatin1Char('('));
    const qsizetype close = type.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return {};
    const QString list = type.mid(open + 1, close - open - 1);
    QStringList items;
    qsizetype i = 0;
    while (i < list.size()) {
        if (list[i] != QLatin1Char('\'')) {
            ++i;
            continue;
        }
        QString value;
        ++i;
        while (i < list.size()) {
            if (list[i] == QLatin1Char('\'') && i + 1 < list.size() && list[i + 1] == QLatin1Char('\'')) {
                value += QLatin1Char('\'');
                i += 2;
            } else if (list[i] == QLatin1Char('\'')) {
                ++i;
                break;
            } else {
                value += list[i++];
            }
        }
        value.replace(QLatin1Char('"'), QLatin1String("\"\""));
        items << QLatin1Char('"') + value + QLatin1Char('"');
    }
    return items.join(QLatin1Char(','));
}

// Whether a statement can be handed to the server on the GUI thread without
// waiting there: short enough for the idle connection's socket to take at
// once, not inside another call's wait (the handle may be the busy one), and
// on a connection with nothing to read: bytes or a hangup waiting mean the
// server has gone, and the library would then reconnect, which waits for
// the network.
bool canSendHere(ClientApi &a, MYSQL *h, qsizetype size)
{
    constexpr qsizetype MaxBytes = 4096;
    if (size > MaxBytes || !a.splitsQueries() || StatementRunner::Busy())
        return false;
    const int fd = a.socketOf(h);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN | POLLPRI | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 0;
}

} // namespace

TMySQLDatasetBase::TMySQLDatasetBase()
{
    const QString s = m_macroStart, e = m_macroEnd;
    m_sql =
        QStringList{QStringLiteral("select %1$FIELDS%2 from %1$TABLENAME%2 %1JOIN%2 %1WHERE%2 %1GROUPBY%2 "
                                   "%1ORDER%2 %1LIMIT%2")
                        .arg(s, e)};
    m_sqlUpdate = QStringList{
        QStringLiteral(
            "update %1$TABLENAME%2 set %1$MODIFIED$FIELDS&VALUES%2 where %1$PRIMARYFIELDS&VALUES%2")
            .arg(s, e)};
    m_sqlInsert =
        QStringList{QStringLiteral("insert into %1$TABLENAME%2 set %1$MODIFIED$FIELDS&VALUES%2").arg(s, e)};
    m_sqlDelete =
        QStringList{QStringLiteral("delete from %1$TABLENAME%2 where %1$PRIMARYFIELDS&VALUES%2").arg(s, e)};
    RebuildMacros();
}

TMySQLDatasetBase::~TMySQLDatasetBase()
{
    try {
        Close();
    } catch (...) {
    }
    try {
        CloseConnection();
    } catch (...) {
    }
    if (m_server)
        m_server->UnregisterClient(this);
}

ClientApi &TMySQLDatasetBase::api() const
{
    return m_server->Api();
}

// ---------------------------------------------------------------- properties

void TMySQLDatasetBase::SetServer(TMySQLServer *server)
{
    if (server == m_server)
        return;
    if (Active())
        Close();
    CloseConnection();
    if (m_server)
        m_server->UnregisterClient(this);
    m_server = server;
    if (m_server) {
        m_server->RegisterClient(this, [this](ConnectChange c) { connectChanged(int(c)); });
        if (m_databaseName.isEmpty())
            m_databaseName = m_server->DatabaseName();
    }
}

void TMySQLDatasetBase::connectChanged(int change)
{
    switch (ConnectChange(change)) {
    case ConnectChange::Connected:
        break;
    case ConnectChange::Disconnecting:
        // A shared handle is about to go: never keep it, open or not.
        if (Active())
            Close();
        CloseConnection();
        break;
    case ConnectChange::ServerDestroyed:
        if (Active())
            Close();
        CloseConnection();
        m_server->UnregisterClient(this);
        m_server = nullptr;
        break;
    }
}

void TMySQLDatasetBase::SetDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    if (Active())
        Close();
    m_databaseName = name;
}

void TMySQLDatasetBase::SetRawData(bool value)
{
    if (value == m_rawData)
        return;
    if (Active())
        Close();
    m_rawData = value;
    FieldDefs().Clear();
    ClearFields();
}

void TMySQLDatasetBase::SetResultType(TMySQLResultOptions value)
{
    if (value == m_resultType)
        return;
    if (Active())
        Close();
    m_resultType = value;
    if (value == rtIncremental)
        SetShareConnection(false);
}

void TMySQLDatasetBase::SetShareConnection(bool value)
{
    if (value == m_shareConnection)
        return;
    if (Active())
        Close();
    CloseConnection();
    m_shareConnection = value;
    if (value)
        SetResultType(rtLocal);
}

void TMySQLDatasetBase::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    DataEvent(deUpdateState);
}

void TMySQLDatasetBase::SetCachedUpdates(bool value)
{
    if (value == m_cachedUpdates)
        return;
    if (!value) {
        if (Active())
            Refresh();
        else
            flushQueue();
    }
    m_cachedUpdates = value;
    DataEvent(deUpdateState);
}

void TMySQLDatasetBase::refreshIfActive()
{
    if (Active())
        Refresh();
}

void TMySQLDatasetBase::SetFilter(const QString &text)
{
    if (text == Filter())
        return;
    TDataSet::SetFilter(text);
    refreshIfActive();
}

void TMySQLDatasetBase::SetFiltered(bool value)
{
    if (value == Filtered())
        return;
    TDataSet::SetFiltered(value);
    refreshIfActive();
}

void TMySQLDatasetBase::SetMasterFields(const QString &text)
{
    // The base stores the pairs, hands the master names to the master link
    // and calls MasterFieldsChanged when the text differs.
    TDataSet::SetMasterFields(text);
}

void TMySQLDatasetBase::MasterFieldsChanged()
{
    refreshIfActive();
}

void TMySQLDatasetBase::MasterChanged()
{
    refreshIfActive();
}

void TMySQLDatasetBase::MasterDisabled()
{
    refreshIfActive();
}

// ---------------------------------------------------------------- templates

void TMySQLDatasetBase::templateChanged(bool isQuery)
{
    Q_UNUSED(isQuery);
    if (m_macrosEnabled)
        RebuildMacros();
}

void TMySQLDatasetBase::SetSQL(const QStringList &lines)
{
    if (lines.join(QLatin1Char('\n')) == m_sql.join(QLatin1Char('\n')))
        return;
    if (Active())
        Close();
    m_sql = lines;
    templateChanged(true);
}

void TMySQLDatasetBase::SetSQLUpdate(const QStringList &lines)
{
    if (lines.join(QLatin1Char('\n')) == m_sqlUpdate.join(QLatin1Char('\n')))
        return;
    m_sqlUpdate = lines;
    templateChanged(false);
}

void TMySQLDatasetBase::SetSQLInsert(const QStringList &lines)
{
    if (lines.join(QLatin1Char('\n')) == m_sqlInsert.join(QLatin1Char('\n')))
        return;
    m_sqlInsert = lines;
    templateChanged(false);
}

void TMySQLDatasetBase::SetSQLDelete(const QStringList &lines)
{
    if (lines.join(QLatin1Char('\n')) == m_sqlDelete.join(QLatin1Char('\n')))
        return;
    m_sqlDelete = lines;
    templateChanged(false);
}

void TMySQLDatasetBase::SetSQLBatch(const QStringList &lines)
{
    if (lines.join(QLatin1Char('\n')) == m_sqlBatch.join(QLatin1Char('\n')))
        return;
    m_sqlBatch = lines;
    templateChanged(false);
}

void TMySQLDatasetBase::SetMacroDel(const QString &text)
{
    if (text == MacroDel())
        return;
    const QString delims = QStringLiteral(",;");
    m_macroStart = ExtractToken(1, text, delims);
    m_macroEnd = ExtractToken(2, text, delims);
}

void TMySQLDatasetBase::RebuildMacros()
{
    m_macros.Clear();
    const QString delims = MacroDel();
    for (const QStringList *list : {&m_sql, &m_sqlUpdate, &m_sqlInsert, &m_sqlDelete, &m_sqlBatch})
        m_macros.ParseSQL(list->join(QStringLiteral("\r\n")), delims, true);
}

// ---------------------------------------------------------------- connection

void TMySQLDatasetBase::OpenConnection()
{
    CloseConnection();
    if (!m_server)
        return;
    m_handle = m_shareConnection ? m_server->Handle() : m_server->NewConnection();
}

void TMySQLDatasetBase::CloseConnection()
{
    if (!m_server || !m_handle)
        return;
    discardOwnResult();
    if (m_handle != m_server->Handle())
        m_server->FreeConnection(m_handle);
    m_handle = nullptr;
}

void TMySQLDatasetBase::checkConnection()
{
    if (!m_server)
        throw EDatabaseError(QStringLiteral("No server selected for open"));
    if (!m_server->Connected()) {
        m_server->Open();
        if (!m_server->Connected())
            throw EDatabaseError(QStringLiteral("Server could not connect"));
    }
    if (!m_handle) {
        OpenConnection();
        if (!m_handle)
            throw EDatabaseError(QStringLiteral("No server connection"));
    }
    if (!m_recordsExist)
        useDatabase(m_databaseName);
}

bool TMySQLDatasetBase::fireExecSQL(QString &sql)
{
    bool cont = true;
    if (OnExecSQL)
        OnExecSQL(this, sql, cont);
    return cont;
}

// ---------------------------------------------------------------- the query

void TMySQLDatasetBase::discardOwnResult()
{
    if (!m_result)
        return;
    MYSQL_RES *r = m_result;
    m_result = nullptr;
    m_noMoreRows = true;
    if (m_server) {
        m_server->ClearUnfinished(m_handle, this);
        drainResult(r);
    }
}

// Reads the rest of a result and frees it; reading may wait for the server.
// A rest that takes longer than CloseDrainMs (closing the first page of a
// table of millions of rows read incrementally) is not read to its end: the
// server is asked to stop the statement on a handle of our own, and only
// what it already sent is read before the error that ends the result.
void TMySQLDatasetBase::drainResult(MYSQL_RES *r)
{
    ClientApi &a = api();
    bool ended = false;
    const auto drain = [&](bool bounded) {
        QElapsedTimer clock;
        clock.start();
        quint32 rows = 0;
        while (a.fetchRow(r))
            if (bounded && (++rows & 1023) == 0 && clock.elapsed() > CloseDrainMs)
                return;
        ended = true;
    };
    m_server->Run(
        m_handle, [&] { drain(true); }, TMySQLServer::Cancel::No);
    if (!ended && m_handle != m_server->Handle()) {
        try {
            m_server->KillQuery(a.threadId(m_handle));
        } catch (const EDatabaseError &) {
            // Then the rest is read after all.
        }
    }
    m_server->Run(
        m_handle,
        [&] {
            if (!ended)
                drain(false);
            a.freeResult(r);
            a.discardMoreResults(m_handle);
        },
        TMySQLServer::Cancel::No);
}

void TMySQLDatasetBase::freeRecords()
{
    m_store.clear();
    m_resultCut = false;
    m_recordsExist = false;
    m_tables.clear();
    m_sources.clear();
    m_infos.clear();
    m_primaryKeys.clear();
    m_uniqueKeys.clear();
    m_multipleKeys.clear();
    m_resultDatabase.clear();
}

MYSQL_RES *TMySQLDatasetBase::sendStatement(QString sql, ReadResult read, bool *cancelRequested)
{
    if (m_server->IntVer() < 32200 && sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    m_server->DiscardUnfinished(m_handle);
    discardOwnResult();
    const QByteArray q = LosslessBytes(sql);
    ClientApi &a = api();
    MYSQL *h = m_handle;
    int rc = 0;
    MYSQL_RES *result = nullptr;
    unsigned err = 0;
    m_server->CheckStatementSize(q.size());
    // The server starts on the statement while the worker thread wakes up to
    // wait for the answer (tens to hundreds of microseconds on an idle
    // machine, as long as a short statement on a local server takes).
    const bool sentHere = canSendHere(a, h, q.size());
    if (sentHere)
        rc = a.sendQuery(h, q.constData(), (unsigned long)q.size());
    const bool cancelled = m_server->Run(h, [&] {
        if (!sentHere)
            rc = a.realQuery(h, q.constData(), (unsigned long)q.size());
        else if (rc == 0)
            rc = a.readQueryResult(h);
        if (rc == 0 && read == ReadResult::Open) {
            result = a.useResult(h);
            err = result ? 0 : a.errNo(h);
            // A CALL whose procedure changes rows before it selects any:
            // the first result with rows is the record set's.
            while (!result && err == 0 && a.moreResults(h)) {
                if (a.nextResult(h) != 0) {
                    err = a.errNo(h);
                    break;
                }
                result = a.useResult(h);
                err = result ? 0 : a.errNo(h);
            }
        }
    });
    m_server->StatementSent(h, q);
    if (rc != 0 || err != 0)
        m_server->RaiseStatementError(h, cancelled);
    if (cancelRequested)
        *cancelRequested = cancelled;
    if (cancelled && result) {
        // Whatever rows the statement sent are not wanted any more.
        drainResult(result);
        throw EStatementCancelled();
    }
    return result;
}

void TMySQLDatasetBase::executeQuery()
{
    DatabaseScope scope(*this, m_databaseName);
    m_moreResultSets = 0;
    // Lines joined with LF: a literal spanning lines keeps its line breaks as typed.
    const QStringList statements = SplitStatementsOf(m_sql.join(QLatin1Char('\n')));
    for (const QString &statement : statements) {
        QString sql = m_macrosEnabled ? ExpandSQL(statement, true) : statement;
        if (!fireExecSQL(sql))
            throw EAbort();
        try {
            m_result = sendStatement(sql, ReadResult::Open);
        } catch (...) {
            if (OnSQLDone)
                OnSQLDone(this, true);
            throw;
        }
        m_affectedRows = QString::number(qint64(api().affectedRows(m_handle)));
        if (OnSQLDone)
            OnSQLDone(this, false);
        if (m_result)
            m_server->SetUnfinished(m_handle, this, [this] { discardOwnResult(); });
    }

    freeRecords();
    m_recordsExist = true;
    if (!m_result) {
        m_noMoreRows = true;
        return;
    }
    buildDescriptors();
    m_store.reset(int(m_infos.size()));
    m_noMoreRows = false;
    if (m_resultType == rtLocal) {
        // Before the fields are made: a later result may still take the place.
        const bool outer = std::exchange(m_readingWhole, true);
        const auto restore = qScopeGuard([this, outer] { m_readingWhole = outer; });
        fetchAll();
    }
}

QString TMySQLDatasetBase::masterValueFor(const QString &key) const
{
    for (const auto &pair : MasterFieldPairs()) {
        if (pair.first.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        TMasterDataLink &link = MasterLink();
        TDataSet *master = link.DataSet();
        if (!master || !link.Active() || !master->Active() || master->IsEmpty())
            return {};
        TField *f = master->FindField(pair.second);
        if (!f || f->IsNull())
            return {};
        return f->AsString();
    }
    return {};
}

void TMySQLDatasetBase::buildDescriptors()
{
    const bool hasPairs = !MasterFields().isEmpty();
    bool databasesAgree = true;
    while (MYSQL_FIELD *f = api().fetchField(m_result)) {
        const int column = int(m_infos.size());
        TFieldInfo info;
        info.name = clientText(f->name);
        info.key = info.name;
        info.tableName = clientText(f->table);
        if (info.tableName.contains(QLatin1Char('#')))
            info.tableName.clear();
        if (!info.tableName.isEmpty()) {
            // Sorted, without repeats, compared without regard to case.
            auto it = std::lower_bound(
                m_tables.begin(), m_tables.end(), info.tableName,
                [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            if (it == m_tables.end() || it->compare(info.tableName, Qt::CaseInsensitive) != 0) {
                m_tables.insert(it, info.tableName);
                SourceTable source;
                if (f->db && f->org_table) {
                    source.database = clientText(f->db);
                    source.table = clientText(f->org_table);
                    if (source.database.isEmpty() || source.table.isEmpty() ||
                        source.table.contains(QLatin1Char('#')))
                        source = {};
                }
                m_sources.emplace_back(info.tableName, source);
            }
        }
        const QString masterValue = hasPairs ? masterValueFor(info.key) : QString();
        info.defaultValue = !masterValue.isEmpty() ? masterValue : clientText(f->def);
        info.defaultIsMasterValue = !masterValue.isEmpty();
        info.fieldType = int(f->type);
        info.charsetNr = f->charsetnr;
        info.length = LengthInCharacters(*f);
        info.maxLength = f->max_length;
        info.flags = f->flags;
        info.decimals = f->decimals;
        if (info.hasFlag(TFieldInfo::EnumFlag))
            info.fieldType = TFieldInfo::EnumType;
        if (info.hasFlag(TFieldInfo::SetFlag))
            info.fieldType = TFieldInfo::SetType;
        if (info.hasFlag(TFieldInfo::PriKeyFlag))
            m_primaryKeys.push_back(column);
        if (info.hasFlag(TFieldInfo::UniqueKeyFlag))
            m_uniqueKeys.push_back(column);
        if (info.hasFlag(TFieldInfo::MultipleKeyFlag))
            m_multipleKeys.push_back(column);
        const QString database = f->db && !info.tableName.isEmpty() ? clientText(f->db) : QString();
        if (!database.isEmpty()) {
            if (m_resultDatabase.isEmpty())
                m_resultDatabase = database;
            else if (m_resultDatabase != database)
                databasesAgree = false;
        }
        m_infos.push_back(std::move(info));
    }
    if (!databasesAgree)
        m_resultDatabase.clear();

    // Field names are the keys: a column name that several source tables
    // share is qualified by its table (t1.id, t2.id).
    if (!m_tables.isEmpty()) {
        for (TFieldInfo &d : m_infos) {
            if (d.key.compare(d.name, Qt::CaseInsensitive) != 0 || d.tableName.isEmpty())
                continue;
            const QString plain = d.name;
            d.key = d.tableName + QLatin1Char('.') + plain;
            bool others = false;
            for (const TFieldInfo &e : m_infos)
                if (&e != &d && e.key.compare(plain, Qt::CaseInsensitive) == 0)
                    others = true;
            if (!others) {
                d.key = plain;
                continue;
            }
            for (TFieldInfo &e : m_infos)
                if (e.key.compare(plain, Qt::CaseInsensitive) == 0)
                    e.key = e.tableName + QLatin1Char('.') + plain;
        }
    }
}

int TMySQLDatasetBase::FieldInfoIndex(const QString &key) const
{
    for (size_t i = 0; i < m_infos.size(); ++i)
        if (m_infos[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Fetches up to wanted more rows (all with a negative count) on the
// runner. The rows go into a store of their own, which the GUI thread never
// reads, and join the record set's rows afterwards; meanwhile the record set
// shows no pending rows, so nothing fetches from this result twice.
void TMySQLDatasetBase::fetchRows(qint64 wanted)
{
    if (!m_result || m_noMoreRows)
        return;
    ClientApi &a = api();
    // A few rows whose bytes are already there are read right here: a
    // thread hand-off per row would cost more than the row. The server
    // writes a row whole once it has computed it, so a readable socket means
    // the next row is on its way, not still being computed.
    const int fd = wanted > 0 && wanted <= InlineFetchRows ? a.socketOf(m_handle) : -1;
    while (fd >= 0 && wanted > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            break;
        MYSQL_ROW row = a.fetchRow(m_result);
        if (!row) {
            finishResult();
            return;
        }
        m_store.appendLibraryRow(row, a.fetchLengths(m_result));
        --wanted;
    }
    if (wanted == 0)
        return;
    MYSQL_RES *r = m_result;
    m_result = nullptr;
    MySQLRowStore fresh;
    fresh.reset(m_store.columnCount());
    bool end = false;
    bool cancelled = false;
    try {
        cancelled = m_server->Run(m_handle, [&] {
            for (qint64 n = 0; wanted < 0 || n < wanted; ++n) {
                MYSQL_ROW row = a.fetchRow(r);
                if (!row) {
                    end = true;
                    return;
                }
                fresh.appendLibraryRow(row, a.fetchLengths(r));
            }
        });
    } catch (...) {
        m_result = r; // refused before a row was read
        throw;
    }
    m_store.appendFrom(std::move(fresh));
    m_result = r;
    if (end) {
        finishResult(cancelled);
    } else if (cancelled) {
        m_resultCut = true;
        discardOwnResult();
        throw EStatementCancelled();
    }
}

void TMySQLDatasetBase::fetchAll()
{
    // A further result with rows may replace the one read (see takeNextResult).
    do
        fetchRows(-1);
    while (m_result && !m_noMoreRows);
}

// Executes the query again in place of a local change (rtIncremental), with
// the rows up to the one after the cursor buffered again.
void TMySQLDatasetBase::reexecuteQuery()
{
    executeQuery();
    InternalFetchRows(CurrentRow() + 2);
    NotifyDataSetChanged();
}

void TMySQLDatasetBase::InternalFetchRows(qint64 wanted)
{
    if (m_store.count() < wanted)
        fetchRows(wanted - m_store.count());
}

// After the last row: free the result, report a connection lost (or a
// statement cancelled) in the middle of it, keeping the rows read and
// marking the result as cut (they would otherwise look complete), and read
// the value lists and defaults of the source tables.
void TMySQLDatasetBase::finishResult(bool cancelRequested)
{
    m_noMoreRows = true;
    MYSQL_RES *r = m_result;
    m_result = nullptr;
    m_server->ClearUnfinished(m_handle, this);
    const unsigned err = api().errNo(m_handle);
    api().freeResult(r);
    if (err != 0) {
        m_resultCut = true;
        m_server->RaiseStatementError(m_handle, cancelRequested);
    }
    if (cancelRequested)
        throw EStatementCancelled();
    if (takeNextResult())
        return;
    if (m_allFieldValues && !m_tables.isEmpty())
        readFieldValues();
}

// After the last row of a result: the statement's further results (a CALL
// gives one per SELECT of the procedure and a status last). While a query
// is read whole at open, a further result with rows takes the place of the
// one read (the record set shows the last one) and true is returned: its
// rows are to be fetched. Otherwise they are read and dropped, so the
// handle is ready for the next statement; either way they are counted in
// MoreResultSets. An error of a further result raises.
bool TMySQLDatasetBase::takeNextResult()
{
    ClientApi &a = api();
    if (!a.moreResults(m_handle))
        return false;
    MYSQL_RES *next = nullptr;
    int dropped = 0;
    bool failed = false;
    const bool replace = m_readingWhole;
    const bool cancelled = m_server->Run(m_handle, [&] {
        if (!replace) {
            dropped = a.discardMoreResults(m_handle);
            failed = a.errNo(m_handle) != 0;
            return;
        }
        while (!next && a.moreResults(m_handle)) {
            if (a.nextResult(m_handle) != 0) {
                failed = true;
                return;
            }
            next = a.useResult(m_handle);
            if (!next && a.errNo(m_handle) != 0) {
                failed = true;
                return;
            }
        }
    });
    m_moreResultSets += dropped;
    if (failed)
        m_server->RaiseStatementError(m_handle, cancelled);
    if (!next)
        return false;
    ++m_moreResultSets;
    freeRecords();
    m_recordsExist = true;
    m_result = next;
    m_affectedRows = QString::number(qint64(a.affectedRows(m_handle)));
    m_server->SetUnfinished(m_handle, this, [this] { discardOwnResult(); });
    buildDescriptors();
    m_store.reset(int(m_infos.size()));
    m_noMoreRows = false;
    if (cancelled) {
        discardOwnResult();
        throw EStatementCancelled();
    }
    return true;
}

namespace {

bool isCurrentTimestamp(const QString &value)
{
    static const QRegularExpression re(
        QStringLiteral("^(current_timestamp|now|localtimestamp)(\\([0-9]*\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(value.trimmed()).hasMatch();
}

// A default text that is no number: a literal or an expression.
bool mayBeExpression(const QString &value)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return !number.match(value.trimmed()).hasMatch();
}

} // namespace

void TMySQLDatasetBase::readFieldValues()
{
    // The result names the table behind each column, so no listing of the
    // database's tables is needed to tell real tables from derived ones, and
    // an alias or a table of another database is read where it lives.
    for (const auto &[name, source] : m_sources) {
        if (source.table.isEmpty())
            continue;
        QList<int> unclear;
        try {
            QString from = m_server->QuoteIdentifier(source.table);
            if (source.database != m_databaseName)
                from = m_server->QuoteIdentifier(source.database) + QLatin1Char('.') + from;
            const QByteArray q = ("show columns from " + from).toUtf8();
            // Field, Type, Null, Key, Default, Extra: the four used, as read.
            struct Column
            {
                std::optional<QByteArray> field, type, defaultValue, extra;
            };
            std::vector<Column> columns;
            if (!readRows(q, [&columns](MYSQL_ROW row, const unsigned long *len) {
                    columns.push_back(
                        {cell(row, len, 0), cell(row, len, 1), cell(row, len, 4), cell(row, len, 5)});
                }))
                continue;
            for (const Column &c : columns) {
                const QString column = c.field ? QString::fromUtf8(*c.field) : QString();
                int i = FieldInfoIndex(name + QLatin1Char('.') + column);
                if (i < 0)
                    i = FieldInfoIndex(column);
                if (i < 0)
                    continue;
                TFieldInfo &d = m_infos[size_t(i)];
                if ((d.fieldType == TFieldInfo::EnumType || d.fieldType == TFieldInfo::SetType) && c.type)
                    d.valueList = valueListOf(QString::fromUtf8(*c.type));
                if (c.defaultValue && d.defaultValue.isEmpty()) {
                    d.defaultValue = QString::fromUtf8(*c.defaultValue);
                    const QString extra = c.extra ? QString::fromUtf8(*c.extra) : QString();
                    d.defaultIsExpression =
                        extra.contains(QLatin1String("DEFAULT_GENERATED"), Qt::CaseInsensitive) ||
                        isCurrentTimestamp(d.defaultValue);
                    if (!d.defaultIsExpression && mayBeExpression(d.defaultValue))
                        unclear << i;
                }
            }
            if (!unclear.isEmpty())
                readExpressionDefaults(source, unclear);
        } catch (const EDatabaseError &) {
        }
    }
    // A column the server fills by itself needs no value from the user.
    for (const TFieldInfo &d : m_infos)
        if (d.defaultIsExpression)
            if (TField *f = FindField(d.key))
                f->SetRequired(false);
}

// Runs a statement of the record set's own on the runner and hands each row
// to take there; false when the statement failed. A cancel raises.
bool TMySQLDatasetBase::readRows(const QByteArray &statement,
                                 const std::function<void(MYSQL_ROW, const unsigned long *)> &take)
{
    m_server->DiscardUnfinished(m_handle);
    bool ok = false;
    ClientApi &a = api();
    MYSQL *h = m_handle;
    const bool cancelled = m_server->Run(h, [&] {
        if (a.realQuery(h, statement.constData(), (unsigned long)statement.size()) != 0)
            return;
        MYSQL_RES *r = a.useResult(h);
        if (!r)
            return;
        while (MYSQL_ROW row = a.fetchRow(r))
            take(row, a.fetchLengths(r));
        a.freeResult(r);
        a.discardMoreResults(h);
        ok = true;
    });
    if (cancelled)
        throw EStatementCancelled();
    return ok;
}

// SHOW COLUMNS of MariaDB shows a literal default and an expression alike
// (uuid() for both 'uuid()' and (uuid())); its information_schema quotes
// literals (from 10.2.7), which tells them apart.
void TMySQLDatasetBase::readExpressionDefaults(const SourceTable &source, const QList<int> &columns)
{
    if (!m_server->ServerVersion().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
        m_server->IntVer() < 100207)
        return;
    const QByteArray q =
        ("select COLUMN_NAME, COLUMN_DEFAULT from information_schema.COLUMNS where TABLE_SCHEMA=" +
         QuoteString(escape(source.database)) + " and TABLE_NAME=" + QuoteString(escape(source.table)))
            .toUtf8();
    readRows(q, [&](MYSQL_ROW row, const unsigned long *) {
        const QString column = clientText(row[0]);
        for (int i : columns) {
            TFieldInfo &d = m_infos[size_t(i)];
            if (row[1] && d.name.compare(column, Qt::CaseInsensitive) == 0)
                d.defaultIsExpression = row[1][0] != '\'';
        }
    });
}

// ---------------------------------------------------------------- field definitions

namespace {

TFieldType fieldTypeOf(const TFieldInfo &d, bool rawData)
{
    const int t = d.fieldType;
    // Servers from 4.1 name the character set: a TEXT column with a binary
    // collation (JSON on MariaDB is utf8mb4_bin) has the binary flag too,
    // but holds text. Older servers only have the flag.
    if (d.isBlobType())
        return (d.charsetNr != 0 ? d.charsetNr == 63 : d.hasFlag(TFieldInfo::BinaryFlag)) ? ftBlob : ftMemo;
    // Bytes stay bytes, with RawData too: a text field would cut them at a
    // NUL or replace what is not UTF-8.
    if (d.isBinaryString())
        return d.isBit() || d.length <= 2048 ? ftBytes : ftBlob;
    if (t == 255) // GEOMETRY: the server's binary form
        return ftBlob;
    if (rawData)
        return ftString;
    const bool isUnsigned = d.hasFlag(TFieldInfo::UnsignedFlag);
    switch (t) {
    case 0:   // DECIMAL
    case 246: // NEWDECIMAL, what servers from 5.0 send for DECIMAL
        return ftDecimal;
    case 4: // FLOAT
    case 5: // DOUBLE
        return ftFloat;
    case 1: // TINY
    case 2: // SHORT
        return isUnsigned ? ftWord : ftSmallint;
    case 3: // LONG
        return isUnsigned ? ftLargeint : ftInteger;
    case 6:
        return ftVariant;
    case 7:  // TIMESTAMP
    case 12: // DATETIME
    case 14: // NEWDATE
        return ftDateTime;
    case 8:
        return ftLargeint;
    case 9:
        return ftInteger;
    case 10:
        return ftDate;
    case 11:
        return ftTime;
    case 13:
        return ftWord;
    case TFieldInfo::EnumType:
    case TFieldInfo::SetType:
        return ftString;
    case 253: // VAR_STRING
    case 254: // STRING
        return d.length <= 2048 ? ftString : ftMemo;
    default:
        return ftUnknown;
    }
}

} // namespace

void TMySQLDatasetBase::buildFieldDefs()
{
    FieldDefs().Clear();
    for (const TFieldInfo &d : m_infos) {
        TFieldType type = fieldTypeOf(d, m_rawData);
        bool readOnly = false;
        if (!m_rawData && d.hasFlag(TFieldInfo::AutoIncrementFlag)) {
            type = ftAutoInc;
            readOnly = true;
        }
        const bool internalCalc = d.tableName.isEmpty();
        if (internalCalc)
            readOnly = true;
        const bool required =
            d.hasFlag(TFieldInfo::NotNullFlag) && type != ftAutoInc && !readOnly && !d.defaultIsExpression;
        const int size =
            (type == ftString || type == ftMemo || type == ftBlob || type == ftBytes) ? int(d.length) : 0;
        TFieldDef &def = FieldDefs().Add(d.key, type, size, required);
        def.ReadOnly = readOnly;
        def.InternalCalcField = internalCalc;
    }
}

void TMySQLDatasetBase::InternalInitFieldDefs()
{
    if (!m_recordsExist) {
        checkConnection();
        executeQuery();
    }
    buildFieldDefs();
}

std::unique_ptr<TField> TMySQLDatasetBase::CreateFieldFor(const TFieldDef &def)
{
    if (def.DataType == ftString)
        return std::make_unique<TMySQLStringField>(def.Size);
    if (def.DataType == ftLargeint)
        return std::make_unique<TMySQLLargeintField>();
    return TDataSet::CreateFieldFor(def);
}

// ---------------------------------------------------------------- open, close, refresh

void TMySQLDatasetBase::InternalOpen()
{
    checkConnection();
    if (!m_recordsExist) {
        if (m_sql.join(QString()).trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Must have SQL"));
        executeQuery();
    }
    buildFieldDefs();
}

void TMySQLDatasetBase::InternalClose()
{
    std::exception_ptr failure;
    try {
        flushQueue();
    } catch (...) {
        failure = std::current_exception();
    }
    discardOwnResult();
    freeRecords();
    // A handle of the record set's own stays for the next open (a new
    // connection costs more than the query); it goes with the record set,
    // with the server's connection, or when sharing is switched on.
    if (m_shareConnection)
        CloseConnection();
    if (failure)
        std::rethrow_exception(failure);
}

void TMySQLDatasetBase::InternalRefresh()
{
    flushQueue();
    if (!m_handle)
        return;
    WaitCursor wait;
    DisableControls();
    try {
        executeQuery();
        // An incremental result keeps the cursor's row (and one beyond) buffered.
        InternalFetchRows(CurrentRow() + 2);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

FieldData TMySQLDatasetBase::GetFieldData(qint64 row, int column) const
{
    if (row < 0 || row >= m_store.count() || column < 0 || column >= m_store.columnCount())
        return FieldData::null();
    const TMySQLValueView v = m_store.value(row, column);
    return v.isNull() ? FieldData::null() : FieldData::of(v.data, qsizetype(v.size));
}

bool TMySQLDatasetBase::IsIndexField(const TField *field) const
{
    if (!field || field->DataSet() != this)
        return false;
    const int column = field->FieldNo() - 1;
    return std::find(m_multipleKeys.begin(), m_multipleKeys.end(), column) != m_multipleKeys.end();
}

QStringList TMySQLDatasetBase::namesOf(const std::vector<int> &columns) const
{
    QStringList names;
    for (int c : columns)
        names << m_infos[size_t(c)].name;
    return names;
}
