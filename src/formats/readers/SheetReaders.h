#pragma once

#include "formats/TableReader.h"

namespace formats {

// Spreadsheets in zip files: XLSX (workbook, shared strings, one sheet's
// XML) and ODS (content.xml). parts() lists the sheets; the first is read
// unless one is chosen. Rows are read as the sheet holds them: empty cells
// are NULL, numbers keep the digits the file stores, booleans are 1 and 0,
// texts their characters; with a title row the first row names the
// columns, else they are numbered. Dates and times come as ISO texts (XLSX:
// a number whose cell style shows a date or time, in the workbook's 1900
// or 1904 day count; ODS: office:date-value and office:time-value). DOCX: the tables
// of a Word document ("1", "2", ... as parts), each cell's paragraphs
// joined by LF; a cell without a run of text is NULL, one with an empty
// run (as the DOCX writer writes the empty text) the empty text.
class SheetReader : public TableReader
{
public:
    enum class Kind { Xlsx, Ods, Docx };
    explicit SheetReader(Kind kind) : m_kind(kind) {}
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;
    QStringList parts() const override { return m_sheets; }

private:
    void loadXlsx(const QString &path, const QString &sheet);
    void loadOds(const QString &path, const QString &sheet);
    void loadDocx(const QString &path, const QString &table);

    Kind m_kind;
    QStringList m_sheets;
    QStringList m_columns;
    // The sheet's rows, read whole (a sheet is bounded by its format).
    std::vector<std::vector<std::pair<bool, QByteArray>>> m_rows; // (null, value)
    size_t m_next = 0;
    qint64 m_firstRowNumber = 1;
    std::vector<Cell> m_cells;
};

} // namespace formats
