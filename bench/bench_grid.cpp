// The data window on a table of 1,000,000 rows, opened by the content
// command with CATCHDATA on (rows read as the grid needs them), measured
// against a peer in the same run:
//   - the time from the command to the first rows painted in the window, as
//     many as the grid shows (the first paint must fill it), against a bare
//     client-library loop reading the first 100 rows (mysql_use_result; what
//     it takes to show anything at all);
//     beside it, Qt's own table view painting the same screen from a plain
//     model (a paint alone, no statement; for comparison, not a goal);
//   - the window scrolled to the last row, counting the rows whose values the
//     grid reads against the rows it shows.
// Prints every figure and one line "ratio NAME VALUE" per ratio. The server
// comes from the file named by QUARZEL_TEST_SERVER_ENV (scripts/bench grid
// starts one).

#include "BenchProgram.h"
#include "BenchServer.h"
#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLServer.h"
#include "app/Program.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "shell/Application.h"
#include "shell/CommandRegistry.h"
#include "shell/TFMain.h"
#include "support/ServerEnv.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIdentityProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

namespace {

using bench::check;
using bench::connectBare;
using bench::execBare;
using bench::median;
using bench::rowsShown;

constexpr int Rows = 1000000;
constexpr int Runs = 15;
const char *Database = "quarzel_bench_grid";

// The peer: the first 100 rows of the same query, as bare as it gets. After
// the clock stops the statement is ended as the data window ends it on
// close: the rest is read for as long as the record set reads it
// (TMySQLDatasetBase::CloseDrainMs), then KILL QUERY from another
// connection, then the rows already sent are read. Each side is thus
// measured right after the other ended its statement the same way; how the
// previous statement ended matters on its own (the same SELECT takes about
// 1 ms right after a million rows were read to the end, 0.2-0.4 ms right
// after a killed one, and up to 4 ms right after a tenth of a second of
// reading the rest).
double bareFirst100(MYSQL *h, MYSQL *killer)
{
    QElapsedTimer t;
    t.start();
    const char *q = "select * from t";
    check(mysql_real_query(h, q, unsigned(strlen(q))) == 0, "select", h);
    MYSQL_RES *r = mysql_use_result(h);
    check(r != nullptr, "use_result", h);
    int rows = 0;
    while (rows < 100 && mysql_fetch_row(r))
        ++rows;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    check(rows == 100, "first 100 rows");
    QElapsedTimer drain;
    drain.start();
    for (quint32 more = 0; mysql_fetch_row(r);)
        if ((++more & 1023) == 0 && drain.elapsed() > TMySQLDatasetBase::CloseDrainMs) {
            execBare(killer, QStringLiteral("KILL QUERY %1").arg(mysql_thread_id(h)));
            break;
        }
    mysql_free_result(r);
    return ms;
}

// What the data window's grid shows, to be painted by Qt's own table view.
struct Screen
{
    QSize size;
    std::vector<int> widths;
    QStringList titles;
    std::vector<std::vector<std::pair<QString, QVariant>>> rows; // text, alignment
};

Screen screenOf(const QTableView &grid)
{
    Screen screen;
    screen.size = grid.size();
    const QAbstractItemModel &model = *grid.model();
    for (int c = 0; c < model.columnCount(); ++c) {
        screen.widths.push_back(grid.columnWidth(c));
        screen.titles << model.headerData(c, Qt::Horizontal).toString();
    }
    for (qint64 r : rowsShown(grid)) {
        auto &row = screen.rows.emplace_back();
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(int(r), c);
            row.emplace_back(index.data().toString(), index.data(Qt::TextAlignmentRole));
        }
    }
    return screen;
}

// Qt's own table view with its own delegate, the cells' texts in a plain
// model: how long Qt takes to paint the same screen, for comparison.
double qtViewPaint(const Screen &screen, int runs)
{
    QStandardItemModel model(int(screen.rows.size()), int(screen.widths.size()));
    model.setHorizontalHeaderLabels(screen.titles);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            model.setData(model.index(r, c), screen.rows[r][c].first);
            model.setData(model.index(r, c), screen.rows[r][c].second, Qt::TextAlignmentRole);
        }
    QTableView view;
    view.setWordWrap(false);
    view.setModel(&model);
    view.resize(screen.size);
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, screen.widths[c]);
    view.show();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        view.grab();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// Counts the rows whose values the grid asks for (display and the like).
