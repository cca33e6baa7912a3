#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

struct AppContext;
class BlobView;
class QAction;
class CommandContext;
class ColumnWidths;
class DataSetModel;
class FieldBinding;
class QMenu;
class RecordSearch;
class TDataSource;
class TField;
class TFieldDataLink;
class TFFilter;
class TMySQLDataset;
namespace Ui {
class TFDaten;
}

// The data window: the rows of the general record set Q_2 in an editable,
// lazily filled grid, with navigator, row limit, filter, record search, the
// detail editors (memo, picture, one-line text) and the clipboard popup. The
// content command and every command that shows a result use it (see
// DataWindow.h); it is made once and shown modally each time.
//
// Attach binds it to the main window's record set and services once. Showing
// it runs FormShow before and FormHide after the modal loop (the prompt seam
// shows it), so tests see the same sequence as users.
class TFDaten : public QDialog
{
    Q_OBJECT

public:
    explicit TFDaten(AppContext &ctx, QWidget *parent = nullptr);
    ~TFDaten() override;

    void Attach(CommandContext &main, RecordSearch *search, TFFilter *filter);

    // The window-wide flags and the look the showing command chooses.
    void SetDetailPanel(bool on);
    // An editable grid with the insert, append and delete buttons, or a
    // read-only grid without them.
    void SetEditable(bool editable);
    // The row limit panel and the filter button (the content command only).
    void SetLimitAndFilter(bool visible);
    void SetLimitValue(int value);

    // Shows the window modally: FormShow, the modal loop, FormHide.
    int ShowModal();

    Ui::TFDaten &Form() { return *ui; }
    // The export of the shown rows: the item whose command B_Exportieren runs.
    QAction *ExportItem() const { return m_exportItem; }
    DataSetModel &Model() { return *m_model; }
    ColumnWidths &Widths() { return *m_widths; }
    bool FilterActive() const { return m_filterActive; }
    // The column whose detail editor shows (-1 none).
    int DetailColumn() const { return m_detailColumn; }

    // --- the handlers of its controls and events
    void FormShow();
    void FormHide();
    void ColumnChanged(int column);
    void SE_LimitChange(int value);
    void B_AktualisierenClick();
    void B_EinfuegenClick();
    void B_AnhaengenClick();
    void B_LoeschenClick();
    void B_FilterClick();
    void B_SuchenClick();
    void B_SearchNextClick();
    void B_LoadTextClick();
    void BitBtn1Click();
    void B_LoadBlobClick();
    void B_SaveBlobClick();
    void BitBtn4Click();
    void BitBtn2Click();
    void CopyRowAsCsv();
    void CopyFieldValue();
    // A click on a column title: sort by it on the server, ascending, then
    // descending on the next click of the same title.
    void SortByColumn(int column);

protected:
    void reject() override;

private:
    TMySQLDataset &q2() const;
    void postPending();
    void unbindDetail();
    // Memo cells read "(MEMO)" only where the detail panel shows their value.
    void updateMemoMarkers();
    void updateCounters();
    TField *selectedField() const;
    void putInEditMode();
    // The file dialogs of the detail editors: a file that does not exist
    // gives text 9109; a write that fails is reported and changes nothing.
    // filter: the id of the dialog filter's text; suffix: added to a name without one.
    std::optional<QByteArray> readChosenFile(int filter, const QString &suffix);
    void writeChosenFile(int filter, const QString &suffix, const QByteArray &bytes);
    // Runs the query again and goes back to the row it was on.
    void refreshKeepingRow(qint64 recNo);

    std::unique_ptr<Ui::TFDaten> ui;
    AppContext &m_ctx;
    CommandContext *m_main = nullptr;
    RecordSearch *m_search = nullptr;
    QPointer<TFFilter> m_filter;
    std::unique_ptr<TDataSource> m_source;
    DataSetModel *m_model = nullptr;
    ColumnWidths *m_widths = nullptr; // owned by the grid
    class CounterLink;
    std::unique_ptr<CounterLink> m_counters;
    std::unique_ptr<TFieldDataLink> m_blobLink;
    QPointer<FieldBinding> m_memoBinding;
    QPointer<FieldBinding> m_textBinding;
    QMenu *m_popup = nullptr;
    QAction *m_exportItem = nullptr;
    bool m_detailPanel = false;
    bool m_filterActive = false;
    bool m_open = false;        // while ShowModal shows the window
    bool m_shownBefore = false; // opened at least once: reopens where it was
    int m_detailColumn = -1;
    int m_searchColumn = 0;
    QString m_searchColumnName, m_searchText;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};
