/*
 * Registers the WK1 format, whose factory builds the shared Lotus sheet writer with
 * MakeLotusSheet(false).
 */
#include "formats/text/LotusSheet.h"
#include "formats/text/TextWriterList.h"

namespace formats::text {

void AddWk1Writer(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("wk1"), QStringLiteral("Lotus 1-2-3 (WK1)"), QStringLiteral("wk1"), {}, [] {
             return MakeLotusSheet(false);
         }});
}

} // namespace formats::text
