#pragma once

#include <QString>
#include <QStringList>

namespace formats {

// The readers' messages (text ids 9245 on), in the interface language.
enum class ReaderTextId {
    CannotOpen = 9245,      // file, reason
    UnknownEncoding = 9246, // encoding
    NoFieldWidths = 9247,
    BadBytes = 9248, // encoding
    AtLine = 9249,   // line, what
    Line = 9250,     // line
    QuoteNotClosed = 9251,
    TextAfterQuote = 9252,
    TooManyFields = 9253, // found, expected
    LineTooLong = 9254,
};

QString ReaderText(ReaderTextId id, const QStringList &args = {});

} // namespace formats
