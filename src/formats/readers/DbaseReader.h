#pragma once

#include "formats/TableReader.h"

namespace formats {

// dBase files (.dbf) through shapelib's DBF functions. Deleted records are
// skipped; dates (YYYYMMDD) come as YYYY-MM-DD, logicals as 1/0 (NULL when
// unknown), numbers as their digits; texts are taken as UTF-8 when they are
// valid UTF-8, else as Windows-1252. Blanks on the left of a text are kept;
// those on the right are the field's padding (the format cannot tell them
// from blanks of the value), and a text field of blanks only is NULL.
class DbaseReader : public TableReader
{
public:
    ~DbaseReader() override;
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;

private:
    void *m_handle = nullptr; // DBFHandle
    QStringList m_columns;
    std::vector<char> m_types;
    std::vector<int> m_offsets; // of each field in the record
    std::vector<int> m_widths;
    int m_recordLength = 0;
    int m_records = 0;
    int m_record = -1;
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
};

} // namespace formats
