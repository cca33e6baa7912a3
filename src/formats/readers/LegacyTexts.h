#pragma once

#include <QString>
#include <QStringList>

namespace formats {

// The messages of the Paradox, XLS and Lotus/Quattro readers (text ids
// 9283 on), in the interface language.
enum class LegacyTextId {
    Record = 9283,        // number
    Row = 9284,           // number
    Damaged = 9285,       // file, format
    NoSheet = 9286,       // file, sheet
    Encrypted = 9287,     // file
    BadRecord = 9288,     // "Record 4"
    NotFormat = 9289,     // file, format
    NoSpreadsheet = 9290, // file
};

QString LegacyText(LegacyTextId id, const QStringList &args = {});

} // namespace formats
