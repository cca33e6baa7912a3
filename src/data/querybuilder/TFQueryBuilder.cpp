/*
 * Builds the query builder dialog and keeps its QueryModel, canvas, grid and SQL preview in step.
 * The constructor wires widget signals to methods that edit m_model and then call modelChanged
 * (grid reset, links redrawn, preview) or previewChanged alone. Execute must come first: it sets
 * m_main, hands the main connection's settings to the engine, connects, and rebuilds the model
 * against the tables and columns the database has now, then shows the dialog modally. The preview
 * is composed with the main connection's quoting, while RunQuery composes with the engine's own
 * connection and opens its result query, shown read-only in the result tab. Files go through
 * QueryModelFile, and a loaded model keeps the builder's current database.
 */
#include "data/querybuilder/TFQueryBuilder.h"

#include "core/AppContext.h"
#include "core/Prompts.h"
#include "data/querybuilder/QueryCanvas.h"
#include "data/querybuilder/QueryGrid.h"
#include "data/querybuilder/QueryModelFile.h"
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "shell/CommandContext.h"
#include "shell/Guarded.h"
#include "shell/TFArbeite.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Texts of the builder (language file numbers); lists are "|"-separated.
enum Text {
    Caption = 9180,
    NoColumns = 9181,
    Buttons = 9182,       // new, open, save, run query, OK, cancel
    GridHeaders = 9183,   // the grid's column headers
    SortTexts = 9184,     // none, ascending, descending
    LinkMenu = 9185,      // inner, left, right join, remove link
    Labels = 9186,        // SQL tab, result tab, DISTINCT, tables
    FileFilter = 9187,    // the open and save dialogs' filter
    NotAModelFile = 9188, // file
    MissingTables = 9189, // database, tables
    CriteriaHint = 9190,
    ErrorPrefix = 9114,
};

// Splits a "|"-separated text and pads it with empty strings up to count, so callers may index 0
// to count-1 even when the language text has fewer parts; surplus parts are kept. Example: "a|b"
// with count 4 gives "a", "b", "", "".
QStringList parts(const QString &text, int count)
{
    QStringList out = text.split(QLatin1Char('|'));
    while (out.size() < count)
        out << QString();
    return out;
}

} // namespace

