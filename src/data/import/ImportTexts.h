#pragma once

#include <QString>
#include <QStringList>

// The import's own texts (ids 9255 on), in the interface language.
enum class ImportTextId {
    Importing = 9255,    // the progress title
    RowsImported = 9256, // count
    Caption = 9257,      // table
    Cancelled = 9258,    // count
    Stopped = 9259,      // reason, count
    File = 9260,
    Format = 9261,
    Delimiter = 9262,
    Quote = 9263,
    TitleRow = 9264,
    Encoding = 9265,
    FixedWidths = 9266,
    DataFormats = 9267,
    Skip = 9268,
    Preset = 9269,
    BinaryValues = 9606,
    BinaryAsRead = 9607,
    BinaryHex = 9608,
    BinaryBase64 = 9609,
    NumbersFound = 9610,   // decimal separator, thousands separator
    NumbersUnknown = 9611, // no value tells, some read either way
    NumbersMixed = 9612,   // values of both conventions
};

QString ImportText(ImportTextId id, const QStringList &args = {});
