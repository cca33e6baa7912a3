#pragma once

#include "formats/TableReader.h"

#include <QFile>
#include <QStringDecoder>

#include <memory>

namespace formats {

// Delimited text (RFC 4180: fields in quotes may hold delimiters, line
// breaks and doubled quotes) and fixed-width text. Records end at CR LF, LF
// or CR; a line break inside quotes is part of the value, byte for byte. An
// empty field without quotes is NULL, an empty pair of quotes the empty
// text, so both come back apart. The file is decoded with the chosen
// encoding (a UTF-8 byte order mark is skipped); bytes that are not valid
// in it are an error naming the line, never replaced silently.
class TextReader : public TableReader
{
public:
    TextReader();
    ~TextReader() override;
    void open(const QString &path, const ReadSettings &settings) override;
    const QStringList &columns() const override { return m_columns; }
    bool next(Row &row) override;
    QString position() const override;

    // For tests and fuzzing: reads from bytes instead of a file.
    void openBytes(const QByteArray &bytes, const ReadSettings &settings);

private:
    struct Field
    {
        QString text;
        bool quoted = false;
    };
    void start(const ReadSettings &settings);
    bool fill();                                 // more decoded text; false at the end
    bool readRecord(std::vector<Field> &fields); // false at the end of the file
    bool readDelimited(std::vector<Field> &fields);
    bool readFixed(std::vector<Field> &fields);
    [[noreturn]] void fail(const QString &what, qint64 line) const;

    ReadSettings m_settings;
    std::unique_ptr<QIODevice> m_device;
    QStringDecoder m_decoder;
    bool m_cp1252 = false; // decoded by our own table (Qt may lack the codec)
    QString m_text;        // decoded, not yet parsed
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_firstChunk = true;
    qint64 m_line = 1;       // line of the next character
    qint64 m_recordLine = 1; // line where the last record began
    QStringList m_columns;
    std::vector<Field> m_fields;
    std::vector<QByteArray> m_values;
    std::vector<Cell> m_cells;
    bool m_pendingFirst = false; // the first record was data, not titles
    qint64 m_badLine = 0;        // the first line the encoding cannot decode
};

} // namespace formats