TFQueryBuilder::TFQueryBuilder(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFQueryBuilder"));
    resize(900, 680);
    setSizeGripEnabled(true);

    auto *top = new QHBoxLayout;
    m_new = new QPushButton(this);
    m_new->setObjectName(QStringLiteral("B_Neu"));
    m_open = new QPushButton(this);
    m_open->setObjectName(QStringLiteral("B_Oeffnen"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("B_Speichern"));
    m_distinct = new QCheckBox(this);
    m_distinct->setObjectName(QStringLiteral("CB_Distinct"));
    m_run = new QPushButton(this);
    m_run->setObjectName(QStringLiteral("B_Ausfuehren"));
    for (QWidget *w : {static_cast<QWidget *>(m_new), static_cast<QWidget *>(m_open),
                       static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_distinct)})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(m_run);

    m_tables = new TableList(this);
    m_tables->setObjectName(QStringLiteral("LB_Tabellen"));
    auto *tablesLabel = new QLabel(this);
    tablesLabel->setObjectName(QStringLiteral("L_Tabellen"));
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tablesLabel);
    leftLayout->addWidget(m_tables);
    m_canvas = new QueryCanvas(this);
    m_canvas->setObjectName(QStringLiteral("QB_Canvas"));
    auto *upper = new QSplitter(Qt::Horizontal, this);
    upper->addWidget(left);
    upper->addWidget(m_canvas);
    upper->setStretchFactor(1, 1);
    upper->setSizes({160, 740});

    // modelChanged resets this grid model whenever the tables, links or columns of m_model change.
    m_grid = new QueryGridModel(m_model, this);
    m_gridView = new QTableView(this);
    m_gridView->setObjectName(QStringLiteral("QB_Grid"));
    m_gridView->setModel(m_grid);
    m_gridView->setItemDelegate(new QueryGridDelegate(m_gridView));
    // Any click or key on a grid cell starts editing it.
    m_gridView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Rows are one font line plus 8 pixels, e.g. a 16-pixel font gives 24-pixel rows.
    m_gridView->verticalHeader()->setDefaultSectionSize(m_gridView->fontMetrics().height() + 8);

    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("M_SQLText"));
    m_sql->setReadOnly(true);
    m_sql->setFont(QFont(QStringLiteral("Monospace")));
    m_resultView = new QTableView(this);
    m_resultView->setObjectName(QStringLiteral("QB_Result"));
    // The data source reads the engine's result query; m_engine is a member, so it already exists
    // when the constructor body runs.
    m_resultSource = std::make_unique<TDataSource>(&m_engine.ResultQuery());
    m_resultModel = new DataSetModel(this);
    m_resultModel->SetReadOnly(true);
    m_resultModel->SetDataSource(m_resultSource.get());
    m_resultView->setModel(m_resultModel);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("QB_Tabs"));
    // Tab 0 is the SQL text and tab 1 the result; Execute and RunQuery switch between them by
    // these indexes, and ApplyTexts sets their captions.
    m_tabs->addTab(m_sql, QString());
    m_tabs->addTab(m_resultView, QString());

    auto *lower = new QSplitter(Qt::Vertical, this);
    lower->addWidget(upper);
    lower->addWidget(m_gridView);
    lower->addWidget(m_tabs);
    lower->setSizes({330, 170, 130});

    auto *buttons = new QDialogButtonBox(this);
    // English captions until ApplyTexts sets the language's own; they stay when the language text
    // leaves those parts empty.
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("B_OK"));
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("B_Abbrechen"));
    // Goes to the overridden accept, which keeps the window open while no column is shown.
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, guarded([this] { reject(); }));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lower, 1);
    layout->addWidget(buttons);

    connect(m_tables, &QListWidget::itemDoubleClicked, this,
            guarded([this](QListWidgetItem *item) { AddTable(item->text()); }));
    connect(m_canvas, &QueryCanvas::tableDropped, this,
            guarded([this](const QString &t, const QPointF &p) { AddTable(t, p); }));
    connect(m_canvas, &QueryCanvas::columnToggled, this,
            guarded([this](const QString &t, const QString &c, bool on) { SetColumnChecked(t, c, on); }));
    connect(m_canvas, &QueryCanvas::linkRequested, this, guarded([this](const QueryLink &l) { AddLink(l); }));
    connect(m_canvas, &QueryCanvas::linkKindChosen, this,
            guarded([this](int i, JoinKind k) { SetLinkKind(i, k); }));
    connect(m_canvas, &QueryCanvas::linkRemoveChosen, this, guarded([this](int i) { RemoveLink(i); }));
    connect(m_canvas, &QueryCanvas::tableRemoveRequested, this,
            guarded([this](const QString &t) { RemoveTable(t); }));
    // Only the stored position changes; the grid and the SQL preview are not refreshed.
    connect(m_canvas, &QueryCanvas::tableMoved, this, [this](const QString &t, const QPointF &p) {
        for (QueryTable &table : m_model.tables)
            if (table.name == t)
                table.position = p;
    });
    // Grid edits refresh only the SQL text; the grid rows are not reset.
    connect(m_grid, &QueryGridModel::changed, this, [this] { previewChanged(); });
    // Writes the model directly; NewQuery and listTables set the box, which also brings the model
    // and the preview here when the state changes.
    connect(m_distinct, &QCheckBox::toggled, this, [this](bool on) {
        m_model.distinct = on;
        previewChanged();
    });
    connect(m_new, &QPushButton::clicked, this, guarded([this] { NewQuery(); }));
    connect(m_open, &QPushButton::clicked, this, guarded([this] { B_OeffnenClick(); }));
    connect(m_save, &QPushButton::clicked, this, guarded([this] { B_SpeichernClick(); }));
    connect(m_run, &QPushButton::clicked, this, guarded([this] { RunQuery(); }));
    // Execute calls ApplyTexts again, so each run shows the texts current at that time.
    ApplyTexts();
}

TFQueryBuilder::~TFQueryBuilder()
{
    // Members are destroyed before QDialog deletes its children, so the result model would outlive
    // m_resultSource and the engine; detaching it here keeps it from pointing at a destroyed
    // source.
    m_resultModel->SetDataSource(nullptr);
}

