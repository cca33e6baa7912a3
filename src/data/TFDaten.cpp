#include "data/TFDaten.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/Prompts.h"
#include "core/TextDecoding.h"
#include "data/BlobView.h"
#include "data/ColumnWidths.h"
#include "data/DataGridDelegate.h"
#include "data/DataGridHeaders.h"
#include "data/RowText.h"
#include "data/TFFilter.h"
#include "data/search/RecordSearch.h"
#include "dataset/DataSetModel.h"
#include "dataset/DatabaseError.h"
#include "dataset/FieldBindings.h"
#include "dataset/TDataSource.h"
#include "dataset/TField.h"
#include "shell/CommandContext.h"
#include "shell/CommandRegistry.h"
#include "shell/Guarded.h"
#include "ui_TFDaten.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>

#include <optional>

namespace {

// Texts of the file dialogs' filters.
constexpr int kTextFilter = 9702, kBlobFilter = 9703;

QString withDefaultSuffix(const QString &path, const QString &suffix)
{
    return path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()
               ? path
               : path + QLatin1Char('.') + suffix;
}

// Enter in the row-limit box applies the limit and goes no further: the
// window's default button (Close) would end the window.
class EnterAppliesOnly : public QObject
{
public:
    explicit EnterAppliesOnly(QAbstractSpinBox *box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_box->interpretText(); // a changed value applies the limit
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractSpinBox *m_box;
};

} // namespace

// Keeps the record counters up to date: after open, scroll, refresh, fetch.
class TFDaten::CounterLink : public TDataLink
{
public:
    explicit CounterLink(TFDaten &window) : m_window(window) {}

protected:
    void DataEvent(TDataEvent event, const TDataEventInfo &info) override
    {
        TDataLink::DataEvent(event, info);
        if (event == deDataSetChange || event == deDataSetScroll || event == deRowsInserted ||
            event == deRowsRemoved || event == deUpdateState)
            changed();
    }
    void ActiveChanged() override { changed(); }

private:
    // Only while the window is open: a text set while it is closed would
    // have it lay itself out anew when it opens (FormShow sets them then).
    void changed()
    {
        if (m_window.m_open)
            m_window.updateCounters();
    }

