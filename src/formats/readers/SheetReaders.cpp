/*
 * Reads one part of a zip-packaged document (an XLSX sheet, an ODS table or a DOCX table) whole
 * into memory, then hands its rows out one at a time. open() clears the state and lets loadXlsx,
 * loadOds or loadDocx, chosen by the kind given at construction, do two things: list every part's
 * name in m_sheets, and fill m_rows with the chosen part's cells as (null, UTF-8 bytes) pairs. It
 * then derives the column names from the widest row. next() walks m_rows from m_next, and
 * position() reports that counter. The helpers below open zip entries, turn spreadsheet day
 * numbers and ODF durations into ISO texts, and undo XLSX escapes.
 */
#include "formats/readers/SheetReaders.h"

#include "formats/readers/ReaderTexts.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace formats {

namespace {

// The entries of a zip file by name.
class ZipFile
{
public:
    // Opens read-only, and a failure throws CannotOpen with "zip" as the reason. No object
    // therefore exists without a handle, and the destructor can discard it without a check.
    explicit ZipFile(const QString &path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, QStringLiteral("zip")}));
    }
    // zip_discard closes the archive without writing anything back, which fits the read-only open.
    ~ZipFile() { zip_discard(m_zip); }
    ZipFile(const ZipFile &) = delete;
    ZipFile &operator=(const ZipFile &) = delete;

    // True when an entry of exactly that name exists; flags 0 keep the lookup case-sensitive.
    bool has(const char *name) const { return zip_name_locate(m_zip, name, 0) >= 0; }
    // Reads one entry whole in 64 KiB chunks. A missing entry or a read error throws CannotOpen
    // naming both the archive and the entry.
    QByteArray read(const QByteArray &name) const
    {
        zip_stat_t st;
        zip_file_t *f = nullptr;
        // A missing entry fails here, before any bytes are read.
        if (zip_stat(m_zip, name.constData(), 0, &st) != 0 || !(f = zip_fopen(m_zip, name.constData(), 0)))
            throw FormatError(ReaderText(ReaderTextId::CannotOpen, {m_path, QString::fromUtf8(name)}));
        QByteArray data;
        char buffer[1 << 16];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        // The entry is closed before the error check, so a failed read still releases it.
        zip_fclose(f);
        // zip_fread returns 0 at the end and a negative value on error. The loop stops on either,
        // and n tells which one it was.
        if (n < 0)
            throw FormatError(ReaderText(ReaderTextId::CannotOpen, {m_path, QString::fromUtf8(name)}));
        return data;
    }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

[[noreturn]] void xmlFail(const QXmlStreamReader &xml, const QString &part)
{
    throw FormatError(ReaderText(ReaderTextId::AtLine, {QString::number(xml.lineNumber()),
                                                        part + QStringLiteral(": ") + xml.errorString()}));
}

// "AB12" -> column 27 (0-based).
int columnOf(QStringView ref)
{
    // Base 26 with A=1: "C5" gives 3, minus 1 is column 2. The first non-letter ends the scan, so
    // a ref with no letters yields -1.
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

// What a number format shows a number as.
enum class Shown { Number, Date, Time };

// Built-in formats 14-22 and 45-47 are dates and times; a custom format is
// one when its first section holds day, month, year, hour or second codes
// outside quoted text and brackets ("[h]" and its kin count: elapsed time).
Shown shownAs(int id, const QString &code)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return Shown::Time;
    if (code.isEmpty())
        return Shown::Number;
    // Only the first section counts. Lowercasing makes "MM" and "mm" alike, and removing the AM/PM
    // markers keeps their a, m and p from reading as codes.
    QString f = code.section(QLatin1Char(';'), 0, 0).toLower();
    f.remove(QLatin1String("am/pm")).remove(QLatin1String("a/p"));
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        // A quoted literal is skipped whole; an unclosed quote ends the scan.
        if (c == QLatin1Char('"')) {
            const qsizetype end = f.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? f.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = f.indexOf(QLatin1Char(']'), i + 1);
            const QString inner = f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            // A bracket holding one letter repeated, such as [h] or [mm], is elapsed time. Other
            // brackets, such as a colour or a locale tag, are skipped.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size() &&
                (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') ||
                 inner[0] == QLatin1Char('s')))
                time = true;
            i = end < 0 ? f.size() : end;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        }
    }
    // "m" is minutes beside hours or seconds, else the month.
    if (date || (month && !time))
        return Shown::Date;
    return time ? Shown::Time : Shown::Number;
}

