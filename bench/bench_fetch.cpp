// Reading a result of 1,000,000 rows (int, varchar(40), int, double,
// datetime, text of 0 to 50 characters) from a throwaway server, measured
// against peers in the same run:
//   - the mariadb command-line client with --quick writing the SELECT to /dev/null;
//   - a bare C API loop (mysql_use_result, fetch every row, store nothing): the floor;
//   - TMySQLDataset opening it with rtLocal;
//   - rtIncremental opening it and reading the first 100 records;
//   - the growth of resident memory while the rtLocal record set holds the result;
//   - a QTableView on DataSetModel scrolled from the first to the last row,
//     counting the rows it reads.
// Prints every figure and one line "ratio NAME VALUE" per ratio. The server
// comes from the file named by QUARZEL_TEST_SERVER_ENV (scripts/bench fetch
// starts one).

#include "BenchServer.h"
#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "support/ServerEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <set>
#include <vector>

namespace {

using bench::check;
using bench::connectBare;
using bench::execBare;
using bench::median;
using bench::rowsShown;

constexpr int Rows = 1000000;
constexpr int Runs = 7;
const char *Database = "quarzel_bench";

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

// The floor: fetch every row, store nothing. Also sums the value bytes.
double bareLoop(const ServerEnv &env, qint64 *valueBytes)
{
    MYSQL *h = connectBare(env, Database);
    QElapsedTimer t;
    t.start();
    const char *q = "SELECT * FROM t";
    check(mysql_real_query(h, q, unsigned(strlen(q))) == 0, "select", h);
    MYSQL_RES *r = mysql_use_result(h);
    check(r != nullptr, "use_result", h);
    qint64 rows = 0, bytes = 0;
    const unsigned columns = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        ++rows;
        if (valueBytes) {
            const unsigned long *len = mysql_fetch_lengths(r);
            for (unsigned c = 0; c < columns; ++c)
                bytes += row[c] ? qint64(len[c]) : 0;
        }
    }
    mysql_free_result(r);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    mysql_close(h);
    check(rows == Rows, "row count");
    if (valueBytes)
        *valueBytes = bytes;
    return ms;
}

double cliClient(const ServerEnv &env)
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password); // not on the command line
    p.setProcessEnvironment(pe);
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--quick"), QStringLiteral("-h"), env.host,
             QStringLiteral("-P"), QString::number(env.port), QStringLiteral("-u"), env.user,
             QStringLiteral("-e"), QStringLiteral("SELECT * FROM t"), QString::fromLatin1(Database)});
    check(p.waitForFinished(600000) && p.exitCode() == 0, "mariadb client");
    return double(t.nsecsElapsed()) / 1e6;
}

void configure(TMySQLServer &server, const ServerEnv &env)
{
    server.SetHost(env.host);
    server.SetPort(env.port);
    server.SetUserName(env.user);
    server.SetPassword(env.password);
    server.SetDatabaseName(QString::fromLatin1(Database));
    server.Open();
}

