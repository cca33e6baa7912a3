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
//
// The text is parsed as UTF-8 bytes: a UTF-8 file is only checked, never
// converted, and a value is copied once, into the record it belongs to.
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
    // A field of the record being read: its bytes in m_record.
    struct Span
    {
        qsizetype offset = 0;
        qsizetype size = 0;
        bool quoted = false;
    };
    void start(const ReadSettings &settings);
    bool fill();              // more text in m_buf; false at the end
    bool ensure(qsizetype n); // at least n bytes after m_pos, if the file has them
    void appendDecoded(QByteArrayView raw, bool last);
    void stopAtBadLine(); // drops the line that could not be decoded
    bool readRecord();    // false at the end of the file
    bool readDelimited();
    bool readFixed();
    bool atSequence(const QByteArray &s);
    [[noreturn]] void fail(const QString &what, qint64 line) const;

    ReadSettings m_settings;
    std::unique_ptr<QIODevice> m_device;
    QStringDecoder m_decoder;
    enum class Encoding { Utf8, Cp1252, Other } m_encoding = Encoding::Utf8;
    QByteArray m_delimiter; // UTF-8
    QByteArray m_quote;     // UTF-8; empty: no quoting
    bool m_stop[256] = {};  // bytes that may end an unquoted field
    QByteArray m_buf;       // UTF-8, not yet parsed from m_pos on
    qsizetype m_pos = 0;
    QByteArray m_carry;    // the start of a UTF-8 character cut off by the chunk's end
    bool m_heldCr = false; // a CR at the chunk's end, not yet in m_buf
    bool m_eof = false;
    bool m_firstChunk = true;
    qint64 m_line = 1;       // line of the next byte
    qint64 m_recordLine = 1; // line where the last record began
    QStringList m_columns;
    QByteArray m_record;
    std::vector<Span> m_spans;
    std::vector<Cell> m_cells;
    bool m_pendingFirst = false; // the first record was data, not titles
    qint64 m_badLine = 0;        // the first line the encoding cannot decode
    mutable QString m_positionHead, m_positionTail;
};

} // namespace formats