// A day number as the ISO date, or date and time when it has a time of
// day: days since 1899-12-30 (with the 1900 system's leap day that never
// was, serial 60, before which the count starts a day later) or since
// 1904-01-01. Times to the microsecond; a time alone as HH:MM:SS, its hours
// counted on past 24. Empty when the number is no date.
QByteArray isoFromSerial(double serial, Shown shown, bool system1904)
{
    // A negative, non-finite or too-large serial is no date; the caller then keeps the stored
    // digits.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return {};
    qint64 days = qint64(std::floor(serial));
    // The fraction of the day becomes whole microseconds. Within half a microsecond of midnight it
    // rounds to a full day, which the next step carries into days.
    qint64 micro = qint64(std::llround((serial - double(days)) * 86400e6));
    if (micro >= qint64(86400) * 1000000) {
        ++days;
        micro -= qint64(86400) * 1000000;
    }
    // Hours are printed as given, at least two digits; minutes and seconds come from us. Trailing
    // zeros of the fraction drop, so 12 hours with us = 45296500000 gives "12:34:56.5".
    const auto clock = [](qint64 hours, qint64 us) {
        QByteArray t = QByteArray::number(hours).rightJustified(2, '0') + ':' +
                       QByteArray::number(us / 60000000 % 60).rightJustified(2, '0') + ':' +
                       QByteArray::number(us / 1000000 % 60).rightJustified(2, '0');
        if (us % 1000000) {
            QByteArray fraction = QByteArray::number(us % 1000000).rightJustified(6, '0');
            while (fraction.endsWith('0'))
                fraction.chop(1);
            t += '.' + fraction;
        }
        return t;
    };
    // A time alone turns whole days into hours: serial 1.5 gives days 1 and 12 hours, so
    // "36:00:00".
    if (shown == Shown::Time)
        return clock(days * 24 + micro / 3600000000, micro);
    QDate date;
    // The 1900 count starts at 1899-12-31 below serial 60 and at 1899-12-30 above it. So serial 1
    // gives 1900-01-01 and serial 61 gives 1900-03-01. Serial 60 is printed as text because QDate
    // cannot hold that day.
    if (system1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days == 60)
        return micro ? QByteArray("1900-02-29 ") + clock(micro / 3600000000, micro)
                     : QByteArray("1900-02-29");
    else
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    QByteArray iso = date.toString(Qt::ISODate).toLatin1();
    if (micro)
        iso += ' ' + clock(micro / 3600000000, micro);
    return iso;
}

// An ODF duration "PT12H30M15.5S" (or "-PT...") as "12:30:15.5"; anything
// else unchanged, for the server to judge.
QByteArray clockFromDuration(const QByteArray &duration)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(-?)P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)(\\.\\d+)?S)?$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(duration));
    if (!m.hasMatch())
        return duration;
    // Days fold into hours, and a missing minute or second part becomes 00: "P1DT2H30M" gives
    // "26:30:00". Any fraction of the seconds is appended as written.
    const qint64 hours = m.captured(2).toLongLong() * 24 + m.captured(3).toLongLong();
    return (m.captured(1) + QString::number(hours).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') +
            m.captured(4).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') +
            m.captured(5).rightJustified(2, QLatin1Char('0')) + m.captured(6))
        .toLatin1();
}

