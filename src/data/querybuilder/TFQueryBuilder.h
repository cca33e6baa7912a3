#pragma once

#include "data/querybuilder/QueryModel.h"
#include "data/querybuilder/TOQBEngineMYSQL.h"

#include <QDialog>
#include <memory>
#include <optional>

struct AppContext;
class CommandContext;
class DataSetModel;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QueryCanvas;
class QueryGridModel;
class TDataSource;
class TableList;

// The visual query builder: the tables of the current database in a list,
// a canvas on which placed tables show their columns with check boxes and
// links are drawn from column to column, the grid of the chosen columns
// (alias, sort, grouping, criteria, "or" lines), the SQL being composed and
// the result of a trial run on the builder's own connection (the engine).
//
// One window for the run of the program; Execute shows it modally (through
// the prompt seam) and returns the composed SELECT. The model of the last use
// stays for the next one on the same database. Names in the SQL are quoted
// with QuoteIdentifier of the connection the statement goes to, values of
// plain criteria escaped on it.
class TFQueryBuilder : public QDialog
{
    Q_OBJECT

public:
    explicit TFQueryBuilder(AppContext &ctx, QWidget *parent = nullptr);
    ~TFQueryBuilder() override;

    // Runs the builder on the current database of main: the engine takes the
    // main connection's settings, the tables are listed, the dialog shows.
    // Returns the SELECT as lines, or nothing when it was cancelled or the
    // engine could not connect (the error was shown).
    std::optional<QStringList> Execute(CommandContext &main);

    // --- what the controls do, for the controls and for tests
    // Places a table (once) at the given or a free position with its columns.
    bool AddTable(const QString &table, std::optional<QPointF> position = {});
    void RemoveTable(const QString &table);
    // Ticks or unticks a column of a placed table, as its check box does.
    void SetColumnChecked(const QString &table, const QString &column, bool checked);
    // Links two columns (a link given twice is kept once).
    void AddLink(const QueryLink &link);
    void SetLinkKind(int index, JoinKind kind);
    void RemoveLink(int index);
    void NewQuery();
    bool SaveModel(const QString &fileName);
    bool OpenModel(const QString &fileName);
    // Runs the composed statement on the engine and shows its rows.
    void RunQuery();
    // The SELECT for the main connection (empty when nothing is shown).
    QStringList SqlLines() const;

    const QueryModel &Model() const { return m_model; }
    QueryCanvas &Canvas() const { return *m_canvas; }
    QueryGridModel &Grid() const { return *m_grid; }
    TOQBEngineMYSQL &Engine() { return m_engine; }
    DataSetModel &ResultModel() const { return *m_resultModel; }

    void accept() override;
    // Captions, titles and hints in the interface language.
    void ApplyTexts();

private:
    void listTables();
    void modelChanged(); // grid rows, links and preview from the model
    void previewChanged();
    bool checkColumns();
    void showError(const QString &message);
    SqlSpelling spelling(TMySQLServer &server) const;
    void B_OeffnenClick();
    void B_SpeichernClick();

    AppContext &m_ctx;
    CommandContext *m_main = nullptr;
    QueryModel m_model;
    TOQBEngineMYSQL m_engine;
    TableList *m_tables;
    QueryCanvas *m_canvas;
    QueryGridModel *m_grid;
    QTableView *m_gridView;
    QPlainTextEdit *m_sql;
    QTableView *m_resultView;
    QTabWidget *m_tabs;
    QCheckBox *m_distinct;
    QPushButton *m_new, *m_open, *m_save, *m_run, *m_ok, *m_cancel;
    std::unique_ptr<TDataSource> m_resultSource;
    DataSetModel *m_resultModel;
    QString m_lastFile;
};
