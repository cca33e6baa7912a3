#pragma once

#include "formats/TableFormat.h"

#include <memory>

namespace formats::text {

// The worksheets of Lotus 1-2-3 release 2 (WK1) and Quattro Pro for DOS
// (WQ1): the same small binary records, told apart by the version in the
// first record.
std::unique_ptr<TableWriter> MakeLotusSheet(bool quattro);

// The labels' LMBCS text as written above (ASCII, code page 850 in one
// byte, group 0x14 as UCS-2), for the reader of these sheets.
QString DecodeLmbcs(QByteArrayView bytes);

} // namespace formats::text
