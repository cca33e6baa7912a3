// The structure print: the report of the current table's columns, read back
// from the PDF it writes with a PDF reader of its own (pdftotext), and the
// command's refusals.
#include "mainwindow/MainWindowFixture.h"

#include "schema/print/StructureReport.h"
#include "schema/print/TFDruckStrukt.h"
#include "shell/TFArbeite.h"

#include <QAction>
#include <QDir>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The text of a PDF file by pages, laid out as printed.
QStringList PdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool HasPdfReader()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Every page has the title, the date line and its own page number, in the
// labels given (the program's language, or a bare report's own).
void ExpectHeaders(const QStringList &pages, const QString &title,
                   const QString &dateLabel = QStringLiteral("Stand:"),
                   const QString &pageLabel = QStringLiteral("Seite:"),
                   const QString &firstHeading = QStringLiteral("Feldname"))
{
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(title));
        EXPECT_TRUE(pages[i].contains(dateLabel));
        EXPECT_TRUE(pages[i].contains(QRegularExpression(
            QStringLiteral("%1\\s+%2\\b").arg(QRegularExpression::escape(pageLabel)).arg(i + 1))))
            << pages[i].left(400).toStdString();
        EXPECT_TRUE(pages[i].contains(firstHeading)) << firstHeading.toStdString();
        for (const char *heading : {"Type", "Default", "Null", "Extra", "Key"})
            EXPECT_TRUE(pages[i].contains(QLatin1String(heading))) << heading;
    }
}

class StructurePrintTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!HasPdfReader())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        // 120 columns: the plain ones, and names with non-ASCII letters and blanks.
        QStringList columns;
        for (int i = 1; i <= 116; ++i)
            names << QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
        names << QStringLiteral("Größe") << QStringLiteral("mit Leerzeichen") << QStringLiteral("Привет")
              << QStringLiteral("naïve café");
        for (const QString &n : names)
            columns << QLatin1Char('`') + n + QStringLiteral("` VARCHAR(10) DEFAULT 'def'");
        execOrFail(other, {"CREATE TABLE " + kDbA + ".wide (" + columns.join(QStringLiteral(", ")) + ")"});
        ASSERT_TRUE(dir.isValid());
    }

    // Runs the command; the preview's own PDF action writes path.
    void PrintToPdf(const QString &path)
    {
        shell.prompts.answerModal([this, path](QObject *form) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(form);
            EXPECT_NE(preview, nullptr);
            auto *save = preview ? preview->findChild<QAction *>(QStringLiteral("A_SavePdf")) : nullptr;
            EXPECT_NE(save, nullptr);
            if (save) {
                shell.prompts.answerFile(path);
                save->trigger();
            }
            return 0;
        });
        Form().M_DruckStrukt->trigger();
    }

    QStringList names;
    QTemporaryDir dir;
};

TEST_F(StructurePrintTest, EveryColumnIsPrintedWithTheHeaderOnEveryPage)
{
    Connect();
    Click(kDbA, QStringLiteral("wide"));
    const qint64 current = main->Q_1().RecNo();
    const QString path = dir.filePath(QStringLiteral("wide.pdf"));
    PrintToPdf(path);
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
    // The report leaves the current column where it was.
    EXPECT_EQ(main->Q_1().RecNo(), current);
    EXPECT_FALSE(main->Working()->isVisible());

    const QStringList pages = PdfPages(path);
    ASSERT_GE(pages.size(), 5); // 120 rows of 8.5 mm do not fit on few A4 pages
    const QString title = main->GetText(9054).replace(QLatin1String("%s"), QLatin1String("wide"));
    EXPECT_EQ(main->Windows().Find<TFDruckStrukt>()->Title(), title);
    ExpectHeaders(pages, title);
    const QString all = pages.join(QLatin1Char('\n'));
    for (const QString &n : names) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(all.count(QRegularExpression(
                      QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(n)))),
                  1);
    }
    EXPECT_EQ(all.count(QStringLiteral("varchar(10)")), names.size());
}

TEST_F(StructurePrintTest, NothingWithoutATableAndAMessageWithoutItsStructure)
{
    Connect();
    Click(kDbA);
    Form().M_DruckStrukt->trigger();
    EXPECT_TRUE(shell.prompts.asked().isEmpty());

    Click(kDbA, QStringLiteral("t2"));
    main->Q_1().Close();
    Form().M_DruckStrukt->trigger();
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9053)});
}

TEST_F(StructurePrintTest, AFileThatCannotBeWrittenIsReported)
{
    Connect();
    Click(kDbA, QStringLiteral("t2"));
    const QString path = dir.filePath(QStringLiteral("missing/folder/t2.pdf"));
    PrintToPdf(path);
    const QString expected = main->GetText(9443).replace(QLatin1String("%s"), path);
    EXPECT_EQ(shell.prompts.messages(), QStringList{expected});
    EXPECT_FALSE(QFile::exists(path));
}

// The painting alone, on any paged device: a table without rows still has
// its page with the header.
TEST(StructureReportPages, AnEmptyReportIsOnePageWithItsHeader)
{
    if (!HasPdfReader())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    StructureReport report;
    report.title = QStringLiteral("Struktur der Tabelle leer");
    report.stamp = QDateTime::currentDateTime();
    {
        QPdfWriter writer(path);
        StructureReport::SetPageLayout(writer);
        ASSERT_TRUE(report.Paint(writer));
    }
    const QStringList pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    ExpectHeaders(pages, report.title, report.dateLabel, report.pageLabel, report.headings.value(0));
}

// A text longer than its column wraps inside it and makes its row taller:
// every word is printed, and the next row still follows.
TEST(StructureReportPages, LongTextsWrapInsideTheirColumn)
{
    if (!HasPdfReader())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    QStringList values;
    for (int i = 1; i <= 40; ++i)
        values << QStringLiteral("'w%1'").arg(i, 2, 10, QLatin1Char('0'));
    StructureReport report;
    report.title = QStringLiteral("Struktur der Tabelle lang");
    report.stamp = QDateTime::currentDateTime();
    report.rows = {{QStringLiteral("e"), QStringLiteral("enum(%1)").arg(values.join(QLatin1Char(','))),
                    QString(), QStringLiteral("YES"), QString(), QString()},
                   {QStringLiteral("after"), QStringLiteral("int(11)"), QString(), QStringLiteral("NO"),
                    QString(), QStringLiteral("PRI")}};
    {
        QPdfWriter writer(path);
        StructureReport::SetPageLayout(writer);
        ASSERT_TRUE(report.Paint(writer));
    }
    const QStringList pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    for (int i = 1; i <= 40; ++i)
        EXPECT_TRUE(pages[0].contains(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("after\\s+int\\(11\\)\\s+NO\\s+PRI"))));
    // The type runs over several lines instead of one line across the next columns.
    EXPECT_GT(pages[0].split(QLatin1Char('\n')).filter(QStringLiteral("'w")).size(), 2);
}

} // namespace