// XLSX text escapes characters XML cannot carry (a CR, control characters)
// as _xHHHH_, and an underscore that would read as such as _x005F_.
QString unescapedXlsx(const QString &text)
{
    // A text without "_x" is returned as is, without copying it.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs seven characters with index i+6 inside the text. If the four characters
        // are not hex, the underscore stays an ordinary character and the scan goes on.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

// Each open starts from empty state, so a reader can be reopened. The loaders throw FormatError on
// input they cannot read.
void SheetReader::open(const QString &path, const ReadSettings &settings)
{
    m_rows.clear();
    m_columns.clear();
    m_sheets.clear();
    m_next = 0;
    if (m_kind == Kind::Xlsx)
        loadXlsx(path, settings.part);
    else if (m_kind == Kind::Ods)
        loadOds(path, settings.part);
    else
        loadDocx(path, settings.part);
    // The widest row sets the column count. Shorter rows get NULLs in next(), and a title row
    // shorter than the data leaves the extra names empty.
    size_t width = 0;
    for (const auto &r : m_rows)
        width = std::max(width, r.size());
    // The title cells become names, trimmed; a NULL cell holds empty bytes and gives an empty
    // name. m_next = 1 keeps the title row out of the data.
    if (settings.titleRow && !m_rows.empty()) {
        for (size_t c = 0; c < width; ++c)
            m_columns << (c < m_rows[0].size() ? QString::fromUtf8(m_rows[0][c].second).trimmed()
                                               : QString());
        m_next = 1;
    } else {
        // Without a title, the names run Field1, Field2, ..., one per column of the widest row.
        for (size_t c = 0; c < width; ++c)
            m_columns << QStringLiteral("Field%1").arg(c + 1);
    }
}

QString SheetReader::position() const
{
    // After next() returns m_rows[k], m_next is k+1. That is the 1-based number of the row just
    // handed out, with the title row counted.
    return ReaderText(ReaderTextId::Line, {QString::number(m_next)});
}

bool SheetReader::next(Row &row)
{
    if (m_next >= m_rows.size())
        return false;
    const auto &r = m_rows[m_next++];
    // Every column starts NULL. Only cells the row holds and marks non-null replace that default.
    // The cells view bytes in m_rows, which stay in place until the next open() clears them.
    m_cells.assign(size_t(m_columns.size()), Cell{{}, true});
    for (size_t c = 0; c < r.size() && c < m_cells.size(); ++c)
        if (!r[c].first)
            m_cells[c] = {QByteArrayView(r[c].second), false};
    row = Row(m_cells);
    return true;
}

void SheetReader::loadXlsx(const QString &path, const QString &sheet)
{
    // The steps run in order (relationships, workbook, shared strings, styles, sheet) because each
    // later step needs what the earlier ones found.
    ZipFile zip(path);
    // Sheet names and their files.
    QHash<QString, QString> targets;
    {
        // Maps each relationship Id to its target path; the workbook's sheet entries refer to
        // these ids.
        QXmlStreamReader xml(zip.read("xl/_rels/workbook.xml.rels"));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    QString file;
    bool system1904 = false;
    {
        QXmlStreamReader xml(zip.read("xl/workbook.xml"));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("workbookPr")) {
                const QStringView on = xml.attributes().value(QLatin1String("date1904"));
                // date1904 switches every date cell of the workbook to the 1904 day count.
                system1904 = on == QLatin1String("1") || on == QLatin1String("true");
            } else if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                QString id;
                // The sheet's relationship id is found by the local name "id", whatever its
                // namespace prefix.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                m_sheets << name;
                // The first sheet whose name matches wins; with no name given, the first sheet
                // wins. Every sheet name is still listed in m_sheets.
                if (file.isEmpty() && (sheet.isEmpty() || sheet == name))
                    file = targets.value(id);
            }
        }
        if (xml.hasError())
            xmlFail(xml, QStringLiteral("workbook.xml"));
    }
    // No matching sheet leaves m_rows empty instead of failing, so open() finds no columns.
    if (file.isEmpty())
        return;
    // A leading "/" means a path from the zip root; any other target is relative to xl/.
    if (file.startsWith(QLatin1Char('/')))
        file = file.mid(1);
    else
        file = QStringLiteral("xl/") + file;

    std::vector<QByteArray> shared;
    if (zip.has("xl/sharedStrings.xml")) {
        QXmlStreamReader xml(zip.read("xl/sharedStrings.xml"));
        QByteArray current;
        // Text inside rPh is a phonetic guide and is left out. The other t runs of an si are
        // joined, so a rich-text string reads as its plain text.
        bool inPhonetic = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("si"))
                    current.clear();
                else if (xml.name() == QLatin1String("rPh"))
                    inPhonetic = true;
                else if (xml.name() == QLatin1String("t") && !inPhonetic)
                    current += unescapedXlsx(xml.readElementText()).toUtf8();
            } else if (xml.isEndElement()) {
                // Each closing si appends one entry, so a position in shared equals the
                // shared-string index that cells use.
                if (xml.name() == QLatin1String("si"))
                    shared.push_back(current);
                else if (xml.name() == QLatin1String("rPh"))
                    inPhonetic = false;
            }
        }
        if (xml.hasError())
            xmlFail(xml, QStringLiteral("sharedStrings.xml"));
    }

    // How each cell style shows numbers: dates and times are read as such.
    std::vector<Shown> styleShows;
    if (zip.has("xl/styles.xml")) {
        QXmlStreamReader xml(zip.read("xl/styles.xml"));
        QHash<int, QString> codes;
        // Only xf entries inside cellXfs are cell styles, indexed in the order they appear by a
        // cell's s attribute. A custom code is looked up among the numFmt entries read before that
        // xf.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styleShows.push_back(shownAs(id, codes.value(id)));
            }
        }
        if (xml.hasError())
            xmlFail(xml, QStringLiteral("styles.xml"));
    }

    QXmlStreamReader xml(zip.read(file.toUtf8()));
    int rowNumber = 0;
    Shown shown = Shown::Number;
    std::vector<std::pair<bool, QByteArray>> *row = nullptr;
    QString type;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            // A row without r follows the previous one. A gap, such as r=1 then r=4, adds rows 2
            // and 3 empty, so row numbers keep matching indexes.
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            const int number = r > 0 ? r : rowNumber + 1;
            // Rows the file leaves out are empty rows.
            while (rowNumber + 1 < number) {
                m_rows.emplace_back();
                ++rowNumber;
            }
            m_rows.emplace_back();
            row = &m_rows.back();
            rowNumber = number;
            // Each row resets the column, so cells without r start at column 0.
            column = -1;
        } else if (xml.name() == QLatin1String("c") && row) {
            const QStringView ref = xml.attributes().value(QLatin1String("r"));
            // A cell without r sits right after the previous one; otherwise the letters of its
            // reference set the column.
            column = ref.isEmpty() ? column + 1 : columnOf(ref);
            type = xml.attributes().value(QLatin1String("t")).toString();
            const int style = xml.attributes().value(QLatin1String("s")).toInt();
            // A missing s reads as style 0, and an index past the styles read counts as a plain
            // number.
            shown =
                style >= 0 && size_t(style) < styleShows.size() ? styleShows[size_t(style)] : Shown::Number;
            // Skipped columns are padded with NULL cells so the value can be stored at its own
            // index.
            if (column >= 0 && size_t(column) >= row->size())
                row->resize(size_t(column) + 1, {true, {}});
        } else if ((xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is")) && row &&
                   column >= 0) {
            QByteArray value;
            // An inline string may be split into several t runs, and all of them are joined. The
            // loop stops at the end of is.
            if (xml.name() == QLatin1String("is")) {
                while (!(xml.isEndElement() && xml.name() == QLatin1String("is")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                        value += unescapedXlsx(xml.readElementText()).toUtf8();
                }
            } else {
                value = xml.readElementText().toUtf8();
                // For t="s" the value is an index into the shared strings; a bad index stops the
                // read and names the row.
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    if (!ok || index < 0 || size_t(index) >= shared.size())
                        throw FormatError(
                            ReaderText(ReaderTextId::AtLine,
                                       {QString::number(rowNumber), QStringLiteral("shared string")}));
                    value = shared[size_t(index)];
                } else if (type == QLatin1String("b")) {
                    // Booleans become 1 or 0, and anything other than "1" counts as false.
                    value = value == "1" ? "1" : "0";
                } else if ((type.isEmpty() || type == QLatin1String("n")) && shown != Shown::Number) {
                    bool ok = false;
                    const double serial = value.toDouble(&ok);
                    if (QByteArray iso = ok ? isoFromSerial(serial, shown, system1904) : QByteArray();
                        !iso.isEmpty())
                        value = iso;
                }
            }
            (*row)[size_t(column)] = {false, value};
        }
    }
    if (xml.hasError())
        xmlFail(xml, file);
}

