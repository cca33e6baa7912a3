/*
 * Builds the texts that grid cells and tooltips show for a value. FirstLine stops at the first
 * line break of any kind and adds an ellipsis; Binary switches from BytesText to a size marker
 * above kMaxHexBytes; Tooltip cuts the text at kMaxTooltipChars. The marker's template is a single
 * function-local static, English until SetLargeBinaryText replaces it.
 */
#include "dataset/CellText.h"

#include "dataset/ValueConvert.h"

namespace {

QString &largeBinaryText()
{
    // Created on first use and shared by every call.
    static QString text = QStringLiteral("(BLOB) %s bytes");
    return text;
}

const QChar kEllipsis(0x2026);

} // namespace

QString CellText::FirstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            break;
        ++end;
    }
    if (end == text.size())
        return text;
    return text.left(end) + kEllipsis;
}

QString CellText::Binary(QByteArrayView bytes)
{
    // For example, 300 bytes with kMaxHexBytes at 256 gives "(BLOB) 300 bytes".
    if (bytes.size() > kMaxHexBytes)
        return LargeBinary(bytes.size());
    return ValueConvert::BytesText(bytes);
}

QString CellText::LargeBinary(qsizetype size)
{
    QString text = largeBinaryText();
    // Every "%s" in the template is replaced by the size.
    text.replace(QLatin1String("%s"), QString::number(size));
    return text;
}

void CellText::SetLargeBinaryText(const QString &text)
{
    // A language file without the text keeps the one there is.
    if (!text.isEmpty())
        largeBinaryText() = text;
}

QString CellText::Tooltip(const QString &text)
{
    if (text.size() <= kMaxTooltipChars)
        return text;
    return text.left(kMaxTooltipChars) + kEllipsis;
}
