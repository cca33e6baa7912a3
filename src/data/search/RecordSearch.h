#pragma once

#include "shell/MainFeature.h"

#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TFFeldSuche;
class MainFrame;
class TFSearch;

// The record search of the data window, on Q_2 (the rows the data window
// shows): the search dialog TFFeldSuche, the first search and the continued
// search with its progress window TFSearch.
class RecordSearch : public MainFeature
{
public:
    explicit RecordSearch(MainFrame &main);
    ~RecordSearch() override;

    struct Request
    {
        QString column;
        QString text;
        int columnIndex = -1; // position in the list, for the next time
    };
    // Shows the search dialog modally with the columns of the current table
    // (Q_1) and the entry at rememberedIndex selected. False when cancelled.
    bool ShowFeldSuche(int rememberedIndex, Request &request);

    // First search: from the first row, the first row whose value in the
    // column begins with text, without regard to case, becomes current.
    // Without a match the current row does not change. True when found.
    bool SucheFeld(const QString &column, const QString &text);
    // Continued search, after the data window moved one row on: from the
    // current row on, the first row whose value equals text exactly becomes
    // current. Without a match, the row before the start (the previous
    // match) becomes current again and the user is asked (text 9128)
    // whether to search again from the first row.
    void SearchNext(const QString &column, const QString &text);

    TFFeldSuche &FeldSuche();
    TFSearch &SearchWindow();
    // For tests: called for every row compared (after it became current).
    std::function<void(qint64 row)> OnRowCompared;

private:
    // One pass from the current row to the end: 1 found, 0 not found, -1 stopped.
    int searchPass(TDataSet &q2, const QString &column, const QString &text);

    MainFrame &m_main;
    std::unique_ptr<TFFeldSuche> m_ownFeldSuche; // only while the registry has none
    std::unique_ptr<TFSearch> m_ownSearch;
};
