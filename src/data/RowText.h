#pragma once

#include <QString>

class TDataSet;
class TField;

// The text of a field of the current row as the clipboard gets it: the
// value's own text, except binary blobs, which give the grid's marker.
QString FieldClipboardText(const TField &field);

// The current row as one CSV line: every field's clipboard text in double
// quotes (a double quote inside doubled), joined by ";", in field order.
QString RowAsCsv(const TDataSet &dataSet);
