#pragma once

#include "shell/MainFeature.h"

#include <QStringList>
#include <functional>
#include <optional>

class CommandContext;
class MainFrame;

// Runs the query builder on the current database of main and returns its
// SELECT as lines; nothing when no database is current, the builder was
// cancelled or could not connect. The SQL window's builder buttons use it.
std::optional<QStringList> RunQueryBuilder(CommandContext &main);

// The query builder command of the main window (M_QueryBuilder and its
// link): the builder's statement runs at once in Q_2 and its result opens in
// the data window, editable. A statement that fails is reported (text 9114
// and the server's message) and handed to the failed-statement handler, so
// the SQL window can offer it for correction.
class QueryBuilderCommands : public MainFeature
{
public:
    explicit QueryBuilderCommands(MainFrame &main);

    void M_QueryBuilderClick();

    // Receives the lines of a statement that failed (the SQL window sets it).
    void SetFailedStatementHandler(std::function<void(const QStringList &lines)> handler)
    {
        m_failed = std::move(handler);
    }

private:
    MainFrame &m_main;
    std::function<void(const QStringList &)> m_failed;
};
