#include "access/ClientText.h"

#include <QStringDecoder>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscapedByte(const QChar *p, const QChar *begin)
{
    const char16_t u = p->unicode();
    if (u < 0xDC80 || u > 0xDCFF)
        return false;
    // A low surrogate after a high one is half of a real character.
    return p == begin || !p[-1].isHighSurrogate();
}

// The length of the valid UTF-8 sequence at p (Qt's reading: no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
qsizetype sequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

QString LosslessText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        // Runs of valid UTF-8 are decoded by Qt; only the bytes between them
        // are escaped one by one.
        qsizetype end = i;
        qsizetype length = 0;
        while (end < n && (length = sequenceLength(p + end, n - end)) > 0)
            end += length;
        if (end > i)
            text += QString::fromUtf8(reinterpret_cast<const char *>(p + i), end - i);
        if (end < n)
            text += QChar(char16_t(EscapeBase + p[end++]));
        i = end;
    }
    return text;
}

bool HoldsRawBytes(const QString &text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    for (const QChar *p = begin; p != end; ++p)
        if (isEscapedByte(p, begin))
            return true;
    return false;
}

QByteArray LosslessBytes(const QString &text)
{
    if (!HoldsRawBytes(text))
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 3);
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    for (const QChar *p = begin; p != end; ++p) {
        if (!isEscapedByte(p, begin))
            continue;
        out += QStringView(run, p).toUtf8();
        out += char(p->unicode() - EscapeBase);
        run = p + 1;
    }
    out += QStringView(run, end).toUtf8();
    return out;
}
