#pragma once

#include "formats/FileSink.h"
#include "formats/TableFormat.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <optional>

namespace formats::text {

// A write-only device over a FileSink, for Qt's stream writers. A write
// error is kept (Qt's writers do not expect exceptions) and raised again by
// check(), which the writer calls after each row and before it closes.
class SinkDevice : public QIODevice
{
public:
    explicit SinkDevice(FileSink &sink) : m_sink(sink) { open(QIODevice::WriteOnly); }
    void check()
    {
        if (m_error)
            throw *m_error;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_error)
            return -1;
        try {
            m_sink.append(QByteArrayView(data, qsizetype(len)));
        } catch (const FormatError &e) {
            m_error.emplace(e);
            return -1;
        }
        return len;
    }

private:
    FileSink &m_sink;
    std::optional<FormatError> m_error;
};

// Whether XML 1.0 can hold the UTF-8 text as characters: no control
// characters but tab and line breaks, no U+FFFE/U+FFFF.
bool XmlCanHold(QByteArrayView utf8);

// Writes text content with each CR as a character reference: XML readers
// turn a literal CR LF into LF, and Qt's writer leaves CR literal.
void WriteXmlText(QXmlStreamWriter &xml, const QString &text);

} // namespace formats::text
