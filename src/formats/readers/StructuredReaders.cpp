/*
 * Registers eight reader entries. Each entry has a key, a display name, its file extensions, a
 * false flag and a factory lambda. Three entries share SheetReader and pass it the container kind.
 * JsonReader gets false for the json entry and true for the jsonl entry.
 */
#include "formats/TableReader.h"
#include "formats/readers/DbaseReader.h"
#include "formats/readers/HtmlReader.h"
#include "formats/readers/JsonReader.h"
#include "formats/readers/SheetReaders.h"
#include "formats/readers/SqliteReader.h"

namespace formats {

// Appends to readers without clearing it, so these entries go after any already there, in this
// order.
void AddStructuredReaders(std::vector<ReaderInfo> &readers)
{
    // Each factory builds a new reader owned by the returned unique_ptr, so every call starts from
    // a fresh reader with no state left from another file.
    readers.push_back({QStringLiteral("dbase"), QStringLiteral("dBase"), {QStringLiteral("dbf")}, false, [] {
                           return std::unique_ptr<TableReader>(new DbaseReader);
                       }});
    readers.push_back({QStringLiteral("html"),
                       QStringLiteral("HTML"),
                       {QStringLiteral("html"), QStringLiteral("htm")},
                       false,
                       [] { return std::unique_ptr<TableReader>(new HtmlReader); }});
    readers.push_back(
        {QStringLiteral("xlsx"), QStringLiteral("Excel (XLSX)"), {QStringLiteral("xlsx")}, false, [] {
             return std::unique_ptr<TableReader>(new SheetReader(SheetReader::Kind::Xlsx));
         }});
    readers.push_back({QStringLiteral("ods"),
                       QStringLiteral("OpenDocument spreadsheet"),
                       {QStringLiteral("ods")},
                       false,
                       [] { return std::unique_ptr<TableReader>(new SheetReader(SheetReader::Kind::Ods)); }});
    readers.push_back(
        {QStringLiteral("docx"), QStringLiteral("Word (DOCX)"), {QStringLiteral("docx")}, false, [] {
             return std::unique_ptr<TableReader>(new SheetReader(SheetReader::Kind::Docx));
         }});
    readers.push_back({QStringLiteral("json"), QStringLiteral("JSON"), {QStringLiteral("json")}, false, [] {
                           return std::unique_ptr<TableReader>(new JsonReader(false));
                       }});
    readers.push_back({QStringLiteral("jsonl"),
                       QStringLiteral("JSON Lines"),
                       {QStringLiteral("jsonl"), QStringLiteral("ndjson")},
                       false,
                       [] { return std::unique_ptr<TableReader>(new JsonReader(true)); }});
    readers.push_back({QStringLiteral("sqlite"),
                       QStringLiteral("SQLite"),
                       {QStringLiteral("sqlite"), QStringLiteral("sqlite3"), QStringLiteral("db")},
                       false,
                       [] { return std::unique_ptr<TableReader>(new SqliteReader); }});
}

} // namespace formats
