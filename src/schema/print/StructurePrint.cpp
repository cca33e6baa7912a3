/*
 * Prints the current table's structure through a modal print preview. The constructor registers
 * the print command with the main frame. On a click the command checks for a table and an open
 * structure dataset, then stores the title on the hidden form. It then copies the dataset's rows
 * into a StructureReport and shows the preview. The preview's paint requests and its added PDF
 * action both paint that same report. The title must be set before report() runs, because report()
 * reads it back from the form.
 */
#include "schema/print/StructurePrint.h"

#include "access/TMySQLDataset.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "dataset/TField.h"
#include "schema/print/StructureReport.h"
#include "schema/print/TFDruckStrukt.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

StructurePrint::StructurePrint(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_DruckStrukt"), [this] { M_DruckStruktClick(); });
}

StructureReport StructurePrint::report() const
{
    StructureReport r;
    r.title = m_main.Windows().Find<TFDruckStrukt>()->Title();
    r.stamp = QDateTime::currentDateTime();
    // Headings replace the English defaults only when the text splits into exactly six parts. For
    // example, "A|B|C" gives three parts and an empty text gives one, so both keep the defaults.
    const QStringList headings = m_main.GetText(9704).split(QLatin1Char('|'));
    if (headings.size() == 6)
        r.headings = headings;
    if (const QString date = m_main.GetText(9705); !date.isEmpty())
        r.dateLabel = date;
    if (const QString page = m_main.GetText(9706); !page.isEmpty())
        r.pageLabel = page;
    TMySQLDataset &q1 = m_main.Q_1();
    // Read by row number, so the current row (the current column) stays; the
    // texts themselves, not the "(MEMO)" that a grid shows for long text fields.
    const auto text = [&q1](const char *name, qint64 row) {
        // A field missing from the dataset, or a NULL value, gives an empty cell rather than
        // stopping the report.
        const TField *f = q1.FindField(QLatin1String(name));
        return f && !f->IsNullAt(row) ? f->AsStringAt(row) : QString();
    };
    // Every row of the dataset becomes one report row, in dataset order; with no rows the report
    // still has its header page.
    const qint64 count = q1.RecordCount();
    for (qint64 row = 0; row < count; ++row)
        r.rows.append({text("Field", row), text("Type", row), text("Default", row), text("Null", row),
                       text("Extra", row), text("Key", row)});
    return r;
}

void StructurePrint::M_DruckStruktClick()
{
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    if (!m_main.Q_1().Active()) {
        prompts().showInfo(m_main.GetText(9053));
        return;
    }
    // This has to come before report(), which takes the title from this form.
    m_main.Windows().Find<TFDruckStrukt>()->SetTitle(LayerTexts::Format(m_main.GetText(9054), {table}));
    const StructureReport r = report();

    // The page layout is set on the printer before the preview opens, so the preview shows the
    // pages that will be printed.
    QPrinter printer(QPrinter::HighResolution);
    StructureReport::SetPageLayout(printer);
    QPrintPreviewDialog preview(&printer, m_main.DialogParent());
    preview.setObjectName(QStringLiteral("TFDruckStruktPreview"));
    // The form's own caption is the shared fixed-caption text; the title names the table.
    preview.setWindowTitle(r.title);
    // The lambda holds r by reference. That is valid because the preview is modal and local and is
    // gone before r. Each time the preview wants its pages, the whole report is painted again.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this, &r](QPrinter *target) {
        // A printer or file that cannot be opened must not pass for printed.
        if (!r.Paint(*target))
            prompts().showError(m_main.GetText(9440));
    });
    addSavePdf(preview, r);
    prompts().showModal(&preview);
}

void StructurePrint::addSavePdf(QPrintPreviewDialog &preview, const StructureReport &r)
{
    auto *save = new QAction(m_main.GetText(9441), &preview);
    save->setObjectName(QStringLiteral("A_SavePdf"));
    // The action belongs to the preview, so it and its reference to the report last no longer than
    // the dialog.
    QObject::connect(save, &QAction::triggered, &preview, [this, &r] {
        QString path = prompts().saveFileName(m_main.GetText(9441), QString(), m_main.GetText(9442));
        if (path.isEmpty())
            return;
        // The extension is added unless the name already ends in it, in any case: "columns"
        // becomes "columns.pdf" and "A.PDF" stays as it is.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        pdf.setCreator(QStringLiteral("Quarzel"));
        pdf.setDocName(r.title);
        StructureReport::SetPageLayout(pdf);
        if (!r.Paint(pdf))
            prompts().showError(LayerTexts::Format(m_main.GetText(9443), {path}));
    });
    // The action goes on the preview's tool bar when it has one; otherwise it is only added to the
    // dialog's own actions.
    if (auto *bar = preview.findChild<QToolBar *>())
        bar->addAction(save);
    else
        preview.addAction(save);
}