void SheetReader::loadOds(const QString &path, const QString &sheet)
{
    ZipFile zip(path);
    // All of content.xml is scanned in one pass. reading is on only inside the chosen table, and
    // done keeps a later table of the same name from adding rows.
    QXmlStreamReader xml(zip.read("content.xml"));
    bool reading = false, done = false;
    std::vector<std::pair<bool, QByteArray>> *row = nullptr;
    int rowRepeat = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("table")) {
            if (reading)
                done = true;
            reading = false;
            continue;
        }
        if (xml.isEndElement() && xml.name() == QLatin1String("table-row") && reading && row) {
            // Trailing empty cells are no columns; a repeated row is copied.
            while (!row->empty() && row->back().first)
                row->pop_back();
            const auto copy = *row;
            // The row itself is already in m_rows, so repeat-1 copies follow it, at most 999.
            for (int i = 1; i < rowRepeat && i < 1000; ++i)
                m_rows.push_back(copy);
            row = nullptr;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("table")) {
            const QString name = a.value(QLatin1String("table:name")).toString();
            m_sheets << name;
            // Every table is listed, but only the first one that matches, or simply the first
            // table when none is named, is read.
            reading = !done && (sheet.isEmpty() || sheet == name);
        } else if (!reading) {
            continue;
        } else if (xml.name() == QLatin1String("table-row")) {
            m_rows.emplace_back();
            row = &m_rows.back();
            // A missing or zero repeat count reads as 1.
            rowRepeat = std::max(1, a.value(QLatin1String("table:number-rows-repeated")).toInt());
        } else if ((xml.name() == QLatin1String("table-cell") ||
                    xml.name() == QLatin1String("covered-table-cell")) &&
                   row) {
            // Cell repeats are clamped to 1..16384. A long run of empty cells to the sheet edge
            // therefore stays bounded, and the row end trims it.
            const int repeat =
                std::clamp(a.value(QLatin1String("table:number-columns-repeated")).toInt(), 1, 16384);
            const QString type = a.value(QLatin1String("office:value-type")).toString();
            std::pair<bool, QByteArray> cell{true, {}};
            // Typed values come from attributes, not from the shown text; dates keep their ISO
            // form with the T turned into a space.
            if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
                type == QLatin1String("currency"))
                cell = {false, a.value(QLatin1String("office:value")).toUtf8()};
            else if (type == QLatin1String("date"))
                cell = {false, a.value(QLatin1String("office:date-value")).toUtf8().replace('T', ' ')};
            else if (type == QLatin1String("time"))
                cell = {false, clockFromDuration(a.value(QLatin1String("office:time-value")).toUtf8())};
            else if (type == QLatin1String("boolean"))
                cell = {false,
                        a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? "1" : "0"};
            // The text of the cell's paragraphs, lines joined by LF.
            QByteArray text;
            int paragraphs = 0;
            // This loop consumes everything up to the cell's end element, so the outer loop never
            // sees the cell's content or its end.
            while (!xml.atEnd() &&
                   !(xml.isEndElement() && (xml.name() == QLatin1String("table-cell") ||
                                            xml.name() == QLatin1String("covered-table-cell")))) {
                xml.readNext();
                // Every paragraph after the first adds an LF before it. text:s stands for text:c
                // spaces, and at least one.
                if (xml.isStartElement() && xml.name() == QLatin1String("p") && paragraphs++ > 0)
                    text += '\n';
                else if (xml.isStartElement() && xml.name() == QLatin1String("s"))
                    text +=
                        QByteArray(std::max(1, xml.attributes().value(QLatin1String("text:c")).toInt()), ' ');
                else if (xml.isStartElement() && xml.name() == QLatin1String("tab"))
                    text += '\t';
                else if (xml.isStartElement() && xml.name() == QLatin1String("line-break"))
                    text += '\n';
                else if (xml.isCharacters())
                    text += xml.text().toUtf8();
            }
            // A typed value wins over the shown text. An untyped cell takes its text only when it
            // is a string or has a paragraph; otherwise it stays NULL.
            if (cell.first && (type == QLatin1String("string") || paragraphs > 0))
                cell = {false, text};
            // The cell is pushed once for each repeat.
            for (int i = 0; i < repeat; ++i)
                row->push_back(cell);
        }
    }
    if (xml.hasError())
        xmlFail(xml, QStringLiteral("content.xml"));
    // Trailing empty rows, often repeated to the sheet's end, are dropped.
    while (!m_rows.empty() && m_rows.back().empty())
        m_rows.pop_back();
}

