#pragma once

#include <QString>

class TDataSet;
class TField;

// The text of a field of the current row as the clipboard gets it: the
// value's own text; a binary blob as "0x" and its bytes in hex (empty for
// NULL).
QString FieldClipboardText(const TField &field);

// The current row as one CSV line, fields joined by ";" in field order: NULL
// as an empty field without quotes, every other value's clipboard text in
// double quotes (a double quote inside doubled), so '' reads "".
QString RowAsCsv(const TDataSet &dataSet);
