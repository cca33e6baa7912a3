/*
 * Picks the English printf-style message for each LegacyTextId. It hands that message, the id as a
 * number and the arguments to LayerTexts::TextOr, which returns the text shown. The comments on
 * the enum give the arguments each message expects, in the order its %s markers use them.
 */
#include "formats/readers/LegacyTexts.h"

#include "core/LayerTexts.h"

namespace formats {

QString LegacyText(LegacyTextId id, const QStringList &args)
{
    // An id missing from the switch keeps this empty text.
    const char *english = "";
    switch (id) {
    case LegacyTextId::Record:
        english = "Record %s";
        break;
    case LegacyTextId::Row:
        english = "Row %s";
        break;
    case LegacyTextId::Damaged:
        english = "The file %s cannot be read as %s: it is damaged or truncated.";
        break;
    case LegacyTextId::NoSheet:
        english = "The file %s has no sheet %s.";
        break;
    case LegacyTextId::Encrypted:
        english = "The file %s is protected by a password; save it without one and import it again.";
        break;
    case LegacyTextId::BadRecord:
        english = "%s cannot be read: the file is damaged or truncated.";
        break;
    case LegacyTextId::NotFormat:
        english = "The file %s is not in the format %s.";
        break;
    case LegacyTextId::NoSpreadsheet:
        english = "The file %s holds no spreadsheet.";
        break;
    }
    return LayerTexts::TextOr(int(id), english, args);
}

} // namespace formats