    TFDaten &m_window;
};

TFDaten::TFDaten(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDaten>()), m_ctx(ctx),
      m_source(std::make_unique<TDataSource>()), m_counters(std::make_unique<CounterLink>(*this)),
      m_blobLink(std::make_unique<TFieldDataLink>())
{
    ui->setupUi(this);
    m_model = new DataSetModel(this);
    m_model->SetDataSource(m_source.get());
    // As the grid's own headers are set up: clickable, the current cell's
    // row and column highlighted.
    QHeaderView *const headers[] = {new ColumnTitleHeader(ui->DB_Daten), new RowNumberHeader(ui->DB_Daten)};
    for (QHeaderView *header : headers) {
        header->setSectionsClickable(true);
        header->setHighlightSections(true);
    }
    ui->DB_Daten->setHorizontalHeader(headers[0]);
    ui->DB_Daten->setVerticalHeader(headers[1]);
    // A row is one line high: a long value is cut off with an ellipsis at
    // the end of the line instead of wrapping into lines nobody sees.
    ui->DB_Daten->setWordWrap(false);
    ui->DB_Daten->setModel(m_model);
    ui->P_Daten->setMinimumHeight(170); // a picture or a few lines of text, not a sliver
    m_model->AttachSelectionModel(ui->DB_Daten->selectionModel());
    m_widths = new ColumnWidths(ui->DB_Daten);
    // A query run again (limit, filter, refresh) may bring other widths.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_open)
            m_widths->Fit();
    });
    ui->DB_Daten->verticalHeader()->setDefaultSectionSize(ui->DB_Daten->fontMetrics().height() + 6);
    m_counters->SetDataSource(m_source.get());
    m_blobLink->SetDataSource(m_source.get());
    m_blobLink->OnDataChange = [this] {
        const TField *field = m_blobLink->Field();
        if (field && !field->IsNull())
            ui->DB_Blob->SetBytes(field->AsBytes(), false);
        else
            ui->DB_Blob->Clear();
    };

    m_popup = new QMenu(this);
    QAction *copyRow = m_popup->addAction(QStringLiteral("Datensatz als CSV in Zwischenablage kopieren"));
    copyRow->setObjectName(QStringLiteral("M_CopyRowCsv"));
    copyRow->setProperty("tag", 634);
    QAction *copyField = m_popup->addAction(QStringLiteral("Feldwert in Zwischenablage kopieren"));
    copyField->setObjectName(QStringLiteral("M_CopyFieldValue"));
    copyField->setProperty("tag", 635);
    connect(copyRow, &QAction::triggered, this, guarded([this] { CopyRowAsCsv(); }));
    connect(copyField, &QAction::triggered, this, guarded([this] { CopyFieldValue(); }));
    connect(ui->DB_Daten, &QWidget::customContextMenuRequested, this,
            guarded([this](const QPoint &at) { m_popup->popup(ui->DB_Daten->viewport()->mapToGlobal(at)); }));

    connect(ui->DB_Daten->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guarded([this](const QModelIndex &current, const QModelIndex &previous) {
                if (current.isValid() && current.column() != previous.column())
                    ColumnChanged(current.column());
            }));
    connect(ui->DB_Daten->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this](int column) { SortByColumn(column); }));
    connect(ui->SE_Limit, &QSpinBox::valueChanged, this,
            guarded([this](int value) { SE_LimitChange(value); }));
    auto *enter = new EnterAppliesOnly(ui->SE_Limit);
    ui->SE_Limit->installEventFilter(enter);
    if (QLineEdit *edit = ui->SE_Limit->findChild<QLineEdit *>())
        edit->installEventFilter(enter);

    const std::pair<QAbstractButton *, void (TFDaten::*)()> buttons[] = {
        {ui->B_Aktualisieren, &TFDaten::B_AktualisierenClick},
        {ui->B_Einfuegen, &TFDaten::B_EinfuegenClick},
        {ui->B_Anhaengen, &TFDaten::B_AnhaengenClick},
        {ui->B_Loeschen, &TFDaten::B_LoeschenClick},
        {ui->B_Filter, &TFDaten::B_FilterClick},
        {ui->B_Suchen, &TFDaten::B_SuchenClick},
        {ui->B_SearchNext, &TFDaten::B_SearchNextClick},
        {ui->B_LoadText, &TFDaten::B_LoadTextClick},
        {ui->BitBtn1, &TFDaten::BitBtn1Click},
        {ui->B_LoadBlob, &TFDaten::B_LoadBlobClick},
        {ui->B_SaveBlob, &TFDaten::B_SaveBlobClick},
        {ui->BitBtn4, &TFDaten::BitBtn4Click},
        {ui->BitBtn2, &TFDaten::BitBtn2Click},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, guarded([this, h = handler] { (this->*h)(); }));
    const std::pair<QAbstractButton *, void (TDataSet::*)()> moves[] = {
        {ui->NavFirst, &TDataSet::First},
        {ui->NavPrior, &TDataSet::Prior},
        {ui->NavNext, &TDataSet::Next},
        {ui->NavLast, &TDataSet::Last},
    };
    for (const auto &[button, move] : moves)
        connect(button, &QAbstractButton::clicked, this, guarded([this, m = move] {
                    if (q2().Active()) {
                        postPending();
                        (q2().*m)();
                    }
                }));
    // Ctrl+Del deletes the current row from the grid, after the same question.
    auto *deleteRow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), ui->DB_Daten);
    deleteRow->setContext(Qt::WidgetShortcut);
    connect(deleteRow, &QShortcut::activated, this, guarded([this] {
                if (!m_model->ReadOnly() && q2().Active() && !q2().IsEmpty())
                    B_LoeschenClick();
            }));
    m_exportItem = new QAction(this);
    m_exportItem->setObjectName(QStringLiteral("Exp_Wiz"));
    ui->B_SearchNext->hide();
    ui->P_Daten->hide();
}

