#include "formats/TableFormat.h"

namespace formats {

void AddXlsxWriter(std::vector<WriterInfo> &writers);
void AddDocxWriter(std::vector<WriterInfo> &writers);
void AddOdsWriter(std::vector<WriterInfo> &writers);
void AddPdfWriter(std::vector<WriterInfo> &writers);
void AddDbaseWriter(std::vector<WriterInfo> &writers);
void AddParadoxWriter(std::vector<WriterInfo> &writers);
void AddSpssWriter(std::vector<WriterInfo> &writers);
void AddSqliteWriter(std::vector<WriterInfo> &writers);

// The formats written through a library made for them (XLSX, dBase,
// Paradox, SPSS, SQLite) or packed as zip + XML (DOCX, ODS), and PDF.
void AddLibraryWriters(std::vector<WriterInfo> &writers)
{
    AddXlsxWriter(writers);
    AddDocxWriter(writers);
    AddOdsWriter(writers);
    AddPdfWriter(writers);
    AddDbaseWriter(writers);
    AddParadoxWriter(writers);
    AddSpssWriter(writers);
    AddSqliteWriter(writers);
}

} // namespace formats
