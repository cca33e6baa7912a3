// The export of 1,000,000 rows (the fetch benchmark's table) to CSV against
// the command-line client writing the same SELECT to a file, in the same run
// on the same server; XLSX against CSV when that writer is built in; and the
// growth of the resident memory while the CSV export runs. Prints every
// figure and one line "ratio NAME VALUE" per ratio. The server comes from
// the file named by QUARZEL_TEST_SERVER_ENV (scripts/bench export starts one).

#include "BenchServer.h"
#include "access/TMySQLServer.h"
#include "data/export/ExportRun.h"
#include "formats/TableFormat.h"
#include "support/ServerEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::check;
using bench::median;

// Times the program's CSV export of a table of Rows rows against the mariadb client writing the
// same SELECT to a file, in the same run on the same server. When an XLSX writer is found, it also
// times that writer on the same query. Each of the Runs runs first runs the client, then the CSV
// export while the export's progress callback samples resident memory, then the optional XLSX
// export. Ratios use medians of the runs, and the memory figure is the largest growth in any run.
// The table is built over a bare connection before the program's own server object connects, and
// it is dropped at the end.
constexpr int Rows = 1000000;
constexpr int Runs = 3;
const char *Data = "quarzel_bench_export";
// Shared by the client and every export, so all of them read the same result.
const QString Select = QStringLiteral("SELECT * FROM t");

// --batch writes tab-separated rows and --quick streams them instead of holding the whole result.
// The time covers process start to exit; a client that runs past 1,800,000 ms or exits non-zero
// ends the benchmark.
double client(const ServerEnv &env, const QString &file)
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password); // not on the command line
    p.setProcessEnvironment(pe);
    p.setStandardOutputFile(file);
    const QStringList args{QStringLiteral("--no-defaults"),
                           QStringLiteral("--batch"),
                           QStringLiteral("--quick"),
                           QStringLiteral("-h"),
                           env.host,
                           QStringLiteral("-P"),
                           QString::number(env.port),
                           QStringLiteral("-u"),
                           env.user,
                           QStringLiteral("-e"),
                           Select,
                           QString::fromLatin1(Data)};
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), args);
    check(p.waitForFinished(1800000) && p.exitCode() == 0, "mariadb --batch --quick");
    return double(t.nsecsElapsed()) / 1e6;
}

// The resident size from /proc/self/statm, in KiB; a missing field gives 0.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    check(f.open(QIODevice::ReadOnly), "reading /proc/self/statm");
    return f.readAll().split(' ').value(1).toLongLong() * 4; // pages of 4 KiB
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Name = "bench_export";
    const ServerEnv env = RequireServerEnv("bench_export");
    std::printf("filling %d rows...\n", Rows);
    std::fflush(stdout);
    bench::fill(env, Data, Rows);

    TMySQLServer server;
    server.SetHost(env.host);
    server.SetPort(env.port);
    server.SetUserName(env.user);
    server.SetPassword(env.password);
    server.Open();

    QTemporaryDir dir;
    const QString theirs = dir.filePath(QStringLiteral("theirs.tsv"));
    const QString ours = dir.filePath(QStringLiteral("ours.csv"));
    // CSV is required. XLSX may be absent, and then its runs and its ratio are left out.
    const formats::WriterInfo *csv = formats::FindWriter(QStringLiteral("csv"));
    check(csv != nullptr, "the CSV writer");
    const formats::WriterInfo *xlsx = formats::FindWriter(QStringLiteral("xlsx"));

    std::vector<double> cli, csvTimes, xlsxTimes;
    qint64 peakGrowthKb = 0;
    for (int run = 0; run < Runs; ++run) {
        cli.push_back(client(env, theirs));
        const qint64 before = residentKb();
        qint64 peak = before;
        QElapsedTimer t;
        t.start();
        // The callback samples resident memory each time the export calls it. The return value is
        // the number of rows exported and must equal Rows.
        const qint64 rows =
            ExportQuery(server, QString::fromLatin1(Data), Select, *csv, ours, formats::Settings{},
                        [&](qint64) { peak = std::max(peak, residentKb()); });
        csvTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        // A last sample after the export returns catches growth after the final callback.
        peak = std::max(peak, residentKb());
        peakGrowthKb = std::max(peakGrowthKb, peak - before);
        check(rows == Rows, "every row exported");
        std::printf(
            "run %d: %d rows: mariadb --batch --quick %.0f ms (%lld bytes), CSV export %.0f ms (%lld bytes), "
            "resident memory grew %lld KiB\n",
            run + 1, Rows, cli.back(), QFileInfo(theirs).size(), csvTimes.back(), QFileInfo(ours).size(),
            peak - before);
        // The XLSX export runs without memory sampling; its file is removed after each run, so the
        // next run writes a new one.
        if (xlsx) {
            const QString sheet = dir.filePath(QStringLiteral("ours.xlsx"));
            QElapsedTimer tx;
            tx.start();
            ExportQuery(server, QString::fromLatin1(Data), Select, *xlsx, sheet, formats::Settings{});
            xlsxTimes.push_back(double(tx.nsecsElapsed()) / 1e6);
            std::printf("run %d: XLSX export %.0f ms (%lld bytes)\n", run + 1, xlsxTimes.back(),
                        QFileInfo(sheet).size());
            QFile::remove(sheet);
        }
        std::fflush(stdout);
    }
    server.Close();

    // Medians of Runs = 3: CSV times of 900, 1,000 and 1,100 ms against client times of 800, 850
    // and 950 ms give 1000/850 = 1.176.
    std::printf("ratio csv_export_vs_cli %.3f\n", median(csvTimes) / median(cli));
    if (xlsx)
        std::printf("ratio xlsx_vs_csv %.3f\n", median(xlsxTimes) / median(csvTimes));
    // Growth in KiB over 65,536 KiB, the goal's 64 MiB.
    std::printf("ratio export_memory_vs_64mb %.3f\n", double(peakGrowthKb) / (64.0 * 1024.0));
    std::printf("goals: csv_export_vs_cli <= 1.3, export_memory_vs_64mb < 1\n");
    bench::drop(env, Data);
    return 0;
}
