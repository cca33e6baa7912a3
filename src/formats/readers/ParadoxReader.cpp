/*
 * Reads a Paradox table (.db) through pxlib, one record per next(). open() first checks the header
 * and the chain of data blocks itself with QFile, and hands the file to pxlib only when they are
 * sound. It then checks the counted blocks against the file size, decodes the column names by the
 * table's code page and sizes a buffer for one record. next() has pxlib fill that buffer, walks
 * the fields by their lengths and turns each one into text in m_values. A cell stays NULL when
 * pxlib reports no value or the field's data lies outside this file.
 */
#include "formats/readers/Cp1252.h"
#include "formats/readers/LegacyReaders.h"
#include "formats/readers/LegacyTexts.h"
#include "formats/readers/ReaderTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cmath>

namespace formats {

namespace {

// The format name that every error message carries.
const QString Paradox = QStringLiteral("Paradox");
// Paradox dates count days from 1 January of year 1 (Julian day 1721425).
constexpr long ParadoxEpoch = 1721425;
// Splits the millisecond values of timestamp fields into a day and a time of day.
constexpr qint64 MsPerDay = 86400000;

// pxlib reports on stderr by default; the reader reports through its return
// values instead.
void Quiet(pxdoc_t *, int, const char *, void *) {}

// The header fields pxlib trusts when it opens a table. It walks the chain
// of data blocks from the header on: a damaged chain (a block number past
// the file, a loop) would make it read past the end or loop for ever, so
// the chain is walked here first.
enum class Header { Sound, NotParadox, Damaged };

// Reads the first 0x78 bytes, the fixed part of the header; its fields are little-endian.
Header CheckHeader(QFile &file)
{
    const qint64 size = file.size();
    const QByteArray head = file.read(0x78);
    if (head.size() < 0x78)
        return Header::NotParadox;
    const auto u16 = [](const QByteArray &b, qsizetype at) {
        return qFromLittleEndian<quint16>(b.constData() + at);
    };
    const qint64 recordSize = u16(head, 0x00);
    const qint64 headerSize = u16(head, 0x02);
    const int fileType = quint8(head[0x04]);
    const qint64 blockSize = qint64(quint8(head[0x05])) * 1024;
    const qint64 records = qFromLittleEndian<quint32>(head.constData() + 0x06);
    const qint64 blocks = u16(head, 0x0C);
    const qint64 firstBlock = u16(head, 0x0E);
    const int fields = u16(head, 0x21);
    // Values outside these ranges mean the file is no Paradox table: the block size is 1 to 32
    // kilobytes, and the field list, two bytes per field, must fit inside the header.
    if (recordSize <= 0 || headerSize < 0x78 ||
        (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) || blockSize < 1024 ||
        blockSize > 32 * 1024 || fields <= 0 || fields > 255 || 0x78 + qint64(fields) * 2 > headerSize)
        return Header::NotParadox;
    // The counted blocks must fit in the file, and the records must fit in them: 2048-byte blocks
    // of 100-byte records hold 20 each, so 3 blocks allow at most 60 records.
    if (headerSize + blocks * blockSize > size || records > blocks * (blockSize / recordSize))
        return Header::Damaged;
    qint64 steps = 0;
    // The first two bytes of each block, numbered from 1, name the next block, and 0 ends the
    // chain. A number past the count, or more steps than there are blocks (a loop such as 1→2→1
    // with 2 blocks), counts as damage.
    for (qint64 block = firstBlock; block != 0; ++steps) {
        if (block > blocks || steps >= blocks || !file.seek(headerSize + (block - 1) * blockSize))
            return Header::Damaged;
        const QByteArray blockHead = file.read(6);
        if (blockHead.size() < 6)
            return Header::Damaged;
        block = u16(blockHead, 0);
    }
    return Header::Sound;
}

QByteArray TwoDigits(int v)
{
    return QByteArray::number(v).rightJustified(2, '0');
}

QByteArray DateText(long days)
{
    int year = 0, month = 0, day = 0;
    // Paradox day numbers are shifted by ParadoxEpoch into the serial day numbers that
    // PX_SdnToGregorian takes; the year is padded to four digits.
    PX_SdnToGregorian(days + ParadoxEpoch, &year, &month, &day);
    return QByteArray::number(year).rightJustified(4, '0') + '-' + TwoDigits(month) + '-' + TwoDigits(day);
}

QByteArray TimeText(qint64 ms)
{
    // Milliseconds since midnight: 45296789 gives "12:34:56.789", and whole seconds get no
    // fraction; hours are not wrapped at 24.
    QByteArray text = TwoDigits(int(ms / 3600000)) + ':' + TwoDigits(int(ms / 60000 % 60)) + ':' +
                      TwoDigits(int(ms / 1000 % 60));
    if (ms % 1000)
        text += '.' + QByteArray::number(ms % 1000).rightJustified(3, '0');
    return text;
}

} // namespace

ParadoxReader::~ParadoxReader()
{
    close();
}

void ParadoxReader::close()
{
    if (auto *doc = static_cast<pxdoc_t *>(m_doc)) {
        PX_close(doc);
        PX_delete(doc);
    }
    // Resetting the pointer lets the destructor and the next open() call close() again.
    m_doc = nullptr;
}

void ParadoxReader::open(const QString &path, const ReadSettings &)
{
    close();
    m_path = path;
    m_columns.clear();
    // Counts the record last read, so the first next() reads record 0.
    m_record = -1;
    m_records = 0;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, Paradox}));
    {
        // The QFile lives in its own block so it is closed before pxlib opens the same path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, Paradox}));
        const Header header = CheckHeader(file);
        if (header == Header::NotParadox)
            throw FormatError(LegacyText(LegacyTextId::NotFormat, {path, Paradox}));
        if (header == Header::Damaged)
            throw FormatError(LegacyText(LegacyTextId::Damaged, {path, Paradox}));
    }
    pxdoc_t *doc = PX_new3(Quiet, nullptr, nullptr, nullptr, nullptr);
    if (!doc)
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, Paradox}));
    // Stored before PX_open_file() so that close() frees the document when a later step throws.
    m_doc = doc;
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0)
        throw FormatError(LegacyText(LegacyTextId::NotFormat, {path, Paradox}));
    const pxhead_t *head = doc->px_head;
    if (!head || (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB))
        throw FormatError(LegacyText(LegacyTextId::NotFormat, {path, Paradox}));
    // Every block the header counts must be in the file: a truncated file
    // is reported here, before any row is read.
    const qint64 needed =
        qint64(head->px_headersize) + qint64(head->px_fileblocks) * head->px_maxtablesize * 1024;
    // px_maxtablesize counts kilobytes per block here.
    if (head->px_recordsize <= 0 || head->px_numrecords < 0 || info.size() < needed)
        throw FormatError(LegacyText(LegacyTextId::Damaged, {path, Paradox}));
    // text() decodes column names and alpha fields with this code page.
    m_codePage = head->px_doscodepage;
    pxfield_t *fields = PX_get_fields(doc);
    for (int i = 0; i < PX_get_num_fields(doc); ++i)
        m_columns << QString::fromUtf8(text(fields[i].px_fname, int(qstrlen(fields[i].px_fname))));
    m_records = PX_get_num_records(doc);
    m_data.resize(PX_get_recordsize(doc));
}

