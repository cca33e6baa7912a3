#pragma once

#include "formats/TableFormat.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Readers of table data files: the counterpart of the writers. A reader is
// opened on a file, names the columns it found, then hands out the rows one
// at a time, front to back; nothing but the row being read is held, so a
// file of any size streams through.
namespace formats {

// How a file spells the bytes of a binary value: as the reader hands them
// out (formats that hold bytes, or decode them as the file marks them),
// as "0x" and hex digits (what our text and sheet writers write), or in
// base64 (JSON).
enum class BinaryForm { AsRead, Hex, Base64 };

// The writers' settings plus what only reading needs.
struct ReadSettings : Settings
{
    // How values for binary and BIT columns are spelled in the file (the
    // wizard starts from the format's own, ReaderInfo::binaryForm).
    BinaryForm binaryForm = BinaryForm::AsRead;
    // Fixed-width text: the width of each field in characters, left to
    // right (blanks on the right of a value are padding).
    std::vector<int> fieldWidths;
    // A sheet, table or data source name of formats that hold several;
    // empty: the first.
    QString part;
    // The password of a data source; handed to the driver only, never
    // saved with the settings or shown.
    QString password;
    ReadSettings() { recordSeparator = "\r\n"; }
};

class TableReader
{
public:
    virtual ~TableReader() = default;
    // Opens path and reads as far as the column names. Raises FormatError
    // naming what is wrong with the file.
    virtual void open(const QString &path, const ReadSettings &settings) = 0;
    // The columns of the file: the title row's names, or Field1, Field2, ...
    virtual const QStringList &columns() const = 0;
    // The next row: one cell per column (missing ones null), UTF-8 text for
    // every value; valid until the next call. False at the end of the file.
    // Raises FormatError naming the line or record that is malformed.
    virtual bool next(Row &row) = 0;
    // Where the reader is, for messages: "line 12", "record 4".
    virtual QString position() const = 0;
    // The parts a file holds (sheets, tables); empty for formats of one.
    virtual QStringList parts() const { return {}; }
};

struct ReaderInfo
{
    QString id;                // the writer's id for the same format: "csv", "xlsx", ...
    QString title;             // shown in the wizard
    QStringList extensions;    // without the dot, lower case
    bool textSettings = false; // delimiter, quote, encoding and title row apply
    std::function<std::unique_ptr<TableReader>()> make;
    bool dataSource = false; // open() takes a data source (DSN or connection string), not a file
    // Numbers, dates and flags come typed (C-locale digits, ISO dates, 1/0),
    // never as display text: the wizard's data formats (decimal comma,
    // thousands point) must not be applied to them, or 12.345 becomes 12345.
    bool typedValues = false;
    // How the file spells binary values, as our own writer of the format does.
    BinaryForm binaryForm = BinaryForm::Hex;
};

// The readers in the order the wizard lists them.
const std::vector<ReaderInfo> &Readers();
const ReaderInfo *FindReader(const QString &id);
// The reader for a file: by its first bytes where they tell, else by its
// extension; null when neither does.
const ReaderInfo *GuessReader(const QString &path);

// Registration, called once by Readers(): each file of readers adds its own.
void AddTextReaders(std::vector<ReaderInfo> &readers);
void AddStructuredReaders(std::vector<ReaderInfo> &readers);
void AddDatabaseReaders(std::vector<ReaderInfo> &readers);
// Paradox, Excel 97-2003 (XLS), Lotus 1-2-3 and Quattro Pro.
void AddLegacyReaders(std::vector<ReaderInfo> &readers);

} // namespace formats