TFDaten::~TFDaten()
{
    unbindDetail();
    m_blobLink->SetDataSource(nullptr);
    m_counters->SetDataSource(nullptr);
    m_model->SetDataSource(nullptr);
}

void TFDaten::Attach(CommandContext &main, RecordSearch *search, TFFilter *filter)
{
    m_main = &main;
    m_search = search;
    m_filter = filter;
    m_source->SetDataSet(&main.Q_2());
    // The button runs the export item's command and stays disabled while
    // the item has none.
    main.Commands().Alias(ui->B_Exportieren, m_exportItem);
    ui->DB_Daten->setItemDelegate(new DataGridDelegate([&main] { return main.Markup(); }, ui->DB_Daten));
    connect(ui->BitBtn3, &QAbstractButton::clicked, this,
            guarded([this] { m_main->ShowHilfe(QStringLiteral("daten")); }));
}

TMySQLDataset &TFDaten::q2() const
{
    return m_main->Q_2();
}

void TFDaten::SetDetailPanel(bool on)
{
    m_detailPanel = on;
    updateMemoMarkers();
}

void TFDaten::updateMemoMarkers()
{
    m_model->SetMemoMarkers(m_detailPanel && !m_model->ReadOnly());
}

void TFDaten::SetEditable(bool editable)
{
    m_model->SetReadOnly(!editable);
    updateMemoMarkers();
    m_source->SetAutoEdit(editable);
    ui->B_Einfuegen->setVisible(editable);
    ui->B_Anhaengen->setVisible(editable);
    ui->B_Loeschen->setVisible(editable);
    ui->DB_Memo->setReadOnly(!editable);
    ui->DB_Text->setReadOnly(!editable);
    for (QWidget *w : {ui->B_LoadText, ui->B_LoadBlob, ui->BitBtn4})
        w->setEnabled(editable);
}

void TFDaten::SetLimitAndFilter(bool visible)
{
    ui->P_Limit->setVisible(visible);
    ui->B_Filter->setVisible(visible);
}

void TFDaten::SetLimitValue(int value)
{
    // The spin box lays its text out anew even for the value it has.
    if (ui->SE_Limit->value() == value)
        return;
    const QSignalBlocker block(ui->SE_Limit); // the command sets it while Q_2 is closed
    ui->SE_Limit->setValue(value);
}

int TFDaten::ShowModal()
{
    FormShow();
    // It opens again where it was last, moved or not: a dialog that was
    // never placed is centred over its parent on every show.
    if (m_shownBefore)
        move(pos());
    m_shownBefore = true;
    m_open = true;
    const auto closed = qScopeGuard([this] { m_open = false; });
    const int result = prompts().showModal(this);
    FormHide();
    return result;
}

void TFDaten::FormShow()
{
    m_filterActive = false;
    ui->B_Filter->setText(m_main->GetText(9130));
    ui->B_SearchNext->hide();
    m_sortColumn = -1;
    ui->DB_Daten->horizontalHeader()->setSortIndicatorShown(false);
    updateCounters();
    m_searchColumn = 0;
    // The widths the user set are kept per table; other results by caption.
    const TMySQLDataset &q = q2();
    m_widths->SetKey(q.TableName().isEmpty()
                         ? QStringLiteral("caption:") + windowTitle()
                         : QStringLiteral("table:") + q.DatabaseName() + QLatin1Char('.') + q.TableName());
    m_widths->Fit();
    const QModelIndex current = ui->DB_Daten->currentIndex();
    ColumnChanged(current.isValid() ? current.column() : 0);
}

