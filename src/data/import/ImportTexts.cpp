#include "data/import/ImportTexts.h"

#include "core/LayerTexts.h"

QString ImportText(ImportTextId id, const QStringList &args)
{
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
    }
    return LayerTexts::TextOr(int(id), english, args);
}