void TFQueryBuilder::ApplyTexts()
{
    const auto text = [this](int id) { return m_ctx.GetText(id); };
    setWindowTitle(text(Caption));
    // Six button captions: new, open, save, run, OK, cancel; an empty part leaves new, open, save
    // or run without a caption.
    const QStringList b = parts(text(Buttons), 6);
    m_new->setText(b[0]);
    m_open->setText(b[1]);
    m_save->setText(b[2]);
    m_run->setText(b[3]);
    m_ok->setText(b[4].isEmpty() ? QStringLiteral("OK") : b[4]);
    m_cancel->setText(b[5].isEmpty() ? QStringLiteral("Cancel") : b[5]);
    // Unlike parts(), SkipEmptyParts drops empty entries and pads nothing, so the header list may
    // be shorter than the grid's columns.
    m_grid->SetTexts(text(GridHeaders).split(QLatin1Char('|'), Qt::SkipEmptyParts),
                     parts(text(SortTexts), 3));
    m_canvas->SetLinkMenuTexts(parts(text(LinkMenu), 4));
    const QStringList l = parts(text(Labels), 4);
    m_tabs->setTabText(0, l[0]);
    m_tabs->setTabText(1, l[1]);
    m_distinct->setText(l[2]);
    // The label is not kept as a member but found by the object name the constructor gives it;
    // changing either name makes findChild return null.
    findChild<QLabel *>(QStringLiteral("L_Tabellen"))->setText(l[3]);
    m_gridView->setToolTip(text(CriteriaHint));
}

// The two lambdas hold server by reference, so the SqlSpelling must not outlive that server; every
// caller uses it within a single ComposeSelect call.
SqlSpelling TFQueryBuilder::spelling(TMySQLServer &server) const
{
    return {[&server](const QString &n) { return server.QuoteIdentifier(n); },
            [&server](const QString &v) { return server.EscapeString(v); }};
}

