#include "formats/TableFormat.h"

namespace formats {

// The formats written by our own code (text, HTML, XML, spreadsheet
// exchange texts, ...).
void AddTextWriters(std::vector<WriterInfo> &) {}

} // namespace formats