void TFDaten::FormHide()
{
    m_detailPanel = false;
    updateMemoMarkers();
    m_filterActive = false;
    unbindDetail();
    // Whatever was typed is stored; a failing post leaves the row in edit
    // state for the command to decide (it closes the record set).
    if (m_main)
        Guarded::Run([this] { postPending(); });
}

void TFDaten::postPending()
{
    TMySQLDataset &q = q2();
    if (q.Active() && (q.State() == dsEdit || q.State() == dsInsert))
        q.Post();
}

void TFDaten::unbindDetail()
{
    delete m_memoBinding;
    delete m_textBinding;
    m_blobLink->SetFieldName(QString());
    ui->DB_Blob->Clear();
    m_detailColumn = -1;
}

void TFDaten::ColumnChanged(int column)
{
    ui->P_Daten->setVisible(m_detailPanel);
    // Another column stores the row being edited, as another row does. A new
    // record nothing was given to yet stays open: the grid moves its current
    // cell onto the record as it is appended, and posting it then would write
    // a row the user has not typed (or be refused for a field without a
    // default) before the first value is in.
    const TMySQLDataset &q = q2();
    if (!(q.State() == dsInsert && !q.Modified()))
        postPending();
    TField *field = m_model->FieldOfColumn(column);
    // By the column's kind: a long text gets the text editor, binary data
    // the picture view, anything else the line.
    const bool memo = field && field->DataType() == ftMemo, blob = field && field->DataType() == ftBlob;
    // Opening reports the column twice (the grid's first current cell, then
    // the window itself): an editor bound to the field already stays bound.
    if (field && column == m_detailColumn) {
        const QString name = field->FieldName();
        if (memo   ? m_memoBinding && m_memoBinding->FieldName() == name
            : blob ? m_blobLink->FieldName() == name
                   : m_textBinding && m_textBinding->FieldName() == name)
            return;
    }
    unbindDetail();
    // Each panel is shown or hidden once: hiding all and showing one again
    // would have the window lay itself out anew at every column change.
    ui->P_Memo->setVisible(memo);
    ui->P_Blob->setVisible(blob);
    ui->P_Text->setVisible(field && !memo && !blob);
    if (!field)
        return;
    m_detailColumn = column;
    if (memo)
        m_memoBinding = new FieldBinding(ui->DB_Memo, FieldBinding::Kind::Text, "plainText", "textChanged()",
                                         nullptr, m_source.get(), field->FieldName());
    else if (blob)
        m_blobLink->SetFieldName(field->FieldName());
    else
        m_textBinding = BindLineEdit(ui->DB_Text, m_source.get(), field->FieldName());
}

void TFDaten::updateCounters()
{
    if (!m_main)
        return;
    const TMySQLDataset &q = q2();
    if (!q.Active()) {
        ui->L_RecNo->setText(QStringLiteral("0"));
        ui->L_CurrentRec->setText(QStringLiteral("0"));
        return;
    }
    const QString count = QString::number(q.RecordCount());
    ui->L_RecNo->setText(q.RowsPending() ? m_main->GetText(9350).replace(QLatin1String("%s"), count) : count);
    ui->L_CurrentRec->setText(QString::number(q.RecNo() + 1));
}

void TFDaten::refreshKeepingRow(qint64 recNo)
{
    TMySQLDataset &q = q2();
    q.Refresh();
    if (recNo > 0 && !q.IsEmpty()) {
        q.FetchUpTo(recNo);
        q.SetRecNo(std::min(recNo, q.RowCount() - 1));
    }
}

void TFDaten::SE_LimitChange(int value)
{
    TMySQLDataset &q = q2();
    if (!q.Active())
        return;
    const qint64 recNo = q.RecNo();
    postPending();
    if (value >= 1)
        q.MacroByName(QStringLiteral("LIMIT")).SetValue(QStringLiteral("LIMIT 0, ") + QString::number(value));
    else
        q.MacroByName(QStringLiteral("LIMIT")).Clear();
    refreshKeepingRow(recNo);
}

