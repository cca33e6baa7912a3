/*
 * A modal dialog listing the server's processes from a record set lent for one session.
 * BeginSession attaches the rows through a read-only DataSetModel, arranges the columns and starts
 * the optional auto-refresh timer; EndSession stops it and detaches the rows. Kill buttons, the
 * full-text box and timer ticks call the owner's OnKill and OnRefresh hooks. The owner then passes
 * this program's connection ids, which the delegate shows in bold. Around each model reset, the
 * user's column widths are saved and the layout is applied again.
 */
#include "admin/TFProzesse.h"

#include "shell/Guarded.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "helpinfo/WindowPlacement.h"
#include "ui_TFProzesse.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// The columns the grid shows, in this order, with their widths (Info takes
// the rest); others the server adds (MariaDB's Progress, for one) are hidden.
struct Column
{
    const char *name;
    int width;
};
// An entry missing from the server's result is skipped; a width of 0 leaves the section at its
// current size.
const Column kColumns[] = {{"Id", 50},      {"User", 90}, {"Host", 140},  {"db", 90},
                           {"Command", 70}, {"Time", 50}, {"State", 110}, {"Info", 0}};

// Matches field names case-insensitively, so "ID" finds "Id"; returns -1 when the model has no
// such field.
int columnOf(const QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, DataSetModel::FieldNameRole)
                .toString()
                .compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

// Alternate row colours of the held markup settings; this program's own
// connections in bold, with a tooltip saying so.
class TFProzesse::RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(TFProzesse &window) : QStyledItemDelegate(window.ui->DB_Daten), m_window(window) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & (QStyle::State_Selected | QStyle::State_HasFocus);
        if (!selected && m_window.m_markup.use)
            option->backgroundBrush =
                Colors::ToQColor(index.row() % 2 == 1 ? m_window.m_markup.color2 : m_window.m_markup.color1);
        if (m_window.IsOwnConnectionRow(index.row()))
            option->font.setBold(true);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // Only own-connection rows get text 9334; other cells fall back to the default tooltip
        // handling.
        if (event->type() == QEvent::ToolTip && index.isValid() && m_window.IsOwnConnectionRow(index.row())) {
            QToolTip::showText(event->globalPos(), m_window.m_ctx.GetText(9334), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    TFProzesse &m_window;
};

TFProzesse::TFProzesse(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), ui(std::make_unique<Ui::TFProzesse>()),
      m_source(std::make_unique<TDataSource>()), m_model(std::make_unique<DataSetModel>())
{
    ui->setupUi(this);
    m_model->SetReadOnly(true);
    m_model->SetDataSource(m_source.get());
    ui->DB_Daten->setModel(m_model.get());
    m_model->AttachSelectionModel(ui->DB_Daten->selectionModel());
    ui->DB_Daten->setItemDelegate(new RowDelegate(*this));
    // Widths are saved before the model resets and the layout is applied after it, so a refresh
    // keeps both the column order and the user's widths.
    connect(m_model.get(), &QAbstractItemModel::modelAboutToBeReset, this,
            guarded([this] { keepColumnWidths(); }));
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, guarded([this] { applyColumns(); }));

    m_timer.setInterval(AutoRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, guarded([this] { AutoRefreshTick(); }));
    connect(ui->CB_AutoRefresh, &QCheckBox::toggled, this, guarded([this] { updateTimer(); }));
    // Switching between full and short text refreshes only during a session; outside one, the
    // choice is read at the next opening.
    connect(ui->CB_FullText, &QCheckBox::toggled, this, guarded([this] {
                if (m_inSession && OnRefresh)
                    OnRefresh();
            }));
    connect(ui->B_Loeschen, &QPushButton::clicked, this, guarded([this] {
                if (OnKill)
                    OnKill(AdminStatements::Kill::Connection);
            }));
    connect(ui->B_KillQuery, &QPushButton::clicked, this, guarded([this] {
                if (OnKill)
                    OnKill(AdminStatements::Kill::Query);
            }));
    connect(ui->B_OK, &QPushButton::clicked, this, &QDialog::accept);
    CenterOnScreen(this);
}

TFProzesse::~TFProzesse()
{
    // The view outlives the model (it is the window's child).
    m_model->AttachSelectionModel(nullptr);
    ui->DB_Daten->setModel(nullptr);
}

void TFProzesse::BeginSession(TDataSet &rows)
{
    // The rows are attached and laid out before m_inSession is set, so no tick reaches OnRefresh
    // before the grid has its data.
    m_source->SetDataSet(&rows);
    applyColumns();
    m_inSession = true;
    updateTimer();
}

void TFProzesse::EndSession()
{
    m_inSession = false;
    // The timer stops before the rows are detached, so no tick runs against a record set that is
    // about to close.
    updateTimer();
    m_source->SetDataSet(nullptr);
    m_own.clear();
}

void TFProzesse::SetOwnConnections(const QSet<QString> &ids)
{
    m_own = ids;
    ui->DB_Daten->viewport()->update();
}

QString TFProzesse::idOfRow(int row) const
{
    const int column = columnOf(m_model.get(), QStringLiteral("Id"));
    if (column < 0 || row < 0 || row >= m_model->rowCount())
        return QString();
    return m_model->index(row, column).data(DataSetModel::RawTextRole).toString();
}

bool TFProzesse::IsOwnConnectionRow(int row) const
{
    const QString id = idOfRow(row);
    return !id.isEmpty() && m_own.contains(id);
}

void TFProzesse::SetKillQueryAvailable(bool available)
{
    ui->B_KillQuery->setEnabled(available);
}

bool TFProzesse::FullText() const
{
    return ui->CB_FullText->isChecked();
}

void TFProzesse::StopAutoRefresh()
{
    ui->CB_AutoRefresh->setChecked(false); // stops the timer through toggled
    updateTimer();
}

void TFProzesse::AutoRefreshTick()
{
    if (m_inSession && OnRefresh)
        OnRefresh();
}

void TFProzesse::updateTimer()
{
    const bool run = m_inSession && ui->CB_AutoRefresh->isChecked();
    // A running timer is left alone, so a repeated call does not restart its interval.
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

void TFProzesse::applyColumns()
{
    QTableView *view = ui->DB_Daten;
    QHeaderView *header = view->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        view->setColumnHidden(c, true);
    int visual = 0;
    for (const Column &column : kColumns) {
        const int c = columnOf(m_model.get(), QLatin1String(column.name));
        if (c < 0)
            continue;
        view->setColumnHidden(c, false);
        // Moving each found column to the next visual slot orders them as in kColumns whatever
        // order the server returns; a missing column takes no slot.
        header->moveSection(header->visualIndex(c), visual++);
        // A width saved by keepColumnWidths wins over the default. Info, with default 0, is never
        // resized here.
        const int width = m_widths.value(QLatin1String(column.name), column.width);
        if (width > 0)
            header->resizeSection(c, width);
    }
}

// A refresh resets the grid's columns; the widths the user gave them stay.
void TFProzesse::keepColumnWidths()
{
    const QHeaderView *header = ui->DB_Daten->horizontalHeader();
    for (const Column &column : kColumns) {
        const int c = columnOf(m_model.get(), QLatin1String(column.name));
        // Only visible columns with a nonzero default width are saved, so Info's width is never
        // recorded.
        if (c >= 0 && !ui->DB_Daten->isColumnHidden(c) && column.width > 0)
            m_widths.insert(QLatin1String(column.name), header->sectionSize(c));
    }
}
