/*
 * Drives the import: M_ImportClick opens the current table with LIMIT 0 to learn its fields. It
 * shows the wizard, then runImport builds an ImportPlan from the wizard's mapping and runs it on
 * the main server. Q_2 stays leased from before the wizard until the import returns, because
 * runImport reads its field infos again. Row errors collect in m_errors between
 * Imp_wizBeforeImport and Imp_wizAfterImport. The last of these offers them in the log window and
 * clears them.
 */
#include "data/import/ImportCommands.h"

#include "access/TMySQLDataset.h"
#include "core/AppContext.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "data/export/ExportRun.h"
#include "data/import/ImportRun.h"
#include "data/import/ImportTexts.h"
#include "data/import/ImportWizard.h"
#include "data/import/TFLog.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStandardPaths>

namespace {

// The working window's texts during the import, put back afterwards.
class ProgressTexts
{
public:
    // Finds the working window's labels by object name. If either label is missing, the
    // constructor, Show and the destructor do nothing.
    explicit ProgressTexts(TFArbeite *window)
    {
        if (!window)
            return;
        m_title = window->findChild<QLabel *>(QStringLiteral("Label1"));
        m_count = window->findChild<QLabel *>(QStringLiteral("Label2"));
        if (m_title && m_count) {
            m_oldTitle = m_title->text();
            m_oldCount = m_count->text();
            m_title->setText(ImportText(ImportTextId::Importing));
            Show(0);
        }
    }
    ~ProgressTexts()
    {
        if (m_title && m_count) {
            m_title->setText(m_oldTitle);
            m_count->setText(m_oldCount);
        }
    }
    ProgressTexts(const ProgressTexts &) = delete;
    ProgressTexts &operator=(const ProgressTexts &) = delete;
    void Show(qint64 rows)
    {
        if (!m_count)
            return;
        m_count->setText(ImportText(ImportTextId::RowsImported, {QString::number(rows)}));
        // Paints the count; user input waits for the import to end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel *m_title = nullptr, *m_count = nullptr;
    QString m_oldTitle, m_oldCount;
};

} // namespace

ImportCommands::ImportCommands(MainFrame &main) : m_main(main)
{
    m_specFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The presets default to the user's config folder until SetPresetFolder changes it.
    main.SetCommand(QStringLiteral("M_Import"), [this] { M_ImportClick(); });
}

void ImportCommands::M_ImportClick()
{
    const QString database = m_main.CurrentDatabase(), table = m_main.CurrentTable();
    // Without a current database and table the command does nothing.
    if (database.isEmpty() || table.isEmpty())
        return;
    // Q_2 stays borrowed until the import ends: runImport reads its fields.
    RecordSetLease lease = m_main.Lease();
    TMySQLDataset &q = *lease;
    // The dataset is closed before its SQL changes. The empty SetSQL clears the old statement so
    // the new one replaces it.
    q.Close();
    q.SetMacrosEnabled(true);
    q.SetSQL(QStringList());
    q.SetDatabaseName(database);
    q.SetSQL(QStringLiteral("select [$FIELDS] from [$TABLENAME] [JOIN] [WHERE] [GROUPBY] [ORDER] [LIMIT]"));
    // The fields, their defaults and value lists are all the import needs of
    // the table: no row is fetched.
    q.MacroByName(QStringLiteral("LIMIT")).SetValue(QStringLiteral("LIMIT 0"));
    q.SetTableName(table);
    q.Open();

    std::vector<TFieldInfo> infos;
    for (int i = 0; i < q.FieldInfoCount(); ++i)
        infos.push_back(q.FieldInfo(i));
    const std::vector<formats::Column> columns = FormatColumns(infos);
    std::vector<ImportWizard::Field> fields;
    // Field i of the wizard is column i of the table; runImport relies on this order when it reads
    // the mapping.
    for (size_t i = 0; i < columns.size(); ++i)
        fields.push_back({columns[i].name, columns[i].kind, infos[i].isBit()});

    // The wizard follows the language setting of this run.
    ImportWizard wizard(m_main.Context(), table, std::move(fields), m_specFolder, m_main.DialogParent());
    if (prompts().showModal(&wizard) != QDialog::Accepted)
        return;
    // Called while the lease is still held, so Q_2 still describes this table.
    runImport(wizard);
}

void ImportCommands::runImport(ImportWizard &wizard)
{
    const formats::ReaderInfo *format = wizard.Format();
    // No format chosen: nothing is imported and nothing is shown.
    if (!format)
        return;
    std::unique_ptr<formats::TableReader> reader = format->make();
    try {
        reader->open(wizard.FileName(), wizard.Settings());
    } catch (const formats::FormatError &e) {
        prompts().showError(e.message());
        return;
    }

    TMySQLDataset &q = m_main.Q_2();
    ImportPlan plan;
    plan.database = m_main.CurrentDatabase();
    plan.table = m_main.CurrentTable();
    const std::vector<int> mapping = wizard.Mapping();
    std::vector<TFieldInfo> infos;
    for (int i = 0; i < q.FieldInfoCount(); ++i)
        infos.push_back(q.FieldInfo(i));
    const std::vector<formats::Column> columns = FormatColumns(infos);
    // mapping[i] is the source column for table column i, and -1 skips that column. Example: {2,
    // -1, 0} fills column 0 from source 2 and column 2 from source 0.
    for (size_t i = 0; i < mapping.size() && i < columns.size(); ++i) {
        if (mapping[i] < 0)
            continue;
        plan.targetColumns << columns[i].name;
        plan.sourceColumns.push_back(mapping[i]);
        plan.kinds.push_back(columns[i].kind);
        plan.bits.push_back(infos[i].isBit());
    }
    // Text conversion is turned off when the reader already delivers typed values.
    plan.convertFormats = wizard.ConvertFormats() && !format->typedValues;
    plan.formats = wizard.Settings();
    plan.binaryForm = wizard.Settings().binaryForm;
    plan.typedValues = format->typedValues;
    // With no column mapped, nothing is imported and no message is shown.
    if (plan.targetColumns.isEmpty())
        return;

    Imp_wizBeforeImport();
    ImportResult result;
    {
        WorkingWindowScope working(m_main.Working());
        // Declared after the working window's scope, so it is destroyed first and the label texts
        // are restored while the window is still in use.
        ProgressTexts progress(m_main.Working());
        ImportRun run(m_main.MainServer(), plan);
        run.SetMaxStatementBytes(m_maxBytes);
        run.OnRowError = [this](const QString &message) { Imp_wizRowError(message); };
        qint64 imported = 0;
        // Remembers the last count so the cancel check can be given it.
        run.OnProgress = [&progress, &imported](qint64 rows) {
            imported = rows;
            progress.Show(rows);
        };
        // With no check set, the import is never cancelled from here.
        run.CancelRequested = [this, &imported] { return m_cancelCheck && m_cancelCheck(imported); };
        run.Log = [this](const QString &sql, const QString &rows) { m_main.LogStatement(sql, rows); };
        result = run.Run(*reader);
    }
    // Shown after the block, once the working window's scope has ended.
    if (result.cancelled)
        prompts().showInfo(ImportText(ImportTextId::Cancelled, {QString::number(result.imported)}));
    else if (!result.stopReason.isEmpty())
        prompts().showError(
            ImportText(ImportTextId::Stopped, {result.stopReason, QString::number(result.imported)}));
    Imp_wizAfterImport();
}

void ImportCommands::Imp_wizBeforeImport()
{
    m_errors.clear();
}

void ImportCommands::Imp_wizRowError(const QString &message)
{
    m_errors << message;
}

void ImportCommands::Imp_wizAfterImport()
{
    // The list is cleared whatever the answer, and also when no log window is registered.
    if (!m_errors.isEmpty() && prompts().askYesNo(m_main.GetText(9134))) {
        if (TFLog *log = m_main.Windows().Find<TFLog>()) {
            log->SetLines(m_errors);
            prompts().showModal(log);
        }
    }
    m_errors.clear();
}