QByteArray ParadoxReader::text(const char *data, int length) const
{
    const QByteArrayView bytes(data, length);
    // Code page 1252, or 0 when none is set, is decoded as Windows-1252; otherwise the decoder is
    // looked up as "IBM<n>" (850 gives "IBM850"), then as "windows-<n>", and if neither is known,
    // Utf8OrCp1252 decides.
    if (m_codePage == 1252 || m_codePage == 0)
        return DecodeCp1252(bytes).toUtf8();
    QStringDecoder decoder(QByteArray("IBM" + QByteArray::number(m_codePage)).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QByteArray("windows-" + QByteArray::number(m_codePage)).constData());
    if (!decoder.isValid())
        return Utf8OrCp1252(bytes);
    return QString(decoder(bytes)).toUtf8();
}

QString ParadoxReader::position() const
{
    return LegacyText(LegacyTextId::Record, {QString::number(m_record + 1)});
}

bool ParadoxReader::next(Row &row)
{
    auto *doc = static_cast<pxdoc_t *>(m_doc);
    // Having no document, or having read every record, ends the table; with 0 records the first
    // call returns false.
    if (!doc || m_record + 1 >= m_records)
        return false;
    ++m_record;
    if (!PX_get_record(doc, m_record, m_data.data()))
        throw FormatError(LegacyText(LegacyTextId::BadRecord, {position()}));
    const size_t n = size_t(m_columns.size());
    m_values.assign(n, QByteArray());
    // Every cell starts as NULL; each continue in the switch leaves it so, and only a break
    // reaches the line that marks it present.
    m_cells.assign(n, Cell{{}, true});
    pxfield_t *fields = PX_get_fields(doc);
    char *data = m_data.data();
    // data moves on by the field's length at the end of every pass, on continue as well, so each
    // field is read at its own offset in the record.
    for (size_t i = 0; i < n; data += fields[i].px_flen, ++i) {
        const pxfield_t &f = fields[i];
        QByteArray &value = m_values[i];
        switch (f.px_ftype) {
        case pxfAlpha: {
            char *s = nullptr;
            if (PX_get_data_alpha(doc, data, f.px_flen, &s) > 0 && s) {
                // Alpha values are null-terminated or fill the whole field, so qstrnlen() bounds
                // the length by the field; the copy pxlib allocated is freed through the document.
                value = text(s, int(qstrnlen(s, size_t(f.px_flen))));
                doc->free(doc, s);
            } else {
                continue;
            }
            break;
        }
        case pxfDate: {
            long days = 0;
            // Day 0 is no date: some writers store an empty date so.
            if (PX_get_data_long(doc, data, f.px_flen, &days) <= 0 || days <= 0)
                continue;
            value = DateText(days);
            break;
        }
        case pxfShort: {
            short v = 0;
            if (PX_get_data_short(doc, data, f.px_flen, &v) <= 0)
                continue;
            value = QByteArray::number(v);
            break;
        }
        case pxfLong:
        case pxfAutoInc: {
            long v = 0;
            if (PX_get_data_long(doc, data, f.px_flen, &v) <= 0)
                continue;
            value = QByteArray::number(qint64(v));
            break;
        }
        case pxfTime: {
            long ms = 0;
            // Negative times are taken as no value.
            if (PX_get_data_long(doc, data, f.px_flen, &ms) <= 0 || ms < 0)
                continue;
            value = TimeText(ms);
            break;
        }
        case pxfNumber:
        case pxfCurrency: {
            double v = 0;
            if (PX_get_data_double(doc, data, f.px_flen, &v) <= 0)
                continue;
            value = NumberText(v);
            break;
        }
        case pxfTimestamp: {
            double v = 0;
            if (PX_get_data_double(doc, data, f.px_flen, &v) <= 0 || !std::isfinite(v) || v < 0)
                continue;
            // Timestamps are milliseconds held in a double; after rounding, whole days give the
            // date and the rest gives the time of day.
            const qint64 ms = qint64(std::llround(v));
            value = DateText(long(ms / MsPerDay)) + ' ' + TimeText(ms % MsPerDay);
            break;
        }
        case pxfLogical: {
            char v = 0;
            if (PX_get_data_byte(doc, data, f.px_flen, &v) <= 0)
                continue;
            // Any non-zero byte reads as 1.
            value = v ? "1" : "0";
            break;
        }
        case pxfBCD: {
            char *s = nullptr;
            // BCD is decoded by the field's count of decimals, not by its length.
            if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char *>(data), f.px_fdc, &s) <= 0 || !s)
                continue;
            value = QByteArray(s);
            doc->free(doc, s);
            break;
        }
        case pxfBytes:
            // Raw bytes are copied as they stand, the field's full length.
            value = QByteArray(data, f.px_flen);
            break;
        default: // BLOB and memo fields: their data is in a .mb file
            continue;
        }
        m_cells[i] = {QByteArrayView(value), false};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
