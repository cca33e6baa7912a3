/*
 * Holds the shared parts of the legacy readers. NumberText turns a double into digits. GridReader
 * keeps a whole sheet as a grid of optional byte arrays and hands it out by rows. AddLegacyReaders
 * registers the Paradox, XLS, Lotus and Quattro formats. A GridReader subclass calls reset, fills
 * m_sheets and the grid through setCell, and then calls finishOpen. After that, next() hands out
 * rows from the first row, or from the second when there is a title row. An empty cell stays
 * nullopt and becomes NULL.
 */
#include "formats/readers/LegacyReaders.h"

#include "formats/readers/LegacyTexts.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace formats {

QByteArray NumberText(double value)
{
    char buffer[64];
    const auto general = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Fractions, infinities, NaN and magnitudes from 1e21 upward keep the shortest round-trip form
    // from to_chars.
    if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= 1e21)
        return QByteArray(buffer, general.ptr - buffer);
    // Whole numbers in plain digits, and only the digits that tell the
    // double apart: a sheet's 12345678901234567890 is read as
    // 12345678901234567000, not as its exact binary value
    // 12345678901234567168 (the same double either way).
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const QByteArray text(buffer, shortest.ptr - buffer);
    const qsizetype e = text.indexOf('e');
    const int exponent = text.mid(e + 1).toInt();
    const bool negative = text.startsWith('-');
    // This keeps the mantissa digits without the sign or the point, so "1.234" becomes "1234" with
    // an exponent of 3.
    QByteArray digits = text.left(e).remove(0, negative ? 1 : 0).replace(".", "");
    // The digits are padded with zeros to exponent+1 places. For example, 1.2e+05 gives "12",
    // padded to "120000". For a whole number the digit count never exceeds exponent+1, so no point
    // remains. Zero gives "0e+00", and so "0".
    digits = exponent + 1 >= digits.size() ? digits.leftJustified(exponent + 1, '0') : digits;
    return negative ? '-' + digits : digits;
}

void GridReader::reset()
{
    m_sheets.clear();
    m_rows.clear();
    m_columns.clear();
    m_cells.clear();
    m_next = 0;
}

void GridReader::setCell(size_t row, size_t column, QByteArray value)
{
    // The grid grows to reach the cell, and the cells it adds stay nullopt, which means NULL.
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    GridRow &r = m_rows[row];
    if (r.size() <= column)
        r.resize(column + 1);
    r[column] = std::move(value);
}

void GridReader::finishOpen(const ReadSettings &settings)
{
    size_t width = 0;
    for (const GridRow &r : m_rows)
        width = std::max(width, r.size());
    m_columns.clear();
    m_next = 0;
    if (settings.titleRow && !m_rows.empty()) {
        const GridRow &title = m_rows.front();
        for (size_t c = 0; c < width; ++c) {
            // Title names are trimmed. A blank or missing name falls back to FieldN, so a blank
            // third title gives "Field3".
            QString name = c < title.size() && title[c] ? QString::fromUtf8(*title[c]).trimmed() : QString();
            m_columns << (name.isEmpty() ? QStringLiteral("Field%1").arg(c + 1) : name);
        }
        m_next = 1;
    } else {
        for (size_t c = 0; c < width; ++c)
            m_columns << QStringLiteral("Field%1").arg(c + 1);
    }
}

int GridReader::chooseSheet(const QString &path, const ReadSettings &settings) const
{
    if (settings.part.isEmpty())
        return 0;
    // The sheet is matched by exact name, so the subclass must fill m_sheets before calling this.
    const int index = int(m_sheets.indexOf(settings.part));
    if (index < 0)
        throw FormatError(LegacyText(LegacyTextId::NoSheet, {path, settings.part}));
    return index;
}

QString GridReader::position() const
{
    return LegacyText(LegacyTextId::Row, {QString::number(m_next)});
}

bool GridReader::next(Row &row)
{
    if (m_next >= m_rows.size())
        return false;
    const GridRow &r = m_rows[m_next++];
    m_cells.assign(size_t(m_columns.size()), Cell{{}, true});
    for (size_t c = 0; c < r.size() && c < m_cells.size(); ++c)
        if (r[c])
            m_cells[c] = {QByteArrayView(*r[c]), false};
    row = Row(m_cells);
    return true;
}

void AddLegacyReaders(std::vector<ReaderInfo> &readers)
{
    // Every entry added below gets typedValues set by the loop at the end.
    const size_t first = readers.size();
    // "db" is SQLite's too: GuessReader tells them apart by the first bytes.
    readers.push_back(
        {QStringLiteral("paradox"), QStringLiteral("Paradox"), {QStringLiteral("db")}, false, [] {
             return std::unique_ptr<TableReader>(new ParadoxReader);
         }});
    readers.push_back(
        {QStringLiteral("xls"), QStringLiteral("Excel (XLS)"), {QStringLiteral("xls")}, false, [] {
             return std::unique_ptr<TableReader>(new XlsReader);
         }});
    // The wk1 and wq1 entries both create a WorksheetReader.
    readers.push_back({QStringLiteral("wk1"),
                       QStringLiteral("Lotus 1-2-3 (WKS, WK1)"),
                       {QStringLiteral("wk1"), QStringLiteral("wks")},
                       false,
                       [] { return std::unique_ptr<TableReader>(new WorksheetReader); }});
    readers.push_back(
        {QStringLiteral("wq1"), QStringLiteral("Quattro Pro (WQ1)"), {QStringLiteral("wq1")}, false, [] {
             return std::unique_ptr<TableReader>(new WorksheetReader);
         }});
    for (size_t i = first; i < readers.size(); ++i)
        readers[i].typedValues = true;
}

} // namespace formats
