#include "formats/readers/TextReader.h"

#include "formats/readers/Cp1252.h"
#include "formats/readers/ReaderTexts.h"

#include <QBuffer>

namespace formats {

namespace {

constexpr qint64 ChunkBytes = 1 << 16;

bool isCp1252(const QString &name)
{
    const QString n = name.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    return n == QLatin1String("windows1252") || n == QLatin1String("cp1252");
}

} // namespace

TextReader::TextReader() = default;
TextReader::~TextReader() = default;

void TextReader::open(const QString &path, const ReadSettings &settings)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, file->errorString()}));
    m_device = std::move(file);
    start(settings);
}

void TextReader::openBytes(const QByteArray &bytes, const ReadSettings &settings)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    start(settings);
}

void TextReader::start(const ReadSettings &settings)
{
    m_settings = settings;
    m_cp1252 = isCp1252(settings.encoding);
    if (!m_cp1252) {
        const QByteArray name =
            settings.encoding.isEmpty() ? QByteArray("UTF-8") : settings.encoding.toLatin1();
        m_decoder = QStringDecoder(name.constData());
        if (!m_decoder.isValid())
            throw FormatError(ReaderText(ReaderTextId::UnknownEncoding, {settings.encoding}));
    }
    m_text.clear();
    m_pos = 0;
    m_eof = false;
    m_firstChunk = true;
    m_line = m_recordLine = 1;
    m_columns.clear();
    m_pendingFirst = false;
    m_badLine = 0;
    if (m_settings.fixedWidth && m_settings.fieldWidths.empty())
        throw FormatError(ReaderText(ReaderTextId::NoFieldWidths));

    if (!readRecord(m_fields))
        return; // an empty file: no columns, no rows
    if (m_settings.titleRow) {
        for (const Field &f : m_fields)
            m_columns << f.text.trimmed();
    } else {
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_columns << QStringLiteral("Field%1").arg(i + 1);
        m_pendingFirst = true;
    }
    if (m_settings.fixedWidth && !m_settings.titleRow) {
        m_columns.clear();
        for (size_t i = 0; i < m_settings.fieldWidths.size(); ++i)
            m_columns << QStringLiteral("Field%1").arg(i + 1);
    }
}

bool TextReader::fill()
{
    if (m_eof) {
        // The rows before an undecodable line are handed out first.
        if (m_badLine > 0)
            fail(ReaderText(ReaderTextId::BadBytes, {m_settings.encoding}), m_badLine);
        return false;
    }
    m_text.remove(0, m_pos);
    m_pos = 0;
    const qsizetype before = m_text.size();
    while (m_text.size() == before) {
        QByteArray raw = m_device->read(ChunkBytes);
        if (raw.isEmpty()) {
            m_eof = true;
            if (!m_cp1252 && m_decoder.hasError() && m_badLine == 0)
                m_badLine = m_line; // a character cut off by the end of the file
            return m_text.size() > before;
        }
        if (m_firstChunk) {
            m_firstChunk = false;
            if (raw.startsWith("\xEF\xBB\xBF") && !m_cp1252)
                raw.remove(0, 3);
        }
        if (m_cp1252) {
            m_text += DecodeCp1252(raw);
        } else {
            // A character split between two chunks is kept by the decoder's
            // state; an invalid byte sets its error.
            m_text += QString(m_decoder.decode(raw));
            if (m_decoder.hasError()) {
                qsizetype bad = m_text.indexOf(QChar::ReplacementCharacter, before);
                if (bad < 0)
                    bad = m_text.size();
                qint64 line = m_line;
                qsizetype lineStart = 0;
                for (qsizetype i = 0; i < bad; ++i)
                    if (m_text[i] == QLatin1Char('\n')) {
                        ++line;
                        lineStart = i + 1;
                    }
                m_text.truncate(lineStart);
                m_badLine = line;
                m_eof = true;
                return m_text.size() > before;
            }
        }
    }
    return true;
}

void TextReader::fail(const QString &what, qint64 line) const
{
    throw FormatError(ReaderText(ReaderTextId::AtLine, {QString::number(line), what}));
}

QString TextReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_recordLine)});
}

