/*
 * Registers the XML, Access and ODBC readers, in that order, each with a factory that makes a
 * fresh reader on every call.
 */
#include "formats/TableReader.h"
#include "formats/readers/MdbReader.h"
#include "formats/readers/OdbcReader.h"
#include "formats/readers/XmlReader.h"

namespace formats {

void AddDatabaseReaders(std::vector<ReaderInfo> &readers)
{
    readers.push_back({QStringLiteral("xml"), QStringLiteral("XML"), {QStringLiteral("xml")}, false, [] {
                           return std::unique_ptr<TableReader>(new XmlReader);
                       }});
    readers.push_back({QStringLiteral("access"),
                       QStringLiteral("Access"),
                       {QStringLiteral("mdb"), QStringLiteral("accdb")},
                       false,
                       [] { return std::unique_ptr<TableReader>(new MdbReader); }});
    // The ODBC entry lists no file extensions and, unlike the other two, passes one more field,
    // set to true.
    readers.push_back({QStringLiteral("odbc"),
                       QStringLiteral("ODBC data source"),
                       {},
                       false,
                       [] { return std::unique_ptr<TableReader>(new OdbcReader); },
                       true});
}

} // namespace formats
