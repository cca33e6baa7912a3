/*
 * Maps each ImportTextId to its English text and hands the id, that text and the caller's
 * arguments to LayerTexts::TextOr, which decides the returned string. Each "%s" in an English text
 * is a slot that the caller's arguments fill in order; the header's per-id comments give that
 * order.
 */
#include "data/import/ImportTexts.h"

#include "core/LayerTexts.h"

QString ImportText(ImportTextId id, const QStringList &args)
{
    // Starts empty so that an id value outside the cases below still reaches TextOr with an
    // English text, just an empty one.
    const char *english = "";
    switch (id) {
    case ImportTextId::Importing:
        english = "Importing...";
        break;
    case ImportTextId::RowsImported:
        english = "%s rows imported";
        break;
    case ImportTextId::Caption:
        english = "Import into %s";
        break;
    case ImportTextId::Cancelled:
        english = "The import was cancelled; %s rows were imported.";
        break;
    case ImportTextId::Stopped:
        // Two slots: the reason first, then the row count, matching the order noted on Stopped in
        // the header.
        english = "The import stopped: %s. %s rows were imported.";
        break;
    case ImportTextId::File:
        english = "File";
        break;
    case ImportTextId::Format:
        english = "Format";
        break;
    case ImportTextId::Delimiter:
        english = "Delimiter";
        break;
    case ImportTextId::Quote:
        english = "Quote";
        break;
    case ImportTextId::TitleRow:
        english = "Field names in the first row";
        break;
    case ImportTextId::Encoding:
        english = "Encoding";
        break;
    case ImportTextId::FixedWidths:
        english = "Fixed width (field widths, e.g. 10,5,8)";
        break;
    case ImportTextId::DataFormats:
        english =
            "Read numbers, dates and booleans in these formats (date, time, thousands, decimal, currency, "
            "true, false)";
        break;
    case ImportTextId::Skip:
        english = "(skip)";
        break;
    case ImportTextId::Preset:
        english = "Import preset";
        break;
    case ImportTextId::BinaryValues:
        english = "Binary values";
        break;
    case ImportTextId::BinaryAsRead:
        english = "as the file holds them";
        break;
    case ImportTextId::BinaryHex:
        english = "hex (0x...)";
        break;
    case ImportTextId::BinaryBase64:
        english = "base64";
        break;
    case ImportTextId::NumbersFound:
        // The decimal separator comes first, then the thousands one. ImportWizard passes {decimal,
        // thousands}, so with "," and "." the text reads: the numbers use "," as the decimal
        // separator; "." is read as the thousands separator.
        english = "The file's numbers use \"%s\" as the decimal separator; \"%s\" is read as the thousands "
                  "separator.";
        break;
    case ImportTextId::NumbersUnknown:
        english = "The file's numbers do not show which separator marks the decimals: values such as 1.500 "
                  "fail their row until the thousands and decimal separators are chosen.";
        break;
    case ImportTextId::NumbersMixed:
        english = "The file holds numbers with a decimal point and numbers with a decimal comma: values "
                  "that do not fit the chosen separators fail their row.";
        break;
    }
    // The int cast passes the enum's own number, from 9255 on, as the text id.
    return LayerTexts::TextOr(int(id), english, args);
}
