#pragma once

// What the server benchmarks share: the median of runs, a bare client-library
// connection (the peer every figure is measured against), and the table of
// a million rows they read. Each benchmark names itself for its messages.

#include "support/ServerEnv.h"

#include <mysql.h>

#include <QAbstractItemModel>
#include <QString>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace bench {

inline const char *Name = "bench";

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline void check(bool ok, const char *what, MYSQL *h = nullptr)
{
    if (!ok) {
        std::fprintf(stderr, "%s: %s failed%s%s\n", Name, what, h ? ": " : "", h ? mysql_error(h) : "");
        std::exit(1);
    }
}

inline MYSQL *connectBare(const ServerEnv &env, const char *db)
{
    MYSQL *h = mysql_init(nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    check(mysql_real_connect(h, env.host.toUtf8().constData(), env.user.toUtf8().constData(),
                             env.password.toUtf8().constData(), db, env.port, nullptr, 0) != nullptr,
          "connect", h);
    return h;
}

inline void execBare(MYSQL *h, const QString &sql)
{
    const QByteArray q = sql.toUtf8();
    check(mysql_real_query(h, q.constData(), q.size()) == 0, q.constData(), h);
    if (MYSQL_RES *r = mysql_store_result(h))
        mysql_free_result(r);
}

// A fresh database with table t of the given number of rows: int,
// varchar(40), int, double, datetime, text of 0 to 50 characters.
inline void fill(const ServerEnv &env, const char *database, int rows)
{
    MYSQL *h = connectBare(env, nullptr);
    execBare(h, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
    execBare(h, QStringLiteral("CREATE DATABASE %1").arg(database));
    execBare(h, QStringLiteral("USE %1").arg(database));
    execBare(h, QStringLiteral("CREATE TABLE t (id int primary key, name varchar(40), n int, x double, "
                               "d datetime, txt text)"));
    execBare(h, QStringLiteral(
                    "INSERT INTO t SELECT seq, concat('name-', seq, repeat('x', seq % 30)), seq % 1000, "
                    "seq / 7, '2003-01-01' + interval (seq % 100000) minute, "
                    "repeat(char(97 + seq % 26), seq % 51) FROM seq_1_to_%1")
                    .arg(rows));
    mysql_close(h);
}

// Rows whose cells the view shows now.
inline std::set<qint64> rowsShown(const QTableView &view)
{
    std::set<qint64> shown;
    const int first = view.rowAt(0);
    int last = view.rowAt(view.viewport()->height() - 1);
    if (last < 0)
        last = view.model()->rowCount() - 1;
    for (int r = first; r >= 0 && r <= last; ++r)
        shown.insert(r);
    return shown;
}

inline void drop(const ServerEnv &env, const char *database)
{
    MYSQL *h = connectBare(env, nullptr);
    execBare(h, QStringLiteral("DROP DATABASE %1").arg(database));
    mysql_close(h);
}

} // namespace bench
