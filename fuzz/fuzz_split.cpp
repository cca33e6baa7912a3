// Fuzzes the statement splitter against the plain reference splitter of the
// tests: every form (UTF-8 list, QString, list of lines) must give exactly
// the reference's statements, and no statement is empty or starts or ends
// with a blank.
#include "access/ReferenceSplitter.h"
#include "access/StatementSplitter.h"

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

std::vector<std::string> latin1(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &s : list)
        out.push_back(s.toLatin1().toStdString());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> expected = reference::Split(script);

    const StatementList fast(script);
    check(fast.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string_view s = fast[i];
        check(s == expected[i]);
        check(!s.empty() && s != ";" && static_cast<unsigned char>(s.front()) > 32 &&
              static_cast<unsigned char>(s.back()) > 32);
    }

    // The UTF-16 forms see the bytes as Latin-1, one character each.
    const QString text = QString::fromLatin1(script.data(), qsizetype(script.size()));
    check(latin1(SplitStatementsOf(text)) == expected);
    QStringList lines = text.split(QLatin1Char('\n'));
    std::string joined;
    for (const QString &line : lines)
        joined += line.toLatin1().toStdString() + "\r\n";
    SplitStatements(lines);
    check(latin1(lines) == reference::Split(joined));
    return 0;
}