class CountingProxy : public QIdentityProxyModel
{
public:
    mutable std::set<int> rowsRead;
    QVariant data(const QModelIndex &index, int role) const override
    {
        rowsRead.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Name = "bench_grid";
    const ServerEnv env = RequireServerEnv("bench_grid");
    std::printf("filling %d rows...\n", Rows);
    std::fflush(stdout);
    bench::fill(env, Database, Rows);

    QTemporaryDir dir;
    check(QFile::copy(QStringLiteral(QUARZEL_SOURCE_DIR "/share/lan.ini"),
                      dir.filePath(QStringLiteral("lan.ini"))),
          "copying the language file");
    AppContext ctx(ProgramPaths::InDirectory(dir.path()));
    check(ctx.settings.WriteBool(Settings::General, Settings::CatchData, true) &&
              ctx.settings.WriteString(Settings::General, Settings::Language, QStringLiteral("English")),
          "settings");
    bench::BenchPrompts prompts;
    installPrompts(&prompts);
    {
        QuarzelShell shell(ctx, ProgramSubsystems());
        TFMain &main = shell.Main();
        TMySQLServer &server = main.MainServer();
        bench::connectMain(main, env);
        auto *tree = main.findChild<QTreeWidget *>(QStringLiteral("DB_Tree"));
        QTreeWidgetItem *table = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !table; ++i)
            if (tree->topLevelItem(i)->text(0) == QLatin1String(Database)) {
                tree->topLevelItem(i)->setExpanded(true); // lists its tables
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                    if (tree->topLevelItem(i)->child(j)->text(0) == QLatin1String("t"))
                        table = tree->topLevelItem(i)->child(j);
            }
        check(table != nullptr, "finding the table in the tree");
        tree->setCurrentItem(table);
        emit tree->itemClicked(table, 0);
        QAction *content = main.findChild<QAction *>(QStringLiteral("M_Inhalt"));

        MYSQL *bare = connectBare(env, Database);
        MYSQL *killer = connectBare(env, Database);
        std::vector<double> firstPaint, bareMs;
        Screen screen;
        QElapsedTimer clock;
        for (int run = 0; run < Runs; ++run) {
            bareMs.push_back(bareFirst100(bare, killer));
            double painted = 0, opened = 0;
            prompts.beforeShow = [&] { opened = double(clock.nsecsElapsed()) / 1e6; };
            prompts.onModal = [&](QWidget &window) {
                auto *grid = window.findChild<QTableView *>(QStringLiteral("DB_Daten"));
                grid->grab(); // paints the first rows
                painted = double(clock.nsecsElapsed()) / 1e6;
                check(grid->rowAt(grid->viewport()->height() - 1) >= 0, "the first paint filling the grid");
                if (run == Runs - 1)
                    screen = screenOf(*grid);
            };
            clock.start();
            main.Commands().Run(content);
            firstPaint.push_back(painted);
            std::printf(
                "run %d: bare first 100 rows %.2f ms, data window first paint %.2f ms (open %.2f ms)\n",
                run + 1, bareMs.back(), firstPaint.back(), opened);
            std::fflush(stdout);
        }
        mysql_close(killer);
        mysql_close(bare);

        // To the last row, as the navigator's last button takes the user there
        // (it reads the rest of the result), then painted at the end.
        std::size_t shownCount = 0, readCount = 0;
        qint64 totalRows = 0;
        double scrollMs = 0;
        prompts.onModal = [&](QWidget &window) {
            auto *grid = window.findChild<QTableView *>(QStringLiteral("DB_Daten"));
            CountingProxy proxy;
            QAbstractItemModel *model = grid->model();
            proxy.setSourceModel(model);
            grid->setModel(&proxy);
            grid->grab();
            std::set<qint64> shown = rowsShown(*grid);
            QElapsedTimer t;
            t.start();
            auto *last = window.findChild<QAbstractButton *>(QStringLiteral("NavLast"));
            last->click();
            grid->scrollToBottom();
            grid->grab();
            scrollMs = double(t.nsecsElapsed()) / 1e6;
            for (qint64 r : rowsShown(*grid))
                shown.insert(r);
            totalRows = proxy.rowCount();
            shownCount = shown.size();
            readCount = proxy.rowsRead.size();
            grid->setModel(model);
        };
        main.Commands().Run(content);
        std::printf("scrolled to row %lld of %d in %.0f ms: %zu rows shown, %zu rows read\n", totalRows, Rows,
                    scrollMs, shownCount, readCount);
        check(totalRows == Rows, "scrolling to the last row");

        const double paintMs = median(firstPaint), peerMs = median(bareMs);
        std::printf("median of %d runs: bare first 100 rows %.2f ms, data window first paint %.2f ms\n", Runs,
                    peerMs, paintMs);
        const double qtMs = qtViewPaint(screen, Runs);
        std::printf("Qt's own table view painting the same %zu rows (no statement, no reading): %.2f ms\n",
                    screen.rows.size(), qtMs);
        std::printf("ratio first_paint_vs_bare_100 %.3f\n", paintMs / peerMs);
        std::printf("ratio qt_view_paint_alone_vs_bare_100 %.3f\n", qtMs / peerMs);
        std::printf("ratio grid_rows_read_vs_rows_shown %.3f\n",
                    shownCount == 0 ? 0.0 : double(readCount) / double(shownCount));
        std::printf("goals: first_paint_vs_bare_100 <= 3, grid_rows_read_vs_rows_shown <= 1.0\n");
        server.Close();
    }
    installPrompts(nullptr);

    bench::drop(env, Database);
    return 0;
}
