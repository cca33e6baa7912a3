#pragma once

#include "formats/TableReader.h"

struct sqlite3;
struct sqlite3_stmt;

namespace formats {

// One table of an SQLite database file, opened read-only; parts() lists the
// tables. Integers and texts come as SQLite holds them, reals in the
// shortest form that reads back as the same double, blobs as their bytes,
// NULL as NULL.
class SqliteReader : public TableReader
{
public:
    ~SqliteReader() override;
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;
    QStringList parts() const override { return m_tables; }

private:
    void close();
    [[noreturn]] void fail(const QString &what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QStringList m_tables;
    QStringList m_columns;
    qint64 m_record = 0;
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
};

} // namespace formats
