// The import of a 1,000,000-row text file (the fetch benchmark's table
// exported) into an empty table, against the server's LOAD DATA INFILE of
// the same file in the same run (LOCAL: the client sends it, as the
// throwaway server reads no files of its own), and the row-by-row import of
// 100,000 rows beside it; with the growth of the resident memory while
// importing (the file is streamed). Prints every figure and one line
// "ratio NAME VALUE" per ratio. The server comes from the file named by
// QUARZEL_TEST_SERVER_ENV (scripts/bench import starts one).

#include "BenchServer.h"
#include "access/TMySQLServer.h"
#include "data/import/ImportRun.h"
#include "formats/readers/TextReader.h"
#include "support/ServerEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using bench::check;
using bench::median;

constexpr int Rows = 1000000;
constexpr int FewRows = 100000;
constexpr int Runs = 3;
const char *Data = "quarzel_bench_import";

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    check(f.open(QIODevice::ReadOnly), "reading /proc/self/statm");
    return f.readAll().split(' ').value(1).toLongLong() * 4;
}

// The table as delimited text: a title row, ";" between values, every value
// in quotes (NULL without), CR LF after each row; the first firstRows rows
// also into first.
void exportTable(const ServerEnv &env, const QString &all, const QString &first, int firstRows)
{
    MYSQL *h = bench::connectBare(env, Data);
    check(mysql_query(h, "SELECT * FROM t ORDER BY id") == 0, "select", h);
    MYSQL_RES *r = mysql_use_result(h);
    check(r != nullptr, "use result", h);
    QFile out(all), few(first);
    check(out.open(QIODevice::WriteOnly) && few.open(QIODevice::WriteOnly), "writing the text files");
    const unsigned n = mysql_num_fields(r);
    QByteArray line;
    MYSQL_FIELD *fields = mysql_fetch_fields(r);
    for (unsigned i = 0; i < n; ++i)
        line += (i ? ";" : "") + QByteArray(fields[i].name);
    line += "\r\n";
    out.write(line);
    few.write(line);
    int count = 0;
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        const unsigned long *lengths = mysql_fetch_lengths(r);
        line.clear();
        for (unsigned i = 0; i < n; ++i) {
            if (i)
                line += ';';
            if (row[i])
                line += '"' + QByteArray(row[i], qsizetype(lengths[i])).replace("\"", "\"\"") + '"';
        }
        line += "\r\n";
        out.write(line);
        if (count++ < firstRows)
            few.write(line);
    }
    mysql_free_result(r);
    mysql_close(h);
}

void recreate(const ServerEnv &env, const char *table)
{
    MYSQL *h = bench::connectBare(env, Data);
    bench::execBare(h, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    bench::execBare(h, QStringLiteral("CREATE TABLE %1 LIKE t").arg(table));
    mysql_close(h);
}

double loadData(const ServerEnv &env, const QString &file)
{
    recreate(env, "copy_load");
    // LOCAL on this connection only (the program's own connections refuse it).
    MYSQL *h = mysql_init(nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned int local = 1;
    mysql_options(h, MYSQL_OPT_LOCAL_INFILE, &local);
    check(mysql_real_connect(h, env.host.toUtf8().constData(), env.user.toUtf8().constData(),
                             env.password.toUtf8().constData(), Data, env.port, nullptr, 0) != nullptr,
          "connect", h);
    QElapsedTimer t;
    t.start();
    bench::execBare(h,
                    QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE copy_load CHARACTER SET utf8mb4 "
                                   "FIELDS TERMINATED BY ';' OPTIONALLY ENCLOSED BY '\"' "
                                   "LINES TERMINATED BY '\\r\\n' IGNORE 1 LINES")
                        .arg(file));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    mysql_close(h);
    return ms;
}

double importFile(TMySQLServer &server, const ServerEnv &env, const QString &file, ImportRun::Mode mode,
                  qint64 expected, qint64 *growthKb)
{
    recreate(env, "copy_import");
    ImportPlan plan;
    plan.database = QString::fromLatin1(Data);
    plan.table = QStringLiteral("copy_import");
    plan.targetColumns = {"id", "name", "n", "x", "d", "txt"};
    plan.sourceColumns = {0, 1, 2, 3, 4, 5};
    plan.kinds.assign(6, formats::ValueKind::Text);
    formats::TextReader reader;
    formats::ReadSettings settings;
    settings.titleRow = true;
    const qint64 before = residentKb();
    qint64 peak = before;
    QElapsedTimer t;
    t.start();
    reader.open(file, settings);
    ImportRun run(server, plan);
    run.SetMode(mode);
    run.OnProgress = [&](qint64) { peak = std::max(peak, residentKb()); };
    const ImportResult result = run.Run(reader);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    check(result.imported == expected && result.failed == 0 && result.stopReason.isEmpty(), "the import");
    if (growthKb)
        *growthKb = std::max(*growthKb, peak - before);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Name = "bench_import";
    const ServerEnv env = RequireServerEnv("bench_import");
    std::printf("filling %d rows and writing them as text...\n", Rows);
    std::fflush(stdout);
    bench::fill(env, Data, Rows);
    QTemporaryDir dir;
    const QString all = dir.filePath(QStringLiteral("all.csv"));
    const QString few = dir.filePath(QStringLiteral("few.csv"));
    exportTable(env, all, few, FewRows);

    TMySQLServer server;
    server.SetHost(env.host);
    server.SetPort(env.port);
    server.SetUserName(env.user);
    server.SetPassword(env.password);
    server.Open();

    std::vector<double> ours, load;
    qint64 growthKb = 0;
    for (int run = 0; run < Runs; ++run) {
        load.push_back(loadData(env, all));
        ours.push_back(importFile(server, env, all, ImportRun::Mode::Batched, Rows, &growthKb));
        std::printf("run %d: %d rows: LOAD DATA INFILE %.0f ms, import %.0f ms\n", run + 1, Rows, load.back(),
                    ours.back());
        std::fflush(stdout);
    }
    const double batchedFew = importFile(server, env, few, ImportRun::Mode::Batched, FewRows, nullptr);
    const double rowByRow = importFile(server, env, few, ImportRun::Mode::RowByRow, FewRows, nullptr);
    std::printf("%d rows: batched import %.0f ms, row by row %.0f ms\n", FewRows, batchedFew, rowByRow);
    std::printf("resident memory grew %lld KiB during the imports\n", growthKb);
    server.Close();

    std::printf("ratio import_vs_load_data %.3f\n", median(ours) / median(load));
    std::printf("ratio row_by_row_vs_batched_100k %.3f\n", rowByRow / batchedFew);
    std::printf("ratio import_memory_vs_64mb %.3f\n", double(growthKb) / (64.0 * 1024.0));
    std::printf("goals: import_vs_load_data <= 2.0, import_memory_vs_64mb < 1\n");
    bench::drop(env, Data);
    return 0;
}
