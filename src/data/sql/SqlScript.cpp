#include "data/sql/SqlScript.h"

#include "access/ClientText.h"
#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"

#include <QElapsedTimer>

namespace {

// The statement's warnings: read from the handle where the real client
// library holds them (servers from 4.1 count them); 0 otherwise.
unsigned warningsOf(TMySQLDataset &q)
{
    TMySQLServer *server = q.Server();
    if (!server || !q.Handle() || &server->Api() != &realClientApi() || server->IntVer() < 40100)
        return 0;
    return mysql_warning_count(q.Handle());
}

// Whether the query path of the record set, which splits its SQL again, sees
// the statement as it is.
bool splitsToItself(const QString &statement)
{
    const QStringList again = SplitStatementsOf(statement);
    return again.size() == 1 && again.first() == statement;
}

// The statement with a client DELIMITER line around it that no part of it
// can end, for a statement the plain splitter would cut (a routine body).
QStringList keptWhole(const QString &statement)
{
    QString delimiter = QStringLiteral("$$");
    while (statement.contains(delimiter))
        delimiter += QLatin1Char('$');
    return {QStringLiteral("DELIMITER ") + delimiter, statement + delimiter};
}

} // namespace

SqlScript::SqlScript(const QString &text) : m_utf8(LosslessBytes(text).toStdString())
{
    m_statements.Split(m_utf8);
}

QString SqlScript::StartOf(const QString &statement)
{
    QString start = statement.left(StartLength + 1);
    for (QChar &c : start)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    if (start.size() > StartLength) {
        start.truncate(StartLength);
        start += QChar(0x2026); // …
    }
    return start;
}

void SqlScript::Run(TMySQLDataset &q, const QString &database, const std::function<void()> &between)
{
    m_outcomes.clear();
    m_outcomes.reserve(m_statements.size());
    q.SetDatabaseName(database);
    if (m_statements.size() > 1) {
        // The database is selected once for the whole script; after that
        // the record set must not select it again before each statement, or
        // a USE in the script would not hold.
        {
            DatabaseScope select(q, database);
        }
        q.SetDatabaseName(QString());
    }
    for (std::size_t i = 0; i < m_statements.size(); ++i) {
        if (i > 0 && between) {
            try {
                between();
            } catch (const EStatementCancelled &) {
                StatementOutcome cancelled;
                cancelled.start = StartOf(Statement(i));
                cancelled.kind = StatementOutcome::Kind::Cancelled;
                m_outcomes.push_back(cancelled);
                throw;
            }
        }
        runOne(q, i, i + 1 == m_statements.size());
    }
}

void SqlScript::runOne(TMySQLDataset &q, std::size_t i, bool last)
{
    const QString statement = Statement(i);
    StatementOutcome outcome;
    outcome.start = StartOf(statement);
    QElapsedTimer clock;
    clock.start();
    try {
        if (last) {
            q.SetSQL(splitsToItself(statement) ? QStringList{statement} : keptWhole(statement));
            q.Open();
            if (q.FieldCount() > 0) {
                outcome.kind = StatementOutcome::Kind::Returned;
                outcome.rows = q.Rows().count();
                outcome.rowsPending = q.RowsPending();
            } else {
                outcome.rows = q.AffectedRows().toLongLong();
            }
        } else {
            q.ExecuteSQL(statement, {.expandMacros = q.MacrosEnabled()});
            outcome.rows = q.AffectedRows().toLongLong();
            // An unbuffered result reports no affected rows.
            if (outcome.rows < 0)
                outcome.kind = StatementOutcome::Kind::ResultRead;
        }
        outcome.moreResultSets = q.MoreResultSets();
        outcome.warnings = warningsOf(q);
    } catch (const EStatementCancelled &) {
        outcome.kind = StatementOutcome::Kind::Cancelled;
        outcome.milliseconds = clock.elapsed();
        m_outcomes.push_back(outcome);
        throw;
    } catch (const EDatabaseError &e) {
        outcome.kind = StatementOutcome::Kind::Failed;
        outcome.error = e.message();
        outcome.milliseconds = clock.elapsed();
        m_outcomes.push_back(outcome);
        throw;
    }
    outcome.milliseconds = clock.elapsed();
    m_outcomes.push_back(outcome);
}
