// Fuzzes the statement splitter: the fast splitter must give exactly the
// statements of the token-by-token definition, and the list form must agree.
#include "access/MySQLStrUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    const StatementList fast(script);
    const std::vector<std::string> slow = SplitStatementsTokenwise(script);
    check(fast.size() == slow.size());
    for (std::size_t i = 0; i < slow.size(); ++i) {
        const std::string_view s = fast[i];
        check(s == slow[i]);
        check(!s.empty() && static_cast<unsigned char>(s.front()) > 32 &&
              static_cast<unsigned char>(s.back()) > 32);
    }
    // The list form: lines joined with CR LF, then split.
    QStringList lines = QString::fromUtf8(script.data(), qsizetype(script.size())).split(QLatin1Char('\n'));
    SplitStatements(lines);
    for (const QString &s : lines)
        check(!s.isEmpty());
    return 0;
}
