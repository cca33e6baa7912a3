// Statement splitter throughput on a generated SQL script of about 50 MB
// (multi-row INSERTs with quoted strings holding ";" and escaped quotes,
// comments, backquoted names), against the fastest possible pass over the same
// buffer: a plain memchr loop for ";". Prints every figure and one line
// "ratio NAME VALUE" per ratio (time of NAME divided by the memchr pass, so
// 1 would be as fast as memchr). The memchr pass runs right before each
// timed run, and each ratio is the median of the per-round ratios.
#include "access/StatementSplitter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Deterministic, so every run splits the same script.
class Rng
{
public:
    std::uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }

private:
    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

struct Script
{
    std::string text;
    std::size_t statements = 0;
};

Script makeScript(std::size_t targetBytes)
{
    static const char *words[] = {"Widget",         "large", "blue; red",  "it\\'s",
                                  "\\\"quoted\\\"", "a;b;c", "Grüße",      "x -- not a comment",
                                  "/* kept */",     "#7",    "C:\\\\path", "done."};
    Rng rng;
    Script s;
    s.text.reserve(targetBytes + 4096);
    std::size_t id = 0;
    while (s.text.size() < targetBytes) {
        s.text += "-- order items, next batch; generated\n";
        s.text += "/* columns: id, name, note; price */\n";
        s.text += "INSERT INTO `shop`.`order;items` (`id`, `name`, `note`, `price`) VALUES\n";
        const std::size_t rows = 20 + rng.below(60);
        for (std::size_t r = 0; r < rows; ++r) {
            char number[32];
            std::snprintf(number, sizeof number, "(%zu, '", ++id);
            s.text += number;
            for (std::size_t w = 1 + rng.below(4); w > 0; --w) {
                s.text += words[rng.below(std::size(words))];
                s.text += ' ';
            }
            s.text += "', \"";
            s.text += words[rng.below(std::size(words))];
            std::snprintf(number, sizeof number, "\", %zu.%zu)", rng.below(100000), rng.below(100));
            s.text += number;
            s.text += r + 1 < rows ? ",\n" : ";\n";
        }
        ++s.statements;
        if (rng.below(4) == 0) {
            s.text += "# check\nSELECT COUNT(*) FROM `shop`.`order;items` WHERE note <> 'a;b';\n";
            ++s.statements;
        }
    }
    return s;
}

double seconds(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Time of run and its ratio to the peer, measured right before it in each
// round, so that both see the same load on the machine; medians of both.
struct Figure
{
    double time, ratio;
};

Figure measure(int rounds, const std::function<void()> &peer, const std::function<void()> &run)
{
    std::vector<double> times, ratios;
    for (int i = 0; i < rounds; ++i) {
        const double p = seconds(peer);
        const double t = seconds(run);
        times.push_back(t);
        ratios.push_back(t / p);
    }
    return {median(times), median(ratios)};
}

} // namespace

int main()
{
    const Script script = makeScript(50u << 20);
    const std::string_view text = script.text;
    const double mb = double(text.size()) / (1 << 20);
    std::printf("script: %.1f MB, %zu statements\n", mb, script.statements);

    std::size_t semicolons = 0;
    const auto memchrPass = [&] {
        std::size_t count = 0;
        const char *p = text.data(), *end = p + text.size();
        while ((p = static_cast<const char *>(std::memchr(p, ';', std::size_t(end - p))))) {
            ++count;
            ++p;
        }
        semicolons = count;
    };
    const Figure memchrFigure = measure(
        9, [] {}, memchrPass);

    StatementList reused;
    const Figure split = measure(9, memchrPass, [&] { reused.Split(text); });
    std::size_t fresh = 0;
    const Figure freshList = measure(5, memchrPass, [&] { fresh = StatementList(text).size(); });

    // The list form: script lines in, statements out as texts.
    const QStringList lines = QString::fromUtf8(text.data(), qsizetype(text.size())).split(QLatin1Char('\n'));
    qsizetype listed = 0;
    const Figure listForm = measure(5, memchrPass, [&] {
        QStringList list = lines;
        SplitStatements(list);
        listed = list.size();
    });

    if (reused.size() != script.statements || fresh != script.statements ||
        std::size_t(listed) != script.statements) {
        std::printf("error: statement counts differ: expected %zu, split %zu, new list %zu, list form %lld\n",
                    script.statements, reused.size(), fresh, static_cast<long long>(listed));
        return 1;
    }

    auto report = [&](const char *name, double t) {
        std::printf("%-28s %9.2f ms %9.1f MB/s\n", name, t * 1e3, mb / t);
    };
    std::printf("semicolons (memchr): %zu\n", semicolons);
    report("memchr pass for ';'", memchrFigure.time);
    report("StatementList::Split", split.time);
    report("StatementList (new list)", freshList.time);
    report("SplitStatements (list form)", listForm.time);
    std::printf("ratio split_vs_memchr %.2f\n", split.ratio);
    std::printf("ratio split_new_list_vs_memchr %.2f\n", freshList.ratio);
    std::printf("ratio split_list_form_vs_memchr %.2f\n", listForm.ratio);
    return 0;
}
