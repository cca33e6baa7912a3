#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

// Writers of table data files. A writer gets the columns with their types,
// then the rows one at a time as they arrive from the server, then a finish:
// nothing is held beyond the row being written unless the file format needs
// it (a format whose header carries the row count may count first).
namespace formats {

// What kind of value a column holds, as far as a file format cares.
enum class ValueKind {
    Text,     // character data (CHAR, VARCHAR, TEXT, ENUM, SET, JSON)
    Integer,  // whole numbers, signed or unsigned, up to 64 bits
    Decimal,  // exact decimals (DECIMAL): the server's digits as text
    Float,    // FLOAT, DOUBLE
    Date,     // YYYY-MM-DD
    Time,     // [-]HHH:MM:SS[.ffffff]
    DateTime, // YYYY-MM-DD HH:MM:SS[.ffffff] (DATETIME, TIMESTAMP)
    Year,     // YEAR
    Boolean,  // BIT(1), TINYINT(1) where the caller knows it is a flag
    Binary,   // BINARY, VARBINARY, BLOB, BIT(n): bytes without a character set
};

struct Column
{
    QString name;
    ValueKind kind = ValueKind::Text;
    QString typeName;        // the server's type as text where known ("decimal(30,10)")
    int length = 0;          // display length (characters) the server reports
    int precision = 0;       // digits of a DECIMAL
    int scale = 0;           // digits after the point of a DECIMAL / FLOAT
    bool isUnsigned = false; // an unsigned integer (BIGINT UNSIGNED needs all 64 bits)
};

// One value of a row: the server's own text (UTF-8) for every kind but
// Binary, whose bytes are the value. The view lives until the next row.
struct Cell
{
    QByteArrayView bytes;
    bool null = false;
};
using Row = std::span<const Cell>;

// The settings every writer may take; each uses those that its format has.
struct Settings
{
    // Text files.
    QByteArray recordSeparator = "\r\n";
    QString encoding = QStringLiteral("UTF-8"); // or "Windows-1252" (and others QStringConverter knows)
    QChar delimiter = QLatin1Char(';');
    QChar quote = QLatin1Char('"');
    bool fixedWidth = false;
    bool titleRow = false;
    // Values shown as text (text, HTML, RTF, Word, PDF, ...).
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    bool fourDigitYears = true;
    QString thousandsSeparator = QStringLiteral(".");
    QString decimalSeparator = QStringLiteral(",");
    QString currency = QStringLiteral("DM");
    QString trueText = QStringLiteral("True");
    QString falseText = QStringLiteral("False");
    bool blankZeros = false;
    // Formats that name what they hold (SQL script, XML, LDIF, SQLite, sheets).
    QString tableName;
    QString databaseName;
};

// A failure with a message in the interface language (FormatTexts).
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class TableWriter
{
public:
    virtual ~TableWriter() = default;
    // Opens path (a temporary file beside the chosen one: the caller renames
    // it into place after finish, or removes it after a failure) and writes
    // what comes before the rows. Raises FormatError.
    virtual void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) = 0;
    virtual void writeRow(Row row) = 0;
    // Writes what follows the rows and closes the file; every write error
    // so far is raised here at the latest.
    virtual void finish() = 0;
};

struct WriterInfo
{
    QString id;        // stable, used in saved export presets: "csv", "xlsx", ...
    QString title;     // shown in the wizard (English; the wizard may translate by id)
    QString extension; // without the dot
    QString note;      // shown beside the format, e.g. what is written instead of the named format
    std::function<std::unique_ptr<TableWriter>()> make;
    // What the wizard tells about the chosen settings in this format (in the
    // interface language; empty: nothing), e.g. that only a file beside the
    // output names its character set.
    std::function<QString(const Settings &)> settingsNote = {};
};

// The writers in the order the wizard lists them.
const std::vector<WriterInfo> &Writers();
const WriterInfo *FindWriter(const QString &id);

// Registration, called once by Writers(): each file of writers adds its own.
void AddTextWriters(std::vector<WriterInfo> &writers);
void AddLibraryWriters(std::vector<WriterInfo> &writers);

} // namespace formats
