// The structure export of the main window against mariadb-dump, in the same
// run on the same server:
//   - the structure of a database of 2,000 tables (mariadb-dump --no-data);
//   - structure and data of a table of 1,000,000 rows (mariadb-dump), with
//     the growth of the resident memory while the program writes it.
// Both are run through the menu commands, as a user runs them. Prints every
// figure and one line "ratio NAME VALUE" per ratio. The server comes from the
// file named by QUARZEL_TEST_SERVER_ENV (scripts/bench dump starts one).

#include "BenchProgram.h"
#include "BenchServer.h"
#include "app/Program.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "shell/Application.h"
#include "shell/CommandRegistry.h"
#include "shell/TFMain.h"
#include "support/ServerEnv.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

using bench::check;
using bench::median;

// Times the program's database structure export against mariadb-dump on two throwaway databases,
// one of Tables empty tables and one of Rows rows. main first builds both databases over bare
// connections, then builds the program's shell with BenchPrompts installed, so the save dialog
// returns saveAs and saveFilter without a modal loop. For each database it selects the database in
// the main window's tree, then alternates a mariadb-dump run and the export menu action Runs
// times. A 20 ms timer samples resident memory while the data export runs. Ratios compare medians
// of the runs, and the memory figure is the largest growth seen in any run.
constexpr int Tables = 2000;
constexpr int Rows = 1000000;
constexpr int Runs = 3;
const char *Structure = "quarzel_bench_structure";
const char *Data = "quarzel_bench_data";

// Drops the database first so a rerun starts empty, then creates Tables MyISAM tables with one
// statement each over one bare connection; any failing statement exits through check.
void fillTables(const ServerEnv &env)
{
    MYSQL *h = bench::connectBare(env, nullptr);
    bench::execBare(h, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Structure));
    bench::execBare(h, QStringLiteral("CREATE DATABASE %1").arg(Structure));
    bench::execBare(h, QStringLiteral("USE %1").arg(Structure));
    for (int i = 0; i < Tables; ++i)
        bench::execBare(
            h, QStringLiteral("CREATE TABLE t%1 (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) "
                              "NOT NULL DEFAULT '', n DECIMAL(10,2), d DATETIME, txt TEXT, "
                              "KEY name (name), KEY nd (n, d)) ENGINE=MyISAM")
                   .arg(i));
    mysql_close(h);
}

// The time runs from process start to exit, so it includes mariadb-dump's own startup.
// --no-defaults keeps option files out of the run, and a dump that has not finished within
// 1,800,000 ms (30 minutes) or exits non-zero ends the benchmark.
double dump(const ServerEnv &env, const QString &database, bool withData, const QString &file)
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password); // not on the command line
    p.setProcessEnvironment(pe);
    p.setStandardOutputFile(file);
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("-h"), env.host, QStringLiteral("-P"),
                     QString::number(env.port),       QStringLiteral("-u"), env.user};
    if (!withData)
        args << QStringLiteral("--no-data");
    args << QStringLiteral("--databases") << database;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb-dump"), args);
    check(p.waitForFinished(1800000) && p.exitCode() == 0, "mariadb-dump");
    return double(t.nsecsElapsed()) / 1e6;
}

// The second field of /proc/self/statm is the resident size in pages; if that field is missing,
// value(1) yields an empty array and the result is 0.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    check(f.open(QIODevice::ReadOnly), "reading /proc/self/statm");
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toLongLong() * 4; // pages of 4 KiB
}

