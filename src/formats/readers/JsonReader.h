#pragma once

#include "formats/TableReader.h"

#include <QFile>
#include <QHash>

namespace formats {

// JSON files holding an array of objects, and JSON Lines (one object per
// line). Each object is a row; the columns are the names of all objects in
// the order they first appear (a first pass over the file finds them, and
// finds a malformed file before anything is imported). Numbers keep the
// digits of the file (no rounding through a double), strings their
// characters, true and false become 1 and 0, null is NULL, and a nested
// array or object is kept as its JSON text.
class JsonReader : public TableReader
{
public:
    explicit JsonReader(bool lines) : m_lines(lines) {}
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;

    // For tests and fuzzing.
    void openBytes(const QByteArray &bytes);

private:
    void start();
    // The next object's members into m_names/m_values; false at the end.
    bool nextObject();
    void skipSpace();
    QByteArray parseString();
    QByteArray parseValue(bool &isNull);
    [[noreturn]] void fail(const char *english) const;

    bool m_lines;
    // A file is mapped, not read into memory: a JSON Lines file of gigabytes
    // costs address space, not heap. m_data is a view of the mapping then
    // (declared after the file, so it goes first).
    QFile m_file;
    QByteArray m_data;
    qsizetype m_begin = 0; // after a byte order mark
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_record = 0;
    bool m_inArray = false;
    bool m_first = true;
    QStringList m_columns;
    QHash<QByteArray, int> m_index;
    std::vector<QByteArray> m_names;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_nulls;
    std::vector<QByteArray> m_rowValues;
    std::vector<Cell> m_cells;
};

} // namespace formats
