/*
 * Maps each reader message id to its English wording, with %s slots for the arguments. The numeric
 * id, that wording and the arguments then go to LayerTexts::TextOr, whose result is returned.
 */
#include "formats/readers/ReaderTexts.h"

#include "core/LayerTexts.h"

namespace formats {

QString ReaderText(ReaderTextId id, const QStringList &args)
{
    // An id not among the cases keeps this empty wording.
    const char *english = "";
    switch (id) {
    case ReaderTextId::CannotOpen:
        english = "The file %s cannot be opened (%s).";
        break;
    case ReaderTextId::UnknownEncoding:
        english = "The encoding %s is not known.";
        break;
    case ReaderTextId::NoFieldWidths:
        english = "Fixed-width text needs the width of each field.";
        break;
    case ReaderTextId::BadBytes:
        english = "the text is not valid %s; choose the file's encoding";
        break;
    case ReaderTextId::AtLine:
        english = "Line %s: %s";
        break;
    case ReaderTextId::Line:
        english = "Line %s";
        break;
    case ReaderTextId::QuoteNotClosed:
        english = "a quoted value is not closed";
        break;
    case ReaderTextId::TextAfterQuote:
        english = "text follows the closing quote of a value";
        break;
    case ReaderTextId::TooManyFields:
        english = "%s fields where there are %s columns";
        break;
    case ReaderTextId::LineTooLong:
        english = "text beyond the last field";
        break;
    }
    // The enum values double as the text ids, so the int cast is the id passed on.
    return LayerTexts::TextOr(int(id), english, args);
}

} // namespace formats
