// Statements outside the query: ExecuteSQL, the templates sent by posting
// and deleting, the check that a generated UPDATE or DELETE found its row,
// the statement queue of CachedUpdates, and the database each operation
// works in.

#include "access/AccessTexts.h"
#include "access/MySQLStrUtils.h"
#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLServer.h"
#include "core/WaitCursor.h"

#include <QScopeGuard>

#include <cstdlib>
#include <utility>

QString TMySQLDatasetBase::escape(const QString &value)
{
    if (!m_handle)
        checkConnection();
    return m_server->EscapeString(m_handle, value);
}

DatabaseScope::DatabaseScope(TMySQLDatasetBase &dataSet, const QString &database) : m_dataSet(dataSet)
{
    if (dataSet.m_databaseScopes == 0)
        dataSet.useDatabase(database);
    ++dataSet.m_databaseScopes;
}

void TMySQLDatasetBase::useDatabase(const QString &name)
{
    if (name.isEmpty())
        return;
    if (!m_handle)
        checkConnection();
    m_server->EnsureDatabase(m_handle, name);
}

// Posting and deleting write to the table the rows were read from.
QString TMySQLDatasetBase::templateDatabase() const
{
    return m_resultDatabase.isEmpty() ? m_databaseName : m_resultDatabase;
}

bool TMySQLDatasetBase::ExecuteSQL(const QString &text, ExecuteOptions options)
{
    // False when nothing went out (a blank or two-character text).
    return send(text, options, RowCheck::None) != SendResult::NotSent;
}

bool TMySQLDatasetBase::ExecuteSQLList(const QStringList &lines, ExecuteOptions options)
{
    // Lines end with LF only: a string literal that spans lines must reach
    // the server without a CR added to its value.
    const QStringList statements = SplitStatementsOf(lines.join(QLatin1Char('\n')));
    if (statements.isEmpty())
        return false;
    DatabaseScope scope(*this, options.queue ? QString() : m_databaseName);
    for (const QString &s : statements)
        ExecuteSQL(s, options);
    return true;
}

TMySQLDatasetBase::SendResult TMySQLDatasetBase::send(QString sql, ExecuteOptions options, RowCheck check)
{
    if (options.expandMacros) {
        if (m_macrosEnabled)
            m_macros.ParseSQL(sql, MacroDel(), true);
        m_allColumnCondition = false;
        sql = ExpandSQL(sql, true);
        // A condition made of every column may match several equal rows:
        // change only one of them.
        if (m_allColumnCondition && m_server && m_server->IntVer() >= 40000) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE")) {
                int end = int(sql.size());
                while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == QLatin1Char(';')))
                    --end;
                sql.insert(end, QStringLiteral(" LIMIT 1"));
            }
        }
    }
    if (sql.size() <= 2)
        return SendResult::NotSent;
    if (options.queue) {
        m_queue << sql;
        m_queueChecks.push_back(check);
        return SendResult::Queued;
    }
    WaitCursor wait;
    if (!Active())
        checkConnection();
    DatabaseScope scope(*this, m_databaseName);
    if (!fireExecSQL(sql))
        throw EAbort();
    m_lastSQL = sql;
    bool cancelledEarly = false;
    try {
        sendStatement(sql, ReadResult::Leave, &cancelledEarly);
    } catch (...) {
        if (OnSQLDone)
            OnSQLDone(this, true);
        throw;
    }
    const my_ulonglong affected = api().affectedRows(m_handle);
    m_affectedRows = QString::number(qint64(affected));
    m_insertId =
        m_server->IntVer() < 32112 ? QStringLiteral("0") : QString::number(quint64(api().insertId(m_handle)));
    // Told after the counts are read: a listener shows this statement's.
    if (OnSQLDone)
        OnSQLDone(this, false);
    checkRowFound(check);
    // Rows of a statement that returns some are read and dropped; a cancel
    // while they come ends the statement as cancelled.
    // So are the further results of a CALL.
    MYSQL_RES *r = nullptr;
    bool failed = false;
    m_moreResultSets = 0;
    const bool cancelled = m_server->Run(m_handle, [&] {
        ClientApi &a = api();
        if ((r = a.useResult(m_handle))) {
            while (a.fetchRow(r)) {
            }
            a.freeResult(r);
        }
        m_moreResultSets = a.discardMoreResults(m_handle);
        failed = a.errNo(m_handle) != 0;
    });
    if (failed)
        m_server->RaiseStatementError(m_handle, cancelled || cancelledEarly);
    if ((cancelled || cancelledEarly) && r)
        throw EStatementCancelled();
    return SendResult::Sent;
}

// A generated UPDATE that matched no row, or DELETE that removed none, means
// the row on the server is not the one the record set shows.
void TMySQLDatasetBase::checkRowFound(RowCheck check)
{
    if (check == RowCheck::None)
        return;
    const QString verb = m_lastSQL.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    bool found = true;
    if (check == RowCheck::Update && verb == QLatin1String("UPDATE")) {
        // An UPDATE that changes nothing reports 0 affected rows, so only the
        // matched count tells: the affected rows themselves when the
        // connection asked for found rows, otherwise the first number of the
        // info text ("Rows matched: 1  Changed: 0  Warnings: 0"), whose words
        // come in the server's message language.
        if (m_server->Options().contains(TMySQLServerOption::coFoundRows)) {
            found = m_affectedRows != QLatin1String("0");
        } else if (const char *info = api().info(m_handle)) {
            while (*info && !(*info >= '0' && *info <= '9'))
                ++info;
            if (*info)
                found = std::strtoull(info, nullptr, 10) > 0;
        }
    } else if (check == RowCheck::Delete && verb == QLatin1String("DELETE")) {
        found = m_affectedRows != QLatin1String("0");
    }
    if (!found)
        throw EDatabaseError(AccessTexts::Text(AccessTexts::RowNotFound));
}

bool TMySQLDatasetBase::executeTemplate(const QStringList &lines, RowCheck check)
{
    const QStringList statements = SplitStatementsOf(lines.join(QLatin1Char('\n')));
    if (statements.isEmpty())
        return false;
    DatabaseScope scope(*this, m_cachedUpdates ? QString() : templateDatabase());
    const bool outer = std::exchange(m_inRowTemplate, true);
    const auto restore = qScopeGuard([this, outer] { m_inRowTemplate = outer; });
    for (const QString &s : statements)
        send(s, {.expandMacros = m_macrosEnabled, .queue = m_cachedUpdates}, check);
    return true;
}

void TMySQLDatasetBase::flushQueue()
{
    if (m_queue.isEmpty())
        return;
    DatabaseScope scope(*this, templateDatabase());
    // Each statement leaves the queue as it is sent; a failing one (or an
    // UPDATE or DELETE that found no row) is dropped and reported, and the
    // rest stay queued for the next refresh or close.
    while (!m_queue.isEmpty()) {
        const QString sql = m_queue.takeFirst();
        const RowCheck check = m_queueChecks.empty() ? RowCheck::None : m_queueChecks.front();
        if (!m_queueChecks.empty())
            m_queueChecks.erase(m_queueChecks.begin());
        send(sql, {}, check);
    }
}
