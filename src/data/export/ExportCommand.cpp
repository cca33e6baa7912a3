/*
 * Exports the rows of the record set Q_2 in a format picked in an export wizard. The constructor
 * binds Run to the data window's export item, so nothing is bound if that window is not registered
 * yet. Run expands the last statement of the record set's SQL and stores the chosen format in the
 * settings. It asks for a target file only when the format has an extension, then runs the export
 * with a progress text on the working window.
 */
#include "data/export/ExportCommand.h"

#include "access/StatementSplitter.h"
#include "access/TMySQLDataset.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "data/TFDaten.h"
#include "data/export/ExportRun.h"
#include "data/export/ExportWizard.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QDir>
#include <QLabel>

namespace {

// The last chosen format is stored under this section and key. FirstRunFormat is preselected while
// nothing is stored.
const QString Section = QStringLiteral("EXPORT");
const QString FormatKey = QStringLiteral("FORMAT");
const QString FirstRunFormat = QStringLiteral("paradox");

// Shows the rows written so far on the working window and puts its text
// back at the end.
class ProgressText
{
public:
    // Without a working window or its label, every method does nothing. Because it is a scope
    // object, the destructor puts the old text back even when the export throws.
    explicit ProgressText(TFArbeite *window)
        : m_label(window ? window->findChild<QLabel *>(QStringLiteral("Label2")) : nullptr)
    {
        if (m_label)
            m_before = m_label->text();
    }
    ~ProgressText()
    {
        if (m_label)
            m_label->setText(m_before);
    }
    void show(const QString &text)
    {
        if (m_label)
            m_label->setText(text);
    }

private:
    QLabel *m_label;
    QString m_before;
};

} // namespace

ExportCommand::ExportCommand(MainFrame &main) : m_main(main)
{
    if (auto *daten = main.Windows().Find<TFDaten>())
        main.SetCommand(daten->ExportItem(), [this] { Run(); });
}

QString ExportCommand::ShownStatement(TMySQLDataset &q)
{
    // Only the last statement is expanded. SQL with no statements gives an empty string, which Run
    // treats as nothing to export.
    const QStringList statements = SplitStatementsOf(q.SQL().join(QLatin1Char('\n')));
    if (statements.isEmpty())
        return {};
    return q.ExpandSQL(statements.last(), true);
}

void ExportCommand::Run()
{
    TMySQLDataset &q = m_main.Q_2();
    const QString sql = ShownStatement(q);
    if (!q.Active() || sql.trimmed().isEmpty())
        return;
    AppContext &ctx = m_main.Context();
    const auto text = [&ctx](int id) { return ctx.GetText(id); };
    ExportWizard wizard(text, ctx.paths.DataFile(QStringLiteral("exportspecs")),
                        m_main.Windows().Find<TFDaten>());
    wizard.SelectFormat(ctx.settings.ReadString(Section, FormatKey, FirstRunFormat));
    if (prompts().showModal(&wizard) != QDialog::Accepted)
        return;
    const formats::WriterInfo *format = formats::FindWriter(wizard.FormatId());
    if (!format)
        return;
    // The format is stored only after the wizard was accepted and its id names a known writer.
    ctx.CheckSettingsWrite(ctx.settings.WriteString(Section, FormatKey, format->id));

    QString path;
    // A format without an extension gets no file dialog. The path stays empty, and the final
    // message names the format's title instead.
    if (!format->extension.isEmpty()) {
        const QString name = QStringLiteral("export.") + format->extension;
        path = prompts().saveFileName(wizard.windowTitle(), name,
                                      QStringLiteral("%1 (*.%2)").arg(format->title, format->extension));
        if (path.isEmpty())
            return;
    }
    formats::Settings settings = wizard.Settings();
    // The table name falls back to the main frame's current table when the query has none.
    settings.tableName = q.TableName().isEmpty() ? m_main.CurrentTable() : q.TableName();
    settings.databaseName = q.DatabaseName();

    qint64 rows = 0;
    try {
        WorkingWindowScope scope(m_main.Working());
        // Declared after the scope, so it is destroyed first and restores the label before the
        // working window's scope ends.
        ProgressText progress(m_main.Working());
        rows =
            ExportQuery(m_main.MainServer(), q.DatabaseName(), sql, *format, path, settings, [&](qint64 n) {
                // The callback gets the count of rows written so far, which is put into text 9227.
                progress.show(LayerTexts::Format(text(9227), {QString::number(n)}));
            });
    } catch (const formats::FormatError &e) {
        // A format error ends the run without the success message. Other exceptions pass on to the
        // caller.
        prompts().showError(e.message());
        return;
    }
    prompts().showInfo(
        LayerTexts::Format(text(9226), {QString::number(rows),
                                        path.isEmpty() ? format->title : QDir::toNativeSeparators(path)}));
}