void TFDaten::B_AktualisierenClick()
{
    updateCounters();
    postPending();
    q2().Refresh();
}

void TFDaten::B_EinfuegenClick()
{
    q2().Insert();
}

void TFDaten::B_AnhaengenClick()
{
    q2().Append();
}

void TFDaten::B_LoeschenClick()
{
    if (prompts().askYesNo(m_main->GetText(9077)))
        q2().Delete();
}

void TFDaten::B_FilterClick()
{
    TMySQLDataset &q = q2();
    TMySQLMacro &where = q.MacroByName(QStringLiteral("WHERE"));
    if (m_filterActive) {
        ui->B_Filter->setText(m_main->GetText(9130));
        m_filterActive = false;
        where.Clear();
        postPending();
        q.Refresh();
        return;
    }
    if (!m_filter || prompts().showModal(m_filter) != QDialog::Accepted)
        return;
    postPending();
    where.SetValue(m_filter->FilterText());
    try {
        q.Refresh();
    } catch (const EStatementCancelled &) {
        where.Clear();
        if (!q.Active())
            q.Open();
        throw;
    } catch (const EDatabaseError &) {
        where.Clear();
        if (q.Active())
            q.Close();
        q.Open();
        ui->B_Filter->setText(m_main->GetText(9130));
        prompts().message(QString(), m_main->GetText(9132), Prompts::Icon::Warning, {Prompts::Button::Ok});
        QApplication::restoreOverrideCursor();
        return;
    }
    ui->B_Filter->setText(m_main->GetText(9131));
    m_filterActive = true;
}

void TFDaten::B_SuchenClick()
{
    if (!m_search)
        return;
    RecordSearch::Request request;
    if (!m_search->ShowFeldSuche(m_searchColumn, request))
        return;
    if (request.text.isEmpty()) {
        prompts().showInfo(m_main->GetText(9083));
        return;
    }
    ui->B_SearchNext->show();
    m_searchColumn = request.columnIndex;
    m_searchColumnName = request.column;
    m_searchText = request.text;
    postPending();
    m_search->SucheFeld(request.column, request.text);
}

void TFDaten::B_SearchNextClick()
{
    if (!m_search || !q2().Active())
        return;
    postPending();
    q2().Next();
    m_search->SearchNext(m_searchColumnName, m_searchText);
}

TField *TFDaten::selectedField() const
{
    return m_model->FieldOfColumn(m_detailColumn >= 0 ? m_detailColumn
                                                      : ui->DB_Daten->currentIndex().column());
}

void TFDaten::putInEditMode()
{
    TMySQLDataset &q = q2();
    if (q.State() != dsEdit && q.State() != dsInsert)
        q.Edit();
}

