#pragma once

#include "formats/TableReader.h"

namespace formats {

// The tables of an HTML file, parsed by libxml2's HTML parser (which reads
// real-world HTML, not only well-formed XHTML). parts() names the tables
// "1", "2", ... in document order; the first is read unless one is chosen.
// A cell's value is its text as a browser shows it: runs of white space
// one blank, none at the ends, a <br> a line feed; a cell spanning columns
// is followed by NULLs; a cell of the class "null" (as the HTML writer
// marks NULL) is NULL, any other empty cell the empty text.
class HtmlReader : public TableReader
{
public:
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;
    QStringList parts() const override { return m_tables; }

    // For tests and fuzzing.
    void openBytes(const QByteArray &bytes, const ReadSettings &settings);

private:
    QStringList m_tables;
    QStringList m_columns;
    std::vector<std::vector<std::pair<bool, QByteArray>>> m_rows;
    size_t m_next = 0;
    std::vector<Cell> m_cells;
};

} // namespace formats
