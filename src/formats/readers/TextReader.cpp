/*
 * Reads delimited or fixed-width text as rows. It pulls the device in 256 KiB chunks, decodes each
 * into UTF-8 in m_buf and parses records from m_pos. fill() compacts and refills the buffer,
 * appendDecoded() converts one chunk and stops at the first line it cannot decode, and
 * readDelimited() or readFixed() cut one record into spans of m_record. start() must run first: it
 * reads the first record to name the columns, and next() then hands out that record or the
 * following ones as cells pointing into m_record.
 */
#include "formats/readers/TextReader.h"

#include "formats/readers/Cp1252.h"
#include "formats/readers/ReaderTexts.h"

#include <QBuffer>

#include <cstring>

namespace formats {

namespace {

// Bytes asked of the device per read: 1 << 18 = 262144.
constexpr qint64 ChunkBytes = 1 << 18;

// Folds an encoding name for comparison: UTF-8 and utf_8 both become utf8.
QString plainName(const QString &name)
{
    return name.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
}

// The number of bytes at the end of data that begin a character the data
// does not finish.
qsizetype incompleteTail(QByteArrayView data)
{
    // Looks at most three bytes back: a lead byte found there that needs more bytes than remain
    // means a cut character. For data ending E2 82, the 82 is skipped and E2 needs 3 > 2 bytes, so
    // 2 is returned; for E2 82 AC it needs 3, not more than 3, so 0.
    const qsizetype n = data.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(data[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Three continuation bytes with no lead byte in reach count as complete here; firstInvalidUtf8
    // then rejects them.
    return 0;
}

// Where the first byte is that does not belong to a well-formed UTF-8
// character (no overlong forms, no surrogates, nothing above U+10FFFF);
// data.size() when there is none.
qsizetype firstInvalidUtf8(QByteArrayView data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.data());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            // The mask picks the top bit of each of the eight bytes; any set bit means a non-ASCII
            // byte in this word, which is then handled one byte at a time below.
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes 0x80 to 0xC1 and 0xF5 upward leave length 0 and are invalid. A character
        // running past the end also counts as invalid, so callers cut an unfinished tail off
        // first.
        int length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        if (length == 0 || i + length > n)
            return i;
        const unsigned second = p[i + 1];
        // These second-byte ranges rule out overlong three- and four-byte forms (after E0, F0),
        // surrogates (after ED) and values above U+10FFFF (after F4).
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
            (c == 0xF4 && second > 0x8F))
            return i;
        for (int k = 1; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return n;
}

bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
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
    const QString encoding = plainName(settings.encoding);
    if (encoding.isEmpty() || encoding == QLatin1String("utf8")) {
        m_encoding = Encoding::Utf8;
    } else if (encoding == QLatin1String("windows1252") || encoding == QLatin1String("cp1252")) {
        m_encoding = Encoding::Cp1252; // our own table: Qt may lack the codec
    } else {
        m_encoding = Encoding::Other;
        // The name is handed to QStringDecoder as given; a name it does not know leaves the
        // decoder invalid and fails the open here.
        m_decoder = QStringDecoder(settings.encoding.toLatin1().constData());
        if (!m_decoder.isValid())
            throw FormatError(ReaderText(ReaderTextId::UnknownEncoding, {settings.encoding}));
    }
    // Delimiter and quote are matched as UTF-8 byte sequences. A null setting leaves one empty,
    // and atSequence never matches an empty sequence, so that means no quoting or one field per
    // line.
    m_delimiter = settings.delimiter.isNull() ? QByteArray() : QString(settings.delimiter).toUtf8();
    m_quote = settings.quote.isNull() ? QByteArray() : QString(settings.quote).toUtf8();
    // m_stop marks where the unquoted scan pauses: CR, LF and only the delimiter's first byte,
    // since atSequence checks the rest of a multi-byte delimiter.
    std::fill(std::begin(m_stop), std::end(m_stop), false);
    m_stop[uchar('\r')] = m_stop[uchar('\n')] = true;
    if (!m_delimiter.isEmpty())
        m_stop[uchar(m_delimiter[0])] = true;
    m_buf.clear();
    m_carry.clear();
    m_heldCr = false;
    m_pos = 0;
    m_eof = false;
    m_firstChunk = true;
    m_line = m_recordLine = 1;
    m_columns.clear();
    m_pendingFirst = false;
    m_badLine = 0;
    if (m_settings.fixedWidth && m_settings.fieldWidths.empty())
        throw FormatError(ReaderText(ReaderTextId::NoFieldWidths));

    // The first record is read now so the column count is known before any row. With titleRow its
    // trimmed fields name the columns; otherwise it stays in m_record as the first data row,
    // flagged by m_pendingFirst.
    if (!readRecord())
        return; // an empty file: no columns, no rows
    if (m_settings.titleRow) {
        for (const Span &f : m_spans)
            m_columns << QString::fromUtf8(m_record.constData() + f.offset, f.size).trimmed();
    } else {
        for (size_t i = 0; i < m_spans.size(); ++i)
            m_columns << QStringLiteral("Field%1").arg(i + 1);
        m_pendingFirst = true;
    }
    // Fixed-width columns without titles follow the number of widths, one per width.
    if (m_settings.fixedWidth && !m_settings.titleRow) {
        m_columns.clear();
        for (size_t i = 0; i < m_settings.fieldWidths.size(); ++i)
            m_columns << QStringLiteral("Field%1").arg(i + 1);
    }
}

void TextReader::appendDecoded(QByteArrayView raw, bool last)
{
    QByteArray decoded;
    QByteArrayView text;
    bool bad = false;
    switch (m_encoding) {
    case Encoding::Utf8: {
        QByteArrayView data = raw;
        QByteArray joined;
        if (!m_carry.isEmpty()) {
            joined = m_carry;
            joined.append(raw.data(), raw.size());
            data = joined;
            m_carry.clear();
        }
        // Unless this is the last call, an unfinished character at the end is kept back in m_carry
        // and joined to the next chunk. On the last call raw is empty, so a leftover carry is
        // checked as it is and fails as invalid.
        const qsizetype complete = last ? data.size() : data.size() - incompleteTail(data);
        const qsizetype valid = firstInvalidUtf8(data.first(complete));
        bad = valid < complete;
        // After a bad byte no carry is kept: decoding stops there.
        if (!bad)
            m_carry = data.sliced(complete).toByteArray();
        // Without a carry the valid bytes are viewed in raw with no copy; with one, they are
        // copied out of joined.
        if (joined.isEmpty()) {
            text = data.first(valid);
        } else {
            decoded = joined.left(valid);
            text = decoded;
        }
        break;
    }
    case Encoding::Cp1252:
        // Every byte has a mapping in this table, so this case never sets bad.
        decoded = DecodeCp1252(raw).toUtf8();
        text = decoded;
        break;
    case Encoding::Other: {
        const QString s = m_decoder.decode(raw);
        if (m_decoder.hasError()) {
            // Only the text before the first replacement character is kept, and the rest of the
            // file is treated as undecodable from there.
            qsizetype at = s.indexOf(QChar::ReplacementCharacter);
            decoded = (at < 0 ? s : s.left(at)).toUtf8();
            bad = true;
        } else {
            decoded = s.toUtf8();
        }
        text = decoded;
        break;
    }
    }
    // The line counters in stopAtBadLine and the quoted scan treat a CR at the end of m_buf as a
    // line end of its own. Holding it back keeps a CR LF split across two chunks from counting as
    // two lines.
    if (m_heldCr) {
        m_buf += '\r';
        m_heldCr = false;
    }
    // A CR at the end is held back until the next byte tells whether it
    // is half of a CR LF: a CR ending the text is always a line end of its own.
    if (!last && !bad && text.endsWith('\r')) {
        text.chop(1);
        m_heldCr = true;
    }
    m_buf.append(text.data(), text.size());
    // A bad chunk ends the input: stopAtBadLine trims m_buf and sets m_eof, and fill reports the
    // error only once the rows before it have been read.
    if (bad) {
        stopAtBadLine();
    } else if (last) {
        m_eof = true;
    }
}

void TextReader::stopAtBadLine()
{
    qint64 line = m_line;
    qsizetype lineStart = 0;
    const char *b = m_buf.constData();
    const qsizetype end = m_buf.size();
    for (qsizetype i = m_pos; i < end; ++i) {
        if (b[i] == '\n' || (b[i] == '\r' && (i + 1 == end || b[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    // Never cuts below m_pos: bytes before it are already parsed.
    m_buf.truncate(std::max(lineStart, m_pos));
    m_badLine = line;
    m_eof = true;
}

bool TextReader::fill()
{
    if (!m_eof) {
        // Parsed bytes are dropped first, so m_pos becomes 0 and any pointer into m_buf taken
        // earlier is stale; the parsing loops reload their pointers after each fill.
        if (m_pos > 0) {
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        const qsizetype before = m_buf.size();
        // A read can add nothing to m_buf when a chunk goes wholly into m_carry or m_heldCr, so
        // reading repeats until the buffer grows or the end comes.
        while (m_buf.size() == before && !m_eof) {
            QByteArray raw = m_device->read(ChunkBytes);
            if (m_firstChunk && !raw.isEmpty()) {
                m_firstChunk = false;
                // The UTF-8 byte order mark is dropped for UTF-8 and other encodings but kept
                // under CP1252, where every byte decodes as text.
                if (raw.startsWith("\xEF\xBB\xBF") && m_encoding != Encoding::Cp1252)
                    raw.remove(0, 3);
            }
            // An empty read marks the end and is passed on as the last call.
            appendDecoded(raw, raw.isEmpty());
        }
        if (m_buf.size() > before)
            return true;
    }
    // The rows before an undecodable line have been handed out.
    if (m_badLine > 0)
        fail(ReaderText(ReaderTextId::BadBytes,
                        {m_settings.encoding.isEmpty() ? QStringLiteral("UTF-8") : m_settings.encoding}),
             m_badLine);
    return false;
}

bool TextReader::ensure(qsizetype n)
{
    // atSequence relies on this so that a multi-byte delimiter or quote split across two chunks is
    // still matched.
    while (m_buf.size() - m_pos < n)
        if (!fill())
            return false;
    return true;
}

bool TextReader::atSequence(const QByteArray &s)
{
    if (s.isEmpty() || !ensure(s.size()))
        return false;
    return std::memcmp(m_buf.constData() + m_pos, s.constData(), size_t(s.size())) == 0;
}

void TextReader::fail(const QString &what, qint64 line) const
{
    throw FormatError(ReaderText(ReaderTextId::AtLine, {QString::number(line), what}));
}

QString TextReader::position() const
{
    // The text is looked up once: this is asked for every row.
    if (m_positionHead.isNull()) {
        // Looks the text up with a marker in place of the number and splits it around the marker;
        // if the text has no marker, the full lookup is done on every call.
        const QString marked = ReaderText(ReaderTextId::Line, {QStringLiteral("\x01")});
        const qsizetype at = marked.indexOf(QLatin1Char('\x01'));
        if (at < 0)
            return ReaderText(ReaderTextId::Line, {QString::number(m_recordLine)});
        m_positionHead = marked.left(at);
        m_positionTail = marked.mid(at + 1);
    }
    return m_positionHead + QString::number(m_recordLine) + m_positionTail;
}

bool TextReader::readRecord()
{
    for (;;) {
        // A line holding just a quote pair or just a delimiter is not skipped: its span is quoted,
        // or it has two spans.
        const bool got = m_settings.fixedWidth ? readFixed() : readDelimited();
        if (!got)
            return false;
        // A line with nothing on it separates nothing: skipped.
        if (!(m_spans.size() == 1 && !m_spans[0].quoted && m_spans[0].size == 0))
            return true;
    }
}

bool TextReader::readDelimited()
{
    m_record.truncate(0);
    m_spans.clear();
    // more() refills only when every buffered byte is used; false means the file has ended.
    const auto more = [this] { return m_pos < m_buf.size() || fill(); };
    if (!more())
        return false;
    m_recordLine = m_line;
    for (;;) {
        Span f;
        f.offset = m_record.size();
        // A quote counts only at the very start of a field; one further in is kept as a plain
        // byte.
        if (atSequence(m_quote)) {
            f.quoted = true;
            // The line where the quote opened is kept for the error raised when the file ends
            // inside it.
            const qint64 startLine = m_line;
            m_pos += m_quote.size();
            const char q = m_quote[0];
            for (;;) {
                if (!more())
                    fail(ReaderText(ReaderTextId::QuoteNotClosed), startLine);
                const char *b = m_buf.constData();
                const qsizetype end = m_buf.size();
                qsizetype i = m_pos;
                // Line breaks inside quotes are counted here so m_line stays right for later
                // records; CR LF counts once.
                while (i < end && b[i] != q) {
                    if (b[i] == '\n' || (b[i] == '\r' && (i + 1 == end || b[i + 1] != '\n')))
                        ++m_line;
                    ++i;
                }
                m_record.append(b + m_pos, i - m_pos);
                m_pos = i;
                if (i == end)
                    continue;
                if (!atSequence(m_quote)) {
                    // Another character that begins with the same byte.
                    m_record.append(m_buf[m_pos++]);
                    continue;
                }
                m_pos += m_quote.size();
                // A doubled quote stands for one quote in the value: a""b inside quotes gives a"b.
                if (atSequence(m_quote)) {
                    m_record.append(m_quote);
                    m_pos += m_quote.size();
                    continue;
                }
                break;
            }
            // After a closing quote only a delimiter, a line end or the end of the file may
            // follow, so "ab"c fails here.
            if (more() && !atSequence(m_delimiter) && m_buf[m_pos] != '\r' && m_buf[m_pos] != '\n')
                fail(ReaderText(ReaderTextId::TextAfterQuote), m_line);
        } else {
            for (;;) {
                const char *b = m_buf.constData();
                const qsizetype end = m_buf.size();
                qsizetype i = m_pos;
                // Scans in bulk to the next byte m_stop marks; the checks below decide whether
                // that byte really ends the field.
                while (i < end && !m_stop[uchar(b[i])])
                    ++i;
                m_record.append(b + m_pos, i - m_pos);
                m_pos = i;
                // At the buffer's end the field may go on in the next chunk; m_pos was just set to
                // i, so fill's compaction leaves it at 0 with nothing lost.
                if (i == end) {
                    if (fill())
                        continue;
                    break;
                }
                if (b[i] == '\r' || b[i] == '\n' || atSequence(m_delimiter))
                    break;
                // A delimiter's first byte without the rest of its sequence is part of the value.
                m_record.append(m_buf[m_pos++]);
            }
        }
        f.size = m_record.size() - f.offset;
        m_spans.push_back(f);
        // A last record without a line end ends at the end of the file.
        if (!more())
            return true;
        if (atSequence(m_delimiter)) {
            m_pos += m_delimiter.size();
            continue;
        }
        // A line end: CR LF, LF or CR.
        if (m_buf[m_pos++] == '\r' && more() && m_buf[m_pos] == '\n')
            ++m_pos;
        ++m_line;
        return true;
    }
}

bool TextReader::readFixed()
{
    m_record.truncate(0);
    m_spans.clear();
    const auto more = [this] { return m_pos < m_buf.size() || fill(); };
    if (!more())
        return false;
    m_recordLine = m_line;
    for (;;) {
        const char *b = m_buf.constData();
        const qsizetype end = m_buf.size();
        qsizetype i = m_pos;
        // Reads up to the line end only: fixed-width fields have no quoting, so a line break
        // always ends the record.
        while (i < end && b[i] != '\r' && b[i] != '\n')
            ++i;
        m_record.append(b + m_pos, i - m_pos);
        m_pos = i;
        if (i == end) {
            if (fill())
                continue;
            break;
        }
        if (m_buf[m_pos++] == '\r' && more() && m_buf[m_pos] == '\n')
            ++m_pos;
        break;
    }
    ++m_line;
    // An empty line gives one empty span, which readRecord skips.
    if (m_record.isEmpty()) {
        m_spans.push_back({});
        return true;
    }
    // Widths count characters, not bytes.
    const qsizetype size = m_record.size();
    qsizetype at = 0;
    for (int width : m_settings.fieldWidths) {
        Span f;
        f.offset = at;
        // Each step passes one lead byte and its continuation bytes. Widths {4, 2} on the line ab,
        // two spaces, cd give ab plus two spaces, trimmed to ab, and cd.
        for (int k = 0; k < width && at < size; ++k) {
            ++at;
            while (at < size && (uchar(m_record[at]) & 0xC0) == 0x80)
                ++at;
        }
        qsizetype end = at;
        // Only trailing spaces are trimmed; leading ones stay part of the value.
        while (end > f.offset && m_record[end - 1] == ' ')
            --end;
        f.size = end - f.offset;
        m_spans.push_back(f);
    }
    // Bytes past the last width may only be blanks; anything else fails the line.
    for (qsizetype i = at; i < size; ++i)
        if (!isAsciiBlank(m_record[i]))
            fail(ReaderText(ReaderTextId::LineTooLong), m_recordLine);
    return true;
}

bool TextReader::next(Row &row)
{
    // No columns means the file had no records, so there are no rows.
    if (m_columns.isEmpty())
        return false;
    if (m_pendingFirst)
        m_pendingFirst = false;
    else if (!readRecord())
        return false;
    const size_t n = size_t(m_columns.size());
    // More fields than columns fail the record; with fewer fields, the missing cells are NULL.
    if (m_spans.size() > n)
        fail(ReaderText(ReaderTextId::TooManyFields, {QString::number(m_spans.size()), QString::number(n)}),
             m_recordLine);
    m_cells.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The views point into m_record and hold only until the next record is read into it.
        if (i < m_spans.size() && (m_spans[i].quoted || m_spans[i].size > 0))
            m_cells[i] = {QByteArrayView(m_record.constData() + m_spans[i].offset, m_spans[i].size), false};
        else
            m_cells[i] = {QByteArrayView(), true};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
