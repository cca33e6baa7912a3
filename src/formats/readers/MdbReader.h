#pragma once

#include "formats/TableReader.h"

#include <vector>

struct S_MdbTableDef;

namespace formats {

// One user table of an Access database (.mdb, .accdb) through mdbtools'
// libmdb, opened read-only; parts() lists the user tables. Integers,
// money and decimals as libmdb writes them (C locale), single and double
// values in the shortest form that reads back as the same number, dates as
// YYYY-MM-DD HH:MM:SS, yes/no as 1/0, texts and memos in UTF-8, binary and
// OLE values as their bytes. libmdb reports a NULL and an empty text
// alike: both come out as NULL.
class MdbReader : public TableReader
{
public:
    ~MdbReader() override;
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;
    QStringList parts() const override { return m_tables; }

private:
    void close();

    void *m_mdb = nullptr; // MdbHandle
    S_MdbTableDef *m_table = nullptr;
    QStringList m_tables;
    QStringList m_columns;
    qint64 m_record = 0;
    std::vector<std::vector<char>> m_bound;
    std::vector<int> m_lengths;
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
};

} // namespace formats
