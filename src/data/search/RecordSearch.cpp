/*
 * Searches the main frame's Q_2 record set for a column value. The field-search and progress
 * windows come from the main frame's registered windows when there, else from ones created here on
 * first use and kept. ShowFeldSuche asks for column and text; SucheFeld finds the first row whose
 * value starts with the text, fetching more rows as it goes. SearchNext runs passes from the
 * current record for an exact match, showing progress, and after reaching the end asks whether to
 * start again at the first record.
 */
#include "data/search/RecordSearch.h"

#include "access/TMySQLDataset.h"
#include "core/Prompts.h"
#include "data/search/TFFeldSuche.h"
#include "data/search/TFSearch.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

#include <QCoreApplication>

RecordSearch::RecordSearch(MainFrame &main) : m_main(main) {}

RecordSearch::~RecordSearch() = default;

TFFeldSuche &RecordSearch::FeldSuche()
{
    if (TFFeldSuche *window = m_main.Windows().Find<TFFeldSuche>())
        return *window;
    // Created once and kept for the life of this object.
    if (!m_ownFeldSuche)
        m_ownFeldSuche = std::make_unique<TFFeldSuche>(m_main.Context());
    return *m_ownFeldSuche;
}

TFSearch &RecordSearch::SearchWindow()
{
    if (TFSearch *window = m_main.Windows().Find<TFSearch>())
        return *window;
    if (!m_ownSearch)
        m_ownSearch = std::make_unique<TFSearch>(m_main.Context());
    return *m_ownSearch;
}

bool RecordSearch::ShowFeldSuche(int rememberedIndex, Request &request)
{
    TFFeldSuche &dialog = FeldSuche();
    dialog.Prepare(m_main.Q_1(), rememberedIndex);
    if (prompts().showModal(&dialog) != QDialog::Accepted)
        return false;
    request.column = dialog.Column();
    request.text = dialog.SearchText();
    request.columnIndex = dialog.ColumnIndex();
    return true;
}

bool RecordSearch::SucheFeld(const QString &column, const QString &text)
{
    TDataSet &q2 = m_main.Q_2();
    q2.CheckBrowseMode();
    const TField *field = q2.FieldByName(column);
    // Empty text finds nothing, though the column was already looked up.
    if (text.isEmpty())
        return false;
    for (qint64 row = 0;; ++row) {
        // Past the loaded rows, 256 more are fetched; false when none remain.
        if (row >= q2.RowCount() && (!q2.HasMoreRows() || q2.FetchMore(256) == 0))
            return false;
        if (field->AsStringAt(row).startsWith(text, Qt::CaseInsensitive)) {
            q2.GotoRow(row);
            return true;
        }
    }
}

// Returns -1 when stopped or when Q_2 or the column is gone, 1 on a match, 0 on reaching the end
// or a match at Eof.
int RecordSearch::searchPass(TDataSet &q2, const QString &column, const QString &text)
{
    TFSearch &progress = SearchWindow();
    const qint64 start = q2.RecNo();
    progress.SetStopRequested(false);
    progress.SetRange(q2.RecordCount());
    // Modal while the search runs: the events processed below let the user
    // reach "Abbrechen" and nothing else.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    struct Hide
    {
        TFSearch &w;
        ~Hide() { w.hide(); }
    } const hide{progress};

    for (qint64 p = start; p >= 0 && p < q2.RecordCount(); ++p) {
        progress.SetPosition(p);
        QCoreApplication::processEvents();
        if (progress.StopRequested())
            return -1;
        // Whatever ran meanwhile may have closed or reopened Q_2: the field
        // is looked up again after every wait, never kept across one.
        const TField *field = q2.Active() ? q2.FindField(column) : nullptr;
        if (!field || p >= q2.RecordCount())
            return -1;
        q2.SetRecNo(p);
        if (OnRowCompared)
            OnRowCompared(p);
        field = q2.Active() ? q2.FindField(column) : nullptr;
        if (!field)
            return -1;
        if (field->AsString() == text)
            return q2.Eof() ? 0 : 1;
    }
    return 0;
}

void RecordSearch::SearchNext(const QString &column, const QString &text)
{
    TDataSet &q2 = m_main.Q_2();
    for (;;) {
        const qint64 start = q2.RecNo();
        const int result = searchPass(q2, column, text);
        if (result != 0)
            return;
        // Back to the record before the pass's start (not below 0) before asking.
        q2.SetRecNo(qMax<qint64>(0, start - 1));
        if (!prompts().askYesNo(m_main.GetText(9128)))
            return;
        // After a yes the next pass starts at the first record.
        q2.SetRecNo(0);
    }
}
