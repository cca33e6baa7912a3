// Statements outside the query: ExecuteSQL, the templates sent by posting
// and deleting, the check that a generated UPDATE or DELETE found its row,
// and the statement queue of CachedUpdates.

#include "access/MySQLStrUtils.h"
#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLServer.h"
#include "core/WaitCursor.h"

QString TMySQLDatasetBase::escape(const QString &value)
{
    if (!m_handle)
        checkConnection();
    return m_server->EscapeString(m_handle, value);
}

bool TMySQLDatasetBase::ExecuteSQL(const QString &text, bool expand, bool queue)
{
    send(text, expand, queue, RowCheck::None);
    return true;
}

bool TMySQLDatasetBase::ExecuteSQLList(const QStringList &lines, bool expand, bool queue)
{
    QStringList statements = lines;
    SplitStatements(statements);
    if (statements.isEmpty())
        return false;
    for (const QString &s : statements)
        ExecuteSQL(s, expand, queue);
    return true;
}

TMySQLDatasetBase::SendResult TMySQLDatasetBase::send(QString sql, bool expand, bool queue, RowCheck check)
{
    if (expand) {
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
    if (queue) {
        m_queue << sql;
        return SendResult::Queued;
    }
    WaitCursor wait;
    if (!Active())
        checkConnection();
    if (!fireExecSQL(sql))
        throw EAbort();
    m_lastSQL = sql;
    bool cancelledEarly = false;
    sendStatement(sql, ReadResult::Leave, &cancelledEarly);
    const my_ulonglong affected = api().affectedRows(m_handle);
    m_affectedRows = QString::number(qint64(affected));
    m_insertId =
        m_server->IntVer() < 32112 ? QStringLiteral("0") : QString::number(quint64(api().insertId(m_handle)));
    checkRowFound(check);
    // Rows of a statement that returns some are read and dropped; a cancel
    // while they come ends the statement as cancelled.
    MYSQL_RES *r = nullptr;
    const bool cancelled = m_server->Run(m_handle, [&] {
        ClientApi &a = api();
        if ((r = a.useResult(m_handle))) {
            while (a.fetchRow(r)) {
            }
            a.freeResult(r);
        }
    });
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
        // "Rows matched: N  Changed: N  Warnings: N"; an UPDATE that changes
        // nothing reports 0 affected rows, so only the matched count tells.
        const char *rawInfo = api().info(m_handle);
        const QString info = rawInfo ? QString::fromUtf8(rawInfo) : QString();
        const int at = info.indexOf(QLatin1String("Rows matched:"));
        if (at >= 0) {
            const QString number = info.mid(at + 13).trimmed().section(QLatin1Char(' '), 0, 0);
            bool ok = false;
            const qlonglong matched = number.toLongLong(&ok);
            found = !ok || matched > 0;
        }
    } else if (check == RowCheck::Delete && verb == QLatin1String("DELETE")) {
        found = m_affectedRows != QLatin1String("0");
    }
    if (!found)
        throw EDatabaseError(
            QStringLiteral("Row not found on the server: it was changed or deleted since it was read"));
}

bool TMySQLDatasetBase::executeTemplate(const QStringList &lines, RowCheck check)
{
    QStringList statements = lines;
    SplitStatements(statements);
    if (statements.isEmpty())
        return false;
    for (const QString &s : statements)
        send(s, m_macrosEnabled, m_cachedUpdates, check);
    return true;
}

void TMySQLDatasetBase::flushQueue()
{
    // Each statement leaves the queue as it is sent; a failing one is
    // dropped and the rest stay queued for the next refresh or close.
    while (!m_queue.isEmpty()) {
        const QString sql = m_queue.takeFirst();
        ExecuteSQL(sql, false, false);
    }
}
