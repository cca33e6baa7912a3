// Fuzzes the SQL tokenizer with the standard and with input-chosen
// configurations, and the value-text readers and writers.
//
// Input: one flag byte; with flag 1 a configuration follows up to a 0x01 byte:
// seven fields separated by 0x02 (operators, hex prefix, line comments, block
// starts, block ends, macro starts, macro ends), entries separated by 0x03.
// The rest is the text.
#include "access/MySQLStrUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

QStringList entries(std::string_view field)
{
    QStringList list;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= field.size(); ++i)
        if (i == field.size() || field[i] == '\x03') {
            list << QString::fromUtf8(field.data() + start, qsizetype(i - start));
            start = i + 1;
        }
    return list;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void tokenize(TBasicParser &parser, std::string_view text, bool lineFlag)
{
    parser.Reset(text);
    const std::string_view held = parser.Text();
    check(held.size() <= text.size());
    std::size_t previousEnd = 0;
    for (std::size_t steps = 0;; ++steps) {
        check(steps <= held.size() + 1);
        const int kind = parser.NextToken(lineFlag);
        const auto start = std::size_t(parser.Position() - parser.BaseOffset());
        const auto end = std::size_t(parser.TokenEnd());
        check(start >= previousEnd && start <= end && end <= held.size());
        // Only blanks lie between tokens; line feeds only when they are skipped.
        for (std::size_t i = previousEnd; i < start; ++i)
            check(held[i] >= 1 && held[i] <= 32 && (lineFlag || held[i] != '\n'));
        if (kind == tkEnd) {
            check(start == held.size() && end == held.size());
            check(parser.NextToken(lineFlag) == tkEnd);
            break;
        }
        check(end > start); // every token moves the scan on
        const std::string_view view = parser.TokenView();
        if (kind == tkLineBreak)
            check(view == " " && held[start] == '\n');
        else
            check(view.data() == held.data() + start && view.size() == end - start);
        if (steps % 7 == 0)
            (void)parser.TokenText();
        previousEnd = end;
    }
}

void values(std::string_view bytes)
{
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    for (const auto parse : {ParseDate, ParseTime, ParseDateTime, ParseTimestamp}) {
        const TTimeStamp t = parse(text);
        check(t.Date >= 0 && t.Time >= 0 && t.Time < 86'400'000);
        check(t.Date == 0 || t.ToDate().isValid());
        (void)FormatDate(t), (void)FormatTime(t), (void)FormatDateTime(t, t.Time % 2);
    }
    try {
        const double v = StrToFloatDot(text);
        check(!std::isnan(v));
    } catch (const EConvertError &) {
    }
    (void)ExtractToken(int(bytes.size() % 5), text, QStringLiteral(",;()"));
    TSBStringList list;
    list.SetLineSeparator(text.left(2));
    list.SetText(text);
    (void)list.Text();
    (void)HexLiteral(bytes.data(), qsizetype(bytes.size()));

    if (bytes.size() >= sizeof(double)) {
        double x;
        std::memcpy(&x, bytes.data(), sizeof x);
        const QString s = FloatToStrDot(x);
        if (std::fabs(x) < 1e308) {               // nearer DBL_MAX the 15-digit text rounds past it
            const double back = StrToFloatDot(s); // must read its own output
            check(back == x || std::fabs(back - x) <= 1e-14 * std::fabs(x));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view in(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::uint8_t flags = data[0];
    TBasicParser parser;
    if (flags & 1) {
        const std::size_t stop = in.find('\x01');
        const std::string_view config = in.substr(0, stop);
        in = stop == std::string_view::npos ? std::string_view() : in.substr(stop + 1);
        std::string_view fields[7];
        std::size_t start = 0, field = 0;
        for (std::size_t i = 0; i <= config.size() && field < 7; ++i)
            if (i == config.size() || config[i] == '\x02') {
                fields[field++] = config.substr(start, i - start);
                start = i + 1;
            }
        parser.SetOperators(entries(fields[0]));
        parser.SetHexPrefix(QString::fromUtf8(fields[1].data(), qsizetype(fields[1].size())));
        parser.SetLineComments(entries(fields[2]));
        parser.SetBlockCommentStarts(entries(fields[3]));
        parser.SetBlockCommentEnds(entries(fields[4]));
        parser.SetMacroStarts(entries(fields[5]));
        parser.SetMacroEnds(entries(fields[6]));
    } else {
        parser.ConfigureForSql();
    }
    parser.SetBaseOffset(flags >> 4);
    tokenize(parser, in, flags & 2);
    if (flags & 4)
        values(in);
    return 0;
}
