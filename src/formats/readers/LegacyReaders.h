#pragma once

#include "formats/TableReader.h"

#include <optional>

namespace formats {

// A number as C-locale text that reads back as the same double: whole
// numbers in plain digits (up to 10^21), others in the shortest form.
QByteArray NumberText(double value);

// Sheets that a library reads whole (a sheet is bounded by its format) and
// that are then handed out row by row. Rows run from the sheet's first row
// to its last filled one; an empty cell is NULL. With a title row the first
// row names the columns, else they are Field1, Field2, ...
class GridReader : public TableReader
{
public:
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    // "Row N": the sheet's own row number of the row last handed out.
    QString position() const override;
    QStringList parts() const override { return m_sheets; }

protected:
    using GridRow = std::vector<std::optional<QByteArray>>;
    void reset();
    // Sets the cell, growing the grid as needed.
    void setCell(size_t row, size_t column, QByteArray value);
    // Names the columns once the grid is read.
    void finishOpen(const ReadSettings &settings);
    // The index of the sheet to read: settings.part's, or the first. Raises
    // FormatError when the file has no sheet of that name.
    int chooseSheet(const QString &path, const ReadSettings &settings) const;

    QStringList m_sheets;
    std::vector<GridRow> m_rows;

private:
    QStringList m_columns;
    size_t m_next = 0;
    std::vector<Cell> m_cells;
};

// Paradox tables (.db) through pxlib, streamed record by record. Alpha
// fields are decoded from the table's code page; numbers, money and BCD
// come as C-locale digits, dates as YYYY-MM-DD, times as HH:MM:SS[.fff],
// timestamps as both, logicals as 1/0, an empty field as NULL. BLOB and
// memo fields live in a separate .mb file and are read as NULL.
class ParadoxReader : public TableReader
{
public:
    ~ParadoxReader() override;
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;

private:
    void close();
    QByteArray text(const char *data, int length) const;

    void *m_doc = nullptr; // pxdoc_t
    QString m_path;
    QStringList m_columns;
    int m_codePage = 1252;
    int m_records = 0;
    int m_record = -1;
    QByteArray m_data;
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
};

// Excel workbooks of the BIFF formats (.xls, Excel 2 to 2003) through
// libfreexl. parts() lists the worksheets. Numbers come as C-locale
// digits, cells formatted as dates as YYYY-MM-DD (with HH:MM:SS where they
// hold a time), texts as UTF-8. Formulas give their last computed value.
class XlsReader : public GridReader
{
public:
    void open(const QString &path, const ReadSettings &settings) override;
};

// Lotus 1-2-3 (.wks, .wk1 and later) and Quattro Pro (.wq1 and later)
// sheets through libwps. parts() lists the sheets. Numbers come as
// C-locale digits, cells formatted as dates as ISO dates, texts as UTF-8.
class WorksheetReader : public GridReader
{
public:
    void open(const QString &path, const ReadSettings &settings) override;
};

} // namespace formats