// A record set that counts the rows the grid reads.
class CountingDataset : public TMySQLDataset
{
public:
    mutable std::set<qint64> rowsRead;
    mutable qint64 reads = 0;
    bool counting = false;

protected:
    FieldData GetFieldData(qint64 row, int column) const override
    {
        if (counting) {
            ++reads;
            rowsRead.insert(row);
        }
        return TMySQLDataset::GetFieldData(row, column);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Name = "bench_fetch";
    const ServerEnv env = RequireServerEnv("bench_fetch");
    std::printf("filling %d rows...\n", Rows);
    std::fflush(stdout);
    bench::fill(env, Database, Rows);

    qint64 valueBytes = 0;
    bareLoop(env, &valueBytes); // warms the server's buffers
    std::printf("value bytes: %lld\n", valueBytes);

    TMySQLServer server;
    configure(server, env);

    std::vector<double> cli, bare, local, incremental;
    for (int run = 0; run < Runs; ++run) {
        cli.push_back(cliClient(env));
        bare.push_back(bareLoop(env, nullptr));
        {
            TMySQLDataset ds;
            ds.SetServer(&server);
            ds.SetSQL(QStringLiteral("SELECT * FROM t"));
            QElapsedTimer t;
            t.start();
            ds.Open();
            local.push_back(double(t.nsecsElapsed()) / 1e6);
            check(ds.RecordCount() == Rows, "rtLocal record count");
        }
        {
            TMySQLDataset ds;
            ds.SetServer(&server);
            ds.SetResultType(rtIncremental);
            ds.SetSQL(QStringLiteral("SELECT * FROM t"));
            QElapsedTimer t;
            t.start();
            ds.Open();
            for (int i = 1; i < 100; ++i)
                ds.Next();
            incremental.push_back(double(t.nsecsElapsed()) / 1e6);
            check(ds.RecNo() == 99, "rtIncremental position");
            // Closing drains the rest of the result; not part of the figure.
        }
        std::printf(
            "run %d: cli %.0f ms, bare loop %.0f ms, rtLocal open %.0f ms, rtIncremental 100 %.1f ms\n",
            run + 1, cli.back(), bare.back(), local.back(), incremental.back());
        std::fflush(stdout);
    }

    // Resident memory held by an open rtLocal result.
    malloc_trim(0);
    const qint64 before = residentBytes();
    CountingDataset ds;
    ds.SetServer(&server);
    ds.SetSQL(QStringLiteral("SELECT * FROM t"));
    ds.Open();
    const qint64 held = residentBytes() - before;
    std::printf("resident growth with the result open: %lld bytes (store allocated %lld)\n", held,
                ds.Rows().allocatedBytes());

    // The grid: first page, then scrolled to the last row.
    TDataSource source(&ds);
    DataSetModel model;
    model.SetDataSource(&source);
    QTableView view;
    view.resize(900, 600);
    view.setModel(&model);
    view.show();
    ds.counting = true;
    std::set<qint64> shown = rowsShown(view);
    view.grab();
    view.scrollToBottom();
    view.grab();
    for (qint64 r : rowsShown(view))
        shown.insert(r);
    ds.counting = false;
    std::printf("grid: %zu rows shown, %zu rows read (%lld value reads)\n", shown.size(), ds.rowsRead.size(),
                ds.reads);

    const double cliMs = median(cli), bareMs = median(bare), localMs = median(local),
                 incrementalMs = median(incremental);
    std::printf("median of %d runs: cli %.0f ms, bare loop %.0f ms, rtLocal open %.0f ms, "
                "rtIncremental open + 100 records %.2f ms\n",
                Runs, cliMs, bareMs, localMs, incrementalMs);
    std::printf("ratio rtlocal_open_vs_bare_loop %.3f\n", localMs / bareMs);
    // On a busy machine single runs of either side spread far more than the
    // goal's margin; the fastest runs are the least disturbed.
    const double bareBest = *std::min_element(bare.begin(), bare.end()),
                 localBest = *std::min_element(local.begin(), local.end());
    std::printf("spread of %d runs: bare loop %.0f..%.0f ms, rtLocal open %.0f..%.0f ms\n", Runs, bareBest,
                *std::max_element(bare.begin(), bare.end()), localBest,
                *std::max_element(local.begin(), local.end()));
    std::printf("ratio rtlocal_open_vs_bare_loop_best %.3f\n", localBest / bareBest);
    std::printf("ratio rtlocal_open_vs_cli_quick %.3f\n", localMs / cliMs);
    std::printf("ratio resident_vs_value_bytes %.3f\n", double(held) / double(valueBytes));
    std::printf("ratio incremental_100_vs_rtlocal_open %.4f\n", incrementalMs / localMs);
    std::printf("ratio grid_rows_read_vs_rows_shown %.3f\n",
                shown.empty() ? 0.0 : double(ds.rowsRead.size()) / double(shown.size()));
    std::printf("goals: rtlocal_open_vs_bare_loop <= 1.25, resident_vs_value_bytes <= 1.5, "
                "incremental_100_vs_rtlocal_open <= 0.01, grid_rows_read_vs_rows_shown <= 1.0\n");

    bench::drop(env, Database);
    return 0;
}
