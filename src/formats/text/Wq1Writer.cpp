/*
 * Registers the WQ1 format, whose factory builds the shared Lotus sheet writer with
 * MakeLotusSheet(true).
 */
#include "formats/text/LotusSheet.h"
#include "formats/text/TextWriterList.h"

namespace formats::text {

void AddWq1Writer(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("wq1"), QStringLiteral("Quattro Pro (WQ1)"), QStringLiteral("wq1"), {}, [] {
             return MakeLotusSheet(true);
         }});
}

} // namespace formats::text
