/*
 * Builds the list of all registered writers once, on first use, and orders it by each id's
 * position in Order; FindWriter looks an id up exactly, case included.
 */
#include "formats/TableFormat.h"

#include <algorithm>

namespace formats {

void AddSqlScriptWriter(std::vector<WriterInfo> &writers);

namespace {

// The wizard's order: the classic formats first, as users of the data window
// know them, then the newer ones.
const char *const Order[] = {"paradox", "dbase", "text", "csv",  "html", "xlsx",  "excelxml", "docx",
                             "sylk",    "dif",   "wk1",  "wq1",  "sql",  "xml",   "sqlite",   "clipboard",
                             "rtf",     "spss",  "pdf",  "ldif", "json", "jsonl", "markdown", "ods"};

int rank(const QString &id)
{
    const auto it = std::find_if(std::begin(Order), std::end(Order),
                                 [&](const char *o) { return id == QLatin1String(o); });
    // An id missing from Order ranks as the array's size, after every listed one; stable_sort
    // keeps writers of equal rank in registration order.
    return int(it - std::begin(Order));
}

} // namespace

const std::vector<WriterInfo> &Writers()
{
    static const std::vector<WriterInfo> writers = [] {
        std::vector<WriterInfo> all;
        AddTextWriters(all);
        AddLibraryWriters(all);
        AddSqlScriptWriter(all);
        std::stable_sort(all.begin(), all.end(),
                         [](const WriterInfo &a, const WriterInfo &b) { return rank(a.id) < rank(b.id); });
        return all;
    }();
    return writers;
}

const WriterInfo *FindWriter(const QString &id)
{
    // The pointer stays valid for the whole run, because the static vector is never changed once
    // built.
    for (const WriterInfo &w : Writers())
        if (w.id == id)
            return &w;
    return nullptr;
}

} // namespace formats
