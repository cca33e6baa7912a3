#pragma once

#include "formats/TableReader.h"

#include <QFile>

#include <memory>

class QXmlStreamReader;

namespace formats {

// XML files of rows, streamed: a root element, one child element per row,
// and per row one child element or attribute per field. A field is named
// by its element (or attribute) name, or by the name attribute of a
// <field> element, as the program's own XML export writes it; the export's
// <columns> list gives the columns and their order up front, other files
// are read once beforehand to collect the field names in the order they
// first appear. null="true" or xsi:nil="true" marks NULL, a field that is
// missing from a row is NULL too, an empty element is the empty text;
// encoding="base64" values are decoded to their bytes. The file's own
// encoding declaration is honoured.
class XmlReader : public TableReader
{
public:
    XmlReader();
    ~XmlReader() override;
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;

private:
    void start(); // the reader at the first row
    void readColumns();
    bool nextRowElement();
    void readField(const QString &name, bool isFieldElement);
    [[noreturn]] void fail(const QString &what) const;
    void failOnError() const;
    qsizetype columnIndex(const QString &name);

    QFile m_file;
    std::unique_ptr<QXmlStreamReader> m_xml;
    QString m_root;
    QStringList m_columns;
    bool m_collecting = false; // the first pass: new names become columns
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
};

} // namespace formats