// Matches only top-level items by the text of their first column. itemClicked is emitted by hand
// because setCurrentItem does not emit it, and anything connected to clicks would otherwise not
// see the selection. A missing database ends the run.
void selectDatabase(TFMain &main, const char *database)
{
    auto *tree = main.findChild<QTreeWidget *>(QStringLiteral("DB_Tree"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QLatin1String(database)) {
            tree->setCurrentItem(tree->topLevelItem(i));
            emit tree->itemClicked(tree->topLevelItem(i), 0);
            return;
        }
    check(false, "finding the database in the tree");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // check and the shared helpers print this name in their failure messages.
    bench::Name = "bench_dump";
    const ServerEnv env = RequireServerEnv("bench_dump");
    std::printf("creating %d tables and filling %d rows...\n", Tables, Rows);
    std::fflush(stdout);
    fillTables(env);
    bench::fill(env, Data, Rows);

    // The program's paths point into this temporary directory, so the language file and settings
    // written here vanish with it.
    QTemporaryDir dir;
    check(QFile::copy(QStringLiteral(QUARZEL_SOURCE_DIR "/share/lan.ini"),
                      dir.filePath(QStringLiteral("lan.ini"))),
          "copying the language file");
    AppContext ctx(ProgramPaths::InDirectory(dir.path()));
    check(ctx.settings.WriteString(Settings::General, Settings::Language, QStringLiteral("English")),
          "settings");
    // Installed before the shell is built and removed only after the block below ends, so every
    // prompt the shell raises, including the save dialog, goes through it.
    bench::BenchPrompts prompts;
    installPrompts(&prompts);
    {
        QuarzelShell shell(ctx, ProgramSubsystems());
        TFMain &main = shell.Main();
        bench::connectMain(main, env);
        QAction *export_ = main.findChild<QAction *>(QStringLiteral("M_ExportDBStrukt"));
        check(export_ != nullptr, "the export menu item");
        const QString ours = dir.filePath(QStringLiteral("ours.sql"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.sql"));

        std::vector<double> structureOurs, structureDump;
        selectDatabase(main, Structure);
        prompts.saveAs = ours;
        prompts.saveFilter = 0;
        // Each run overwrites theirs.sql and ours.sql, so the byte counts printed are of that
        // run's files.
        for (int run = 0; run < Runs; ++run) {
            structureDump.push_back(dump(env, QString::fromLatin1(Structure), false, theirs));
            QElapsedTimer t;
            t.start();
            check(main.Commands().Run(export_), "the structure export");
            structureOurs.push_back(double(t.nsecsElapsed()) / 1e6);
            std::printf("run %d: structure of %d tables: mariadb-dump %.0f ms, export %.0f ms (%lld bytes)\n",
                        run + 1, Tables, structureDump.back(), structureOurs.back(), QFileInfo(ours).size());
            std::fflush(stdout);
        }

        std::vector<double> dataOurs, dataDump;
        // The largest growth over all runs, not a median.
        qint64 peakGrowthKb = 0;
        selectDatabase(main, Data);
        prompts.saveFilter = 3; // structure and data
        for (int run = 0; run < Runs; ++run) {
            dataDump.push_back(dump(env, QString::fromLatin1(Data), true, theirs));
            // Growth is measured from the resident size just before this run's export, so memory
            // kept from earlier runs does not count again.
            const qint64 before = residentKb();
            qint64 peak = before;
            // The runner hands each batch over on the GUI thread: sampled there.
            QTimer sampler;
            QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKb()); });
            sampler.start(20);
            QElapsedTimer t;
            t.start();
            check(main.Commands().Run(export_), "the export with data");
            dataOurs.push_back(double(t.nsecsElapsed()) / 1e6);
            sampler.stop();
            // A last sample catches growth after the timer's final tick.
            peak = std::max(peak, residentKb());
            peakGrowthKb = std::max(peakGrowthKb, peak - before);
            std::printf("run %d: %d rows with data: mariadb-dump %.0f ms (%lld bytes), export %.0f ms (%lld "
                        "bytes), resident memory grew %lld KiB\n",
                        run + 1, Rows, dataDump.back(), QFileInfo(theirs).size(), dataOurs.back(),
                        QFileInfo(ours).size(), peak - before);
            std::fflush(stdout);
        }
        // Closes the main window's connection while the shell still exists.
        main.MainServer().Close();

        // With Runs = 3 the median is the middle of the sorted times: runs of 140, 100 and 120 ms
        // give 120.
        std::printf("ratio structure_export_vs_dump %.3f\n", median(structureOurs) / median(structureDump));
        std::printf("ratio data_export_vs_dump %.3f\n", median(dataOurs) / median(dataDump));
        // Growth in KiB over 65,536 KiB: a peak growth of 32,768 KiB prints 0.500.
        std::printf("ratio data_export_memory_vs_64mb %.3f\n", double(peakGrowthKb) / (64.0 * 1024.0));
        std::printf("goals: structure_export_vs_dump <= 1.5, data_export_vs_dump <= 1.5, "
                    "data_export_memory_vs_64mb < 1\n");
    }
    installPrompts(nullptr);
    bench::drop(env, Structure);
    bench::drop(env, Data);
    return 0;
}