void SheetReader::loadDocx(const QString &path, const QString &table)
{
    ZipFile zip(path);
    QXmlStreamReader xml(zip.read("word/document.xml"));
    // Tables are chosen by number, and an empty part means the first. A part that is not a number
    // reads as 0 and chooses none.
    const int chosen = table.isEmpty() ? 1 : table.toInt();
    int depth = 0, count = 0;
    bool reading = false;
    std::vector<std::pair<bool, QByteArray>> *row = nullptr;
    QByteArray cell;
    int paragraphs = 0;
    bool inCell = false;
    bool hasRun = false; // a cell without any run of text is empty: NULL
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("tbl")) {
                // Only top-level tables are counted and listed as parts; depth tracks nesting.
                if (++depth == 1) {
                    ++count;
                    m_sheets << QString::number(count);
                    reading = count == chosen;
                }
            } else if (!reading || depth != 1) {
                // Only the cells of the chosen table's own rows; a nested
                // table's text stays in its cell.
                if (reading && inCell && name == QLatin1String("t"))
                    cell += xml.readElementText().toUtf8();
            } else if (name == QLatin1String("tr")) {
                m_rows.emplace_back();
                row = &m_rows.back();
            } else if (name == QLatin1String("tc") && row) {
                // A new cell resets its text, its paragraph count and its run flag. Its value is
                // stored when its tc ends.
                inCell = true;
                hasRun = false;
                cell.clear();
                paragraphs = 0;
            } else if (inCell && name == QLatin1String("r")) {
                // Any run marks the cell as holding text, even an empty run.
                hasRun = true;
            } else if (inCell && name == QLatin1String("p")) {
                // Paragraphs after the first are preceded by an LF.
                if (paragraphs++ > 0)
                    cell += '\n';
            } else if (inCell && name == QLatin1String("t")) {
                // readElementText consumes the t element's end too.
                cell += xml.readElementText().toUtf8();
            } else if (inCell && name == QLatin1String("tab")) {
                cell += '\t';
            } else if (inCell && (name == QLatin1String("br") || name == QLatin1String("cr"))) {
                cell += '\n';
            }
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("tbl")) {
                // Reading stops at the chosen table's own end; a nested table's end only brings
                // depth back to 1.
                if (--depth == 0)
                    reading = false;
            } else if (reading && depth == 1 && name == QLatin1String("tc") && row) {
                // A cell with no run is NULL; otherwise it holds its text, which may be empty.
                row->push_back({!hasRun, cell});
                inCell = false;
            }
        }
    }
    if (xml.hasError())
        xmlFail(xml, QStringLiteral("document.xml"));
}

} // namespace formats
