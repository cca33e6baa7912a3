#pragma once

#include "access/StatementSplitter.h"

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TMySQLDataset;

// What became of one statement of a script.
struct StatementOutcome
{
    enum class Kind {
        Affected,   // no rows returned; rows = affected rows
        Returned,   // the rows the record set holds (more may follow when rowsPending)
        ResultRead, // a result that was read and dropped (not the last statement)
        Failed,     // error holds the message
        Cancelled,
    };
    QString start; // the statement's start, on one line
    Kind kind = Kind::Affected;
    qint64 rows = 0;
    bool rowsPending = false;
    int moreResultSets = 0; // further row results (a CALL), read and not kept
    unsigned warnings = 0;
    qint64 milliseconds = 0;
    QString error;
};

// A script of the SQL window: its statements, as the command-line client
// would send them (client DELIMITER honoured, comments left out), run one
// after another on a record set.
class SqlScript
{
public:
    SqlScript() = default;
    explicit SqlScript(const QString &text);
    // The statements are views of utf8, which must outlive the script.
    explicit SqlScript(std::string_view utf8) : m_statements(utf8) {}
    explicit SqlScript(std::string &&) = delete;
    // The statements may be views of the text: a script stays where it is.
    SqlScript(const SqlScript &) = delete;
    SqlScript &operator=(const SqlScript &) = delete;
    // Replaces the statements by those of the script (views of utf8, which
    // must outlive the script). Touches nothing but this object: a worker
    // thread may run it.
    void Split(std::string_view utf8) { m_statements.Split(utf8); }
    void Split(std::string &&) = delete;

    std::size_t size() const { return m_statements.size(); }
    QString Statement(std::size_t i) const { return m_statements.Statement(i); }

    // Runs the statements in order on q (closed on entry) in the database:
    // every statement but the last through ExecuteSQL, the last by opening q
    // on it, so that its rows (if any) are q's result. A USE in the script
    // holds for the statements after it. Macros are expanded as q's query
    // expands them. between is called before each statement after the
    // first, and may throw to stop the run. The first failure is recorded
    // and passed on; the statements after it are not sent.
    void Run(TMySQLDataset &q, const QString &database, const std::function<void()> &between = {});

    const std::vector<StatementOutcome> &Outcomes() const { return m_outcomes; }

    // How long a statement's start shown in the outcome list may be.
    static constexpr int StartLength = 120;
    static QString StartOf(const QString &statement);

private:
    void runOne(TMySQLDataset &q, std::size_t i, bool last);

    std::string m_utf8; // the text given as a QString
    StatementList m_statements;
    std::vector<StatementOutcome> m_outcomes;
};