std::optional<QStringList> TFQueryBuilder::Execute(CommandContext &main)
{
    m_main = &main;
    ApplyTexts();
    const QString database = main.CurrentDatabase();
    // The engine disconnects only when a connection setting or the database differs from what it
    // had.
    m_engine.TakeSettings(main.MainServer(), database);
    // Each statement the result query sends is logged on the main context; reassigned on every
    // run, so it refers to the current main.
    m_engine.ResultQuery().OnExecSQL = [&main](TMySQLDatasetBase *, QString &sql, bool &) {
        main.LogStatement(sql, QString());
    };
    try {
        WorkingWindowScope working(main.Working());
        // On failure the error is shown and the dialog is never opened.
        m_engine.SelectDatabase();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    // The model of the last use is kept only for the same database; otherwise it is cleared and
    // bound to the new one, which NewQuery would keep.
    if (m_model.database != database) {
        NewQuery();
        m_model.database = database;
    }
    listTables();
    m_tabs->setCurrentIndex(0);
    // Only accept() turns this into Accepted, so any other way of closing counts as cancelled.
    setResult(QDialog::Rejected);
    const int result = prompts().showModal(this);
    // The engine's connection is closed between runs; the next SelectDatabase opens it again.
    m_engine.CloseResultQuery();
    m_engine.Server().Close();
    if (result != QDialog::Accepted)
        return std::nullopt;
    // A window closed with OK has checked this already; this covers any other way.
    if (!checkColumns())
        return std::nullopt;
    // Quoted and escaped on the main connection, which the statement is for.
    return SqlLines();
}

void TFQueryBuilder::listTables()
{
    QStringList names;
    // On an error GenerateTables leaves names empty, so every table of the kept model is then
    // reported missing.
    m_engine.GenerateTables(names);
    m_tables->clear();
    m_tables->addItems(names);
    // Boxes show the columns as they are now.
    const QueryModel kept = m_model;
    m_canvas->Clear();
    m_model.tables.clear();
    m_model.links.clear();
    m_model.columns.clear();
    QStringList missing;
    for (const QueryTable &t : kept.tables) {
        // AddTable fetches the table's column list as the database has it now.
        if (names.contains(t.name))
            AddTable(t.name, t.position);
        else
            missing << t.name;
    }
    for (const QueryColumn &c : kept.columns) {
        const TableBox *box = m_canvas->Box(c.table);
        // A column is kept only when its table came back and still has it; a column renamed in the
        // database is dropped without a message.
        if (box && box->Columns().contains(c.column)) {
            m_model.columns.push_back(c);
            m_canvas->Box(c.table)->SetChecked(c.column, true);
        }
    }
    for (const QueryLink &l : kept.links) {
        const TableBox *a = m_canvas->Box(l.leftTable), *b = m_canvas->Box(l.rightTable);
        // A link survives only when both tables are placed and both of its columns still exist.
        if (a && b && a->Columns().contains(l.leftColumn) && b->Columns().contains(l.rightColumn))
            m_model.links.push_back(l);
    }
    m_model.distinct = kept.distinct;
    m_distinct->setChecked(kept.distinct);
    // One full refresh after the rebuild; the AddTable calls above refreshed only the preview.
    modelChanged();
    if (!missing.isEmpty())
        prompts().showInfo(LayerTexts::Format(m_ctx.GetText(MissingTables),
                                              {m_model.database, missing.join(QStringLiteral(", "))}));
}

bool TFQueryBuilder::AddTable(const QString &table, std::optional<QPointF> position)
{
    // An empty name or a table already placed is refused, so each table has one box.
    if (table.isEmpty() || m_model.HasTable(table))
        return false;
    QStringList columns;
    m_engine.GenerateFieldList(table, columns);
    // GenerateFieldList leaves the list unchanged on an error or without a database; the box then
    // offers only "*". On success the list already starts with "*".
    if (columns.isEmpty())
        columns << QStringLiteral("*");
    const QPointF at = position ? *position : m_canvas->FreePosition();
    m_canvas->AddBox(table, columns, at);
    m_model.tables.push_back({table, at});
    // Only the preview: a new table has no grid rows or links yet.
    previewChanged();
    return true;
}

void TFQueryBuilder::RemoveTable(const QString &table)
{
    m_canvas->RemoveBox(table);
    m_model.RemoveTable(table);
    modelChanged();
}

void TFQueryBuilder::SetColumnChecked(const QString &table, const QString &column, bool checked)
{
    TableBox *box = m_canvas->Box(table);
    // Names the canvas does not show are ignored.
    if (!box || !box->Columns().contains(column))
        return;
    // The box is touched only when its state differs, so a call coming from the box's own toggle
    // leaves it as it is.
    if (box->IsChecked(column) != checked)
        box->SetChecked(column, checked);
    // ColumnRow is negative when the column has no grid row; ticking twice adds one row, and
    // unticking removes that row only.
    const int row = m_model.ColumnRow(table, column);
    if (checked && row < 0) {
        QueryColumn c;
        c.table = table;
        c.column = column;
        m_model.columns.push_back(c);
    } else if (!checked && row >= 0) {
        m_model.columns.erase(m_model.columns.begin() + row);
    }
    modelChanged();
}

void TFQueryBuilder::AddLink(const QueryLink &link)
{
    // A table linked to itself, or a table not placed, gives no link.
    if (link.leftTable == link.rightTable || !m_model.HasTable(link.leftTable) ||
        !m_model.HasTable(link.rightTable))
        return;
    for (const QueryLink &l : m_model.links) {
        const bool same = l.leftTable == link.leftTable && l.leftColumn == link.leftColumn &&
                          l.rightTable == link.rightTable && l.rightColumn == link.rightColumn;
        // A link from B.y to A.x is the same as one from A.x to B.y. The join kind is not
        // compared, so a repeated link with another kind is refused too.
        const bool turned = l.leftTable == link.rightTable && l.leftColumn == link.rightColumn &&
                            l.rightTable == link.leftTable && l.rightColumn == link.leftColumn;
        if (same || turned)
            return;
    }
    m_model.links.push_back(link);
    modelChanged();
}

void TFQueryBuilder::SetLinkKind(int index, JoinKind kind)
{
    // Indexes come from the canvas link menu; one outside the list is ignored.
    if (index < 0 || size_t(index) >= m_model.links.size())
        return;
    m_model.links[size_t(index)].kind = kind;
    modelChanged();
}

void TFQueryBuilder::RemoveLink(int index)
{
    if (index < 0 || size_t(index) >= m_model.links.size())
        return;
    m_model.links.erase(m_model.links.begin() + index);
    modelChanged();
}

void TFQueryBuilder::NewQuery()
{
    // The database survives the clear, so the next query stays on it.
    const QString database = m_model.database;
    m_canvas->Clear();
    m_model.Clear();
    m_model.database = database;
    // The toggled handler follows only when the box was ticked, clearing the model's DISTINCT flag
    // and refreshing the preview.
    m_distinct->setChecked(false);
    m_engine.CloseResultQuery();
    modelChanged();
}

void TFQueryBuilder::modelChanged()
{
    m_grid->Reset();
    m_canvas->ShowLinks(m_model.links);
    previewChanged();
}

void TFQueryBuilder::previewChanged()
{
    QString text;
    // Before Execute, or while the main connection is down, the preview stays empty.
    if (m_main && m_main->MainServer().Connected()) {
        try {
            text = SqlLines().join(QLatin1Char('\n'));
        } catch (const std::exception &e) {
            // A composition error appears as the SQL text instead of a message box.
            text = QString::fromUtf8(e.what());
        }
    }
    m_sql->setPlainText(text);
}

QStringList TFQueryBuilder::SqlLines() const
{
    // Empty before the first Execute.
    if (!m_main)
        return {};
    return ComposeSelect(m_model, spelling(m_main->MainServer()));
}

bool TFQueryBuilder::checkColumns()
{
    if (m_model.AnyShown())
        return true;
    // A warning with only an OK button; the caller then stops.
    prompts().message(QString(), m_ctx.GetText(NoColumns), Prompts::Icon::Warning, {Prompts::Button::Ok});
    return false;
}

void TFQueryBuilder::accept()
{
    if (checkColumns())
        QDialog::accept();
}

void TFQueryBuilder::showError(const QString &message)
{
    const QString prefix = m_ctx.GetText(ErrorPrefix);
    // Shown as "<prefix> / <message>".
    prompts().showError(prefix + QStringLiteral(" / ") + message);
}

void TFQueryBuilder::RunQuery()
{
    if (!checkColumns())
        return;
    try {
        // Without a main context the scope gets null.
        WorkingWindowScope working(m_main ? m_main->Working() : nullptr);
        // The previous result is closed before the connection is selected again and the statement
        // is replaced.
        m_engine.CloseResultQuery();
        m_engine.SelectDatabase();
        // Quoted and escaped on the engine's connection, which runs it.
        m_engine.SetQuerySQL(ComposeSelect(m_model, spelling(m_engine.Server())).join(QLatin1Char('\n')));
        m_engine.OpenResultQuery();
    } catch (const EAbort &) {
        // An abort ends the run without a message.
        return;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    m_resultView->resizeColumnsToContents();
    // The result tab is shown only after the query opened.
    m_tabs->setCurrentIndex(1);
}

bool TFQueryBuilder::SaveModel(const QString &fileName)
{
    QString reason;
    if (QueryModelFile::Save(fileName, m_model, reason))
        return true;
    prompts().showError(m_ctx.SaveFailedText(fileName, reason));
    return false;
}

bool TFQueryBuilder::OpenModel(const QString &fileName)
{
    QueryModel loaded;
    QString reason;
    if (!QueryModelFile::Load(fileName, loaded, reason)) {
        // An empty reason means the file is not a query model file; otherwise it could not be read
        // and the reason is named.
        prompts().showError(reason.isEmpty()
                                ? LayerTexts::Format(m_ctx.GetText(NotAModelFile), {fileName})
                                : LayerTexts::Text(LayerTexts::Id::FileNotRead, {fileName, reason}));
        return false;
    }
    // The file's tables are placed in the database the builder works on.
    loaded.database = m_model.database;
    // The loaded model replaces the current one; listTables then drops what the database lacks and
    // names the missing tables.
    m_model = loaded;
    listTables();
    return true;
}

void TFQueryBuilder::B_OeffnenClick()
{
    const QString file = prompts().openFileName(windowTitle(), m_lastFile, m_ctx.GetText(FileFilter));
    // m_lastFile changes only after a successful load and is where the next file dialog starts.
    if (!file.isEmpty() && OpenModel(file))
        m_lastFile = file;
}

void TFQueryBuilder::B_SpeichernClick()
{
    QString file = prompts().saveFileName(windowTitle(), m_lastFile, m_ctx.GetText(FileFilter));
    if (file.isEmpty())
        return;
    // ".qbf" is added only when there is no suffix: "query" becomes "query.qbf", "query.txt"
    // stays.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".qbf");
    if (SaveModel(file))
        m_lastFile = file;
}