std::optional<QByteArray> TFDaten::readChosenFile(int filter, const QString &suffix)
{
    const QString path =
        withDefaultSuffix(prompts().openFileName(QString(), QString(), m_main->GetText(filter)), suffix);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.exists()) {
        prompts().showError(m_main->GetText(9109));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

void TFDaten::writeChosenFile(int filter, const QString &suffix, const QByteArray &bytes)
{
    const QString path =
        withDefaultSuffix(prompts().saveFileName(QString(), QString(), m_main->GetText(filter)), suffix);
    QString error;
    if (!path.isEmpty() && !AtomicFile::Write(path, bytes, AtomicFile::NewFileMode::Default, &error))
        prompts().showError(m_ctx.SaveFailedText(path, error));
}

void TFDaten::B_LoadTextClick()
{
    if (const std::optional<QByteArray> bytes = readChosenFile(kTextFilter, QStringLiteral("txt"))) {
        const QString text = TextDecoding::utf8OrWindows1252(*bytes);
        putInEditMode();
        ui->DB_Memo->setPlainText(text); // the binding takes it as input and stores it on post
    }
}

void TFDaten::BitBtn1Click()
{
    writeChosenFile(kTextFilter, QStringLiteral("txt"), ui->DB_Memo->toPlainText().toUtf8());
}

void TFDaten::B_LoadBlobClick()
{
    TField *field = m_blobLink->Field();
    if (!field)
        return;
    // Any file: a blob column holds whatever bytes it is given.
    if (const std::optional<QByteArray> bytes = readChosenFile(kBlobFilter, QString())) {
        putInEditMode();
        field->SetAsBytes(*bytes); // stored as they are, never re-encoded
    }
}

void TFDaten::B_SaveBlobClick()
{
    if (ui->DB_Blob->IsNull())
        return;
    // A name typed without an extension gets the picture's own (none for
    // bytes that are no picture).
    const QByteArray bytes = ui->DB_Blob->Bytes();
    QBuffer buffer;
    buffer.setData(bytes);
    const QString suffix = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    writeChosenFile(kBlobFilter, suffix, bytes);
}

void TFDaten::BitBtn4Click()
{
    TField *field = selectedField();
    if (!field || !prompts().askYesNo(m_main->GetText(9129)))
        return;
    putInEditMode();
    field->Clear();
}

void TFDaten::BitBtn2Click()
{
    postPending(); // a failing post keeps the window open with the row in edit state
    accept();
}

void TFDaten::reject()
{
    Guarded::Run([this] {
        postPending();
        QDialog::reject();
    });
}

void TFDaten::CopyRowAsCsv()
{
    if (q2().Active() && !q2().IsEmpty())
        QGuiApplication::clipboard()->setText(RowAsCsv(q2()));
}

void TFDaten::CopyFieldValue()
{
    TField *field = m_model->FieldOfColumn(ui->DB_Daten->currentIndex().column());
    if (field && q2().Active() && !q2().IsEmpty())
        QGuiApplication::clipboard()->setText(FieldClipboardText(*field));
}

void TFDaten::SortByColumn(int column)
{
    TMySQLDataset &q = q2();
    TField *field = m_model->FieldOfColumn(column);
    if (!field || !q.Active() || !q.Macros().FindMacro(QStringLiteral("ORDER")))
        return;
    postPending();
    m_sortDescending = column == m_sortColumn && !m_sortDescending;
    m_sortColumn = column;

    // The current row, by its key (or all its values), to find it again.
    QStringList keys = q.PrimaryKeyNames();
    if (keys.isEmpty())
        keys = q.UniqueKeyNames();
    std::vector<std::pair<TField *, std::optional<QString>>> current;
    if (!q.IsEmpty())
        for (int i = 0; i < q.FieldCount(); ++i) {
            TField *f = q.Fields(i);
            if ((keys.isEmpty() && !f->IsBlob()) || keys.contains(f->FieldName()))
                current.emplace_back(f, f->IsNull() ? std::nullopt : std::optional(f->AsString()));
        }

    q.MacroByName(QStringLiteral("ORDER"))
        .SetValue(QStringLiteral("ORDER BY ") + m_main->MainServer().QuoteIdentifier(field->FieldName()) +
                  (m_sortDescending ? QStringLiteral(" DESC") : QString()));
    q.Refresh();
    ui->DB_Daten->horizontalHeader()->setSortIndicatorShown(true);
    ui->DB_Daten->horizontalHeader()->setSortIndicator(column, m_sortDescending ? Qt::DescendingOrder
                                                                                : Qt::AscendingOrder);
    if (current.empty())
        return;
    // Only the rows read so far are searched: an incremental result is not
    // read to its end for this.
    for (qint64 row = 0; row < q.RowCount(); ++row) {
        bool same = true;
        for (const auto &[f, value] : current)
            if ((f->IsNullAt(row) ? std::nullopt : std::optional(f->AsStringAt(row))) != value) {
                same = false;
                break;
            }
        if (same) {
            q.GotoRow(row);
            return;
        }
    }
}