bool TextReader::readRecord(std::vector<Field> &fields)
{
    for (;;) {
        const bool got = m_settings.fixedWidth ? readFixed(fields) : readDelimited(fields);
        if (!got)
            return false;
        // A line with nothing on it separates nothing: skipped.
        if (!(fields.size() == 1 && !fields[0].quoted && fields[0].text.isEmpty()))
            return true;
    }
}

bool TextReader::readDelimited(std::vector<Field> &fields)
{
    fields.clear();
    const auto more = [this] { return m_pos < m_text.size() || fill(); };
    if (!more())
        return false;
    m_recordLine = m_line;
    const QChar delimiter = m_settings.delimiter;
    const QChar quote = m_settings.quote;
    for (;;) {
        Field f;
        if (!quote.isNull() && more() && m_text[m_pos] == quote) {
            f.quoted = true;
            const qint64 startLine = m_line;
            ++m_pos;
            for (;;) {
                if (!more())
                    fail(ReaderText(ReaderTextId::QuoteNotClosed), startLine);
                const QChar c = m_text[m_pos++];
                if (c == quote) {
                    if (more() && m_text[m_pos] == quote) {
                        ++m_pos;
                        f.text += quote;
                        continue;
                    }
                    break;
                }
                if (c == QLatin1Char('\n') ||
                    (c == QLatin1Char('\r') && !(more() && m_text[m_pos] == QLatin1Char('\n'))))
                    ++m_line;
                f.text += c;
            }
            if (more()) {
                const QChar c = m_text[m_pos];
                if (c != delimiter && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                    fail(ReaderText(ReaderTextId::TextAfterQuote), m_line);
            }
        } else {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() || fill()) {
                const QChar c = m_text[m_pos];
                if (c == delimiter || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    break;
                f.text += c;
                ++m_pos;
            }
            Q_UNUSED(from);
        }
        fields.push_back(std::move(f));
        if (!more())
            return true;
        const QChar c = m_text[m_pos++];
        if (c == delimiter)
            continue;
        if (c == QLatin1Char('\r') && more() && m_text[m_pos] == QLatin1Char('\n'))
            ++m_pos;
        ++m_line;
        return true;
    }
}

bool TextReader::readFixed(std::vector<Field> &fields)
{
    fields.clear();
    const auto more = [this] { return m_pos < m_text.size() || fill(); };
    if (!more())
        return false;
    m_recordLine = m_line;
    QString line;
    while (more()) {
        const QChar c = m_text[m_pos++];
        if (c == QLatin1Char('\n'))
            break;
        if (c == QLatin1Char('\r')) {
            if (more() && m_text[m_pos] == QLatin1Char('\n'))
                ++m_pos;
            break;
        }
        line += c;
    }
    ++m_line;
    if (line.isEmpty()) {
        fields.push_back({});
        return true;
    }
    qsizetype at = 0;
    for (int width : m_settings.fieldWidths) {
        Field f;
        f.text = line.mid(at, qMax(0, width));
        at += qMax(0, width);
        qsizetype end = f.text.size();
        while (end > 0 && f.text[end - 1] == QLatin1Char(' '))
            --end;
        f.text.truncate(end);
        fields.push_back(std::move(f));
    }
    if (at < line.size() && !QStringView(line).mid(at).trimmed().isEmpty())
        fail(ReaderText(ReaderTextId::LineTooLong), m_recordLine);
    return true;
}

bool TextReader::next(Row &row)
{
    if (m_columns.isEmpty())
        return false;
    if (m_pendingFirst)
        m_pendingFirst = false;
    else if (!readRecord(m_fields))
        return false;
    const size_t n = size_t(m_columns.size());
    if (m_fields.size() > n)
        fail(ReaderText(ReaderTextId::TooManyFields, {QString::number(m_fields.size()), QString::number(n)}),
             m_recordLine);
    m_values.resize(n);
    m_cells.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (i < m_fields.size() && (m_fields[i].quoted || !m_fields[i].text.isEmpty())) {
            m_values[i] = m_fields[i].text.toUtf8();
            m_cells[i] = {QByteArrayView(m_values[i]), false};
        } else {
            m_cells[i] = {QByteArrayView(), true};
        }
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
