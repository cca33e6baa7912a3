#include "formats/TableFormat.h"

namespace formats {

// The formats written through a library made for them (XLSX, dBase,
// Paradox, SPSS, SQLite, ...).
void AddLibraryWriters(std::vector<WriterInfo> &) {}

} // namespace formats
