#include "access/StatementSplitter.h"

#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One state machine serves both text forms: UTF-8 bytes (StatementList) and
// UTF-16 code units (the QString forms, which so never convert the script).
// It reads a script as a sequence of chunks and keeps its state between
// them; the list form feeds each line as a chunk and its CR LF through
// lineBreak(). A look-ahead past the end of a chunk reads NUL, which for every
// rule means the same as the CR that really follows a line there.
//
// The bulk of a script is string contents and runs of ordinary characters, so
// each state first skips what it can with a vector scan and hands the one
// character that needs a decision to step(). While a "/*!" is open everything
// goes through step(), which is the rule book; the scans only ever stop
// earlier than necessary, never later.

namespace {

using Span = StatementList::Span;

template <typename Char> unsigned code(Char c)
{
    return static_cast<std::make_unsigned_t<Char>>(c);
}

template <typename Char> bool isBlank(Char c) // 1 .. 32
{
    return code(c) - 1u < 32u;
}

template <typename Char> bool isClientBlank(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A blank in the middle of ordinary text is copied as it is when the next
// character is ordinary too; before another blank or what may start a
// comment or be dropped it is left to step(), which turns the whole run into
// one blank.
template <typename Char> bool isNormalSpecial(Char c, Char next)
{
    switch (code(c)) {
    case ' ':
        return isBlank(next) || next == 0 || next == '-' || next == '#' || next == '/' || next == '\\';
    case ';':
    case '\'':
    case '"':
    case '`':
    case '#':
    case '-':
    case '/':
    case '*':
    case '[':
    case '\\':
        return true;
    default:
        return code(c) <= 32;
    }
}

#if defined(__SSE2__)

template <typename Char> struct Lanes;

template <> struct Lanes<char>
{
    static constexpr std::size_t count = 16;
    static __m128i splat(char c) { return _mm_set1_epi8(c); }
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static __m128i atMost32(__m128i a) { return _mm_cmpeq_epi8(_mm_min_epu8(a, _mm_set1_epi8(32)), a); }
    static unsigned first(unsigned mask) { return unsigned(__builtin_ctz(mask)); }
};

template <> struct Lanes<char16_t>
{
    static constexpr std::size_t count = 8;
    static __m128i splat(char16_t c) { return _mm_set1_epi16(short(c)); }
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static __m128i atMost32(__m128i a)
    {
        return _mm_cmpeq_epi16(_mm_subs_epu16(a, _mm_set1_epi16(32)), _mm_setzero_si128());
    }
    static unsigned first(unsigned mask) { return unsigned(__builtin_ctz(mask)) / 2; }
};

template <typename Char> __m128i load(const Char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

#endif

// Index of the first of a, b or NUL in s[i..n), or n.
template <typename Char> std::size_t findAny(const Char *s, std::size_t i, std::size_t n, Char a, Char b)
{
#if defined(__SSE2__)
    using L = Lanes<Char>;
    const __m128i va = L::splat(a), vb = L::splat(b), zero = _mm_setzero_si128();
    for (; i + L::count <= n; i += L::count) {
        const __m128i x = load(s + i);
        const unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(L::eq(x, va), L::eq(x, vb)), L::eq(x, zero))));
        if (mask)
            return i + L::first(mask);
    }
#endif
    while (i < n && s[i] != a && s[i] != b && s[i] != 0)
        ++i;
    return i;
}

// Index of the first character in s[i..n) that isNormalSpecial, or n.
template <typename Char> std::size_t plainRun(const Char *s, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    using L = Lanes<Char>;
    const __m128i space = L::splat(' '), semicolon = L::splat(';'), quote = L::splat('\''),
                  dquote = L::splat('"'), backquote = L::splat('`'), hash = L::splat('#'),
                  minus = L::splat('-'), slash = L::splat('/'), star = L::splat('*'), bracket = L::splat('['),
                  backslash = L::splat('\\');
    // The next character is read too, so one more must be there.
    for (; i + L::count < n; i += L::count) {
        const __m128i x = load(s + i), next = load(s + i + 1);
        const __m128i nextBreaks =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(L::atMost32(next), L::eq(next, minus)),
                                      _mm_or_si128(L::eq(next, hash), L::eq(next, slash))),
                         L::eq(next, backslash));
        const __m128i plainSpace = _mm_andnot_si128(nextBreaks, L::eq(x, space));
        __m128i special = _mm_andnot_si128(plainSpace, L::atMost32(x));
        special = _mm_or_si128(special, _mm_or_si128(L::eq(x, semicolon), L::eq(x, quote)));
        special = _mm_or_si128(special, _mm_or_si128(L::eq(x, dquote), L::eq(x, backquote)));
        special = _mm_or_si128(special, _mm_or_si128(L::eq(x, hash), L::eq(x, minus)));
        special = _mm_or_si128(special, _mm_or_si128(L::eq(x, slash), L::eq(x, star)));
        special = _mm_or_si128(special, _mm_or_si128(L::eq(x, bracket), L::eq(x, backslash)));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(special)))
            return i + L::first(mask);
    }
#endif
    for (; i < n; ++i)
        if (isNormalSpecial(s[i], i + 1 < n ? s[i + 1] : Char(0)))
            return i;
    return n;
}

template <typename Char> class Splitter
{
public:
    using Buffer = std::basic_string<Char>;

    Splitter(Buffer &out, std::vector<Span> &spans) : m_out(out), m_spans(spans) {}

    void feed(const Char *s, std::size_t n)
    {
        if (m_done)
            return;
        std::size_t i = 0;
        if (m_escape && n > 0) {
            m_escape = false;
            i = escaped(s, 0, n);
        }
        while (i < n && !m_done) {
            if (!m_versionComment)
                i = skip(s, i, n);
            if (i < n)
                i = step(s, i, n);
        }
    }

    // The CR LF between two lines of the list form; the same as feeding it.
    void lineBreak()
    {
        if (m_done)
            return;
        m_versionComment = false;
        switch (m_state) {
        case Normal:
            m_separated = true;
            break;
        case Quoted:
        case Backquoted:
        case Macro:
            m_escape = false; // an escaped CR is kept like any other
            m_out.push_back('\r');
            m_out.push_back('\n');
            break;
        case LineComment:
            m_state = Normal;
            break;
        case BlockComment:
            break;
        }
    }

    void finish() { endStatement(); }

private:
    enum State : std::uint8_t { Normal, Quoted, Backquoted, LineComment, BlockComment, Macro };

    static Char at(const Char *s, std::size_t i, std::size_t n) { return i < n ? s[i] : Char(0); }
    static bool opensVersionComment(const Char *s, std::size_t i, std::size_t n)
    {
        return s[i] == '/' && at(s, i + 1, n) == '*' && at(s, i + 2, n) == '!';
    }
    static bool opensComment(const Char *s, std::size_t i, std::size_t n)
    {
        if (s[i] != '/' || at(s, i + 1, n) != '*')
            return false;
        const Char c = at(s, i + 2, n);
        return c != '!' && !(c == 'M' && at(s, i + 3, n) == '!');
    }
    static bool closesComment(const Char *s, std::size_t i, std::size_t n)
    {
        return s[i] == '*' && at(s, i + 1, n) == '/';
    }

    bool statementEmpty() const { return m_out.size() == m_statementStart; }

    void keep(Char c)
    {
        if (m_separated) {
            if (!statementEmpty())
                m_out.push_back(' ');
            m_separated = false;
        }
        m_out.push_back(c);
    }

    // Ordinary text of the Normal state; a leading blank in it stands for the
    // separation before it.
    void keepRun(const Char *p, std::size_t length)
    {
        if (m_separated) {
            if (!statementEmpty() && p[0] != ' ')
                m_out.push_back(' ');
            m_separated = false;
        }
        m_out.append(p, length);
    }

    // Skips what the current state can take without a decision.
    std::size_t skip(const Char *s, std::size_t i, std::size_t n)
    {
        std::size_t j = i;
        switch (m_state) {
        case Normal:
            j = plainRun(s, i, n);
            if (j > i)
                keepRun(s + i, j - i);
            return j;
        case Quoted:
            j = findAny(s, i, n, m_quote, Char('\\'));
            break;
        case Backquoted:
            j = findAny(s, i, n, Char('`'), Char('`'));
            break;
        case LineComment:
            return findAny(s, i, n, Char('\n'), Char('\n'));
        case BlockComment:
            return findAny(s, i, n, Char('*'), Char('/'));
        case Macro:
            return i;
        }
        m_out.append(s + i, j - i);
        return j;
    }

    // The character after a backslash in a string.
    std::size_t escaped(const Char *s, std::size_t i, std::size_t n)
    {
        if (i >= n) {
            m_escape = true;
            return i;
        }
        if (s[i] == 0) {
            m_done = true;
            return n;
        }
        if (s[i] == '\n')
            m_versionComment = false;
        m_out.push_back(s[i]);
        return i + 1;
    }

    // Decides on the character at s[i]; returns where to go on.
    std::size_t step(const Char *s, std::size_t i, std::size_t n)
    {
        const Char c = s[i];
        if (c == 0) {
            m_done = true;
            return n;
        }
        if (c == '\n')
            m_versionComment = false; // the client forgets it at every line end
        switch (m_state) {
        case Normal:
            if (c == ';') {
                keep(c);
                endStatement();
                return i + 1;
            }
            if (c == '#' || (c == '-' && at(s, i + 1, n) == '-' &&
                             (at(s, i + 2, n) == 0 || isClientBlank(at(s, i + 2, n)) || statementEmpty()))) {
                m_state = LineComment;
                m_separated = true;
                return i + 1;
            }
            if (opensComment(s, i, n)) {
                m_state = BlockComment;
                m_separated = true;
                return i + 2;
            }
            if (isBlank(c)) {
                m_separated = true;
                return i + 1;
            }
            if (c == '\\' && at(s, i + 1, n) == '-')
                return i + 2; // the sandbox switch
            if (opensVersionComment(s, i, n))
                m_versionComment = true;
            else if (m_versionComment && closesComment(s, i, n))
                m_versionComment = false;
            if (c == '\'' || c == '"') {
                m_state = Quoted;
                m_quote = c;
            } else if (c == '`') {
                m_state = Backquoted;
            } else if (c == '[') {
                m_state = Macro;
            }
            keep(c);
            return i + 1;
        case Quoted:
            keep(c);
            if (c == '\\')
                return escaped(s, i + 1, n);
            if (c == m_quote)
                m_state = Normal;
            return i + 1;
        case Backquoted:
            keep(c);
            if (c == '`')
                m_state = Normal;
            return i + 1;
        case Macro:
            keep(c);
            if (c == ']' || c == ' ')
                m_state = Normal;
            return i + 1;
        case LineComment:
            if (c == '\n')
                m_state = Normal;
            return i + 1;
        case BlockComment:
            if (opensComment(s, i, n))
                return i + 2;
            if (closesComment(s, i, n) && !m_versionComment) {
                m_state = Normal;
                return i + 2;
            }
            if (opensVersionComment(s, i, n))
                m_versionComment = true;
            else if (m_versionComment && closesComment(s, i, n))
                m_versionComment = false;
            return i + 1;
        }
        return i + 1;
    }

    void endStatement()
    {
        std::size_t b = m_statementStart, e = m_out.size();
        while (e > b && code(m_out[e - 1]) <= 32)
            --e;
        while (b < e && code(m_out[b]) <= 32)
            ++b;
        if (e - b > 1 || (e - b == 1 && m_out[b] != ';'))
            m_spans.push_back({b, e - b});
        else
            e = m_statementStart;
        m_out.resize(e);
        m_statementStart = e;
        m_separated = false;
    }

    Buffer &m_out;
    std::vector<Span> &m_spans;
    std::size_t m_statementStart = 0;
    State m_state = Normal;
    Char m_quote = 0;
    bool m_versionComment = false; // a "/*!" is open
    bool m_separated = false;      // blanks or comments since the last kept character
    bool m_escape = false;         // a chunk ended right after a backslash in a string
    bool m_done = false;           // a NUL ended the script
};

} // namespace

void StatementList::Split(std::string_view script)
{
    m_buffer.clear();
    m_spans.clear();
    m_buffer.reserve(script.size()); // the output is never longer than the input
    Splitter<char> splitter(m_buffer, m_spans);
    splitter.feed(script.data(), script.size());
    splitter.finish();
}

QString StatementList::Statement(std::size_t i) const
{
    const std::string_view v = at(i);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

QStringList StatementList::ToStringList() const
{
    QStringList result;
    result.reserve(qsizetype(m_spans.size()));
    for (std::size_t i = 0; i < m_spans.size(); ++i)
        result << Statement(i);
    return result;
}

namespace {

QStringList toStringList(const std::u16string &buffer, const std::vector<Span> &spans)
{
    QStringList result;
    result.reserve(qsizetype(spans.size()));
    for (const Span &s : spans)
        result << QString(reinterpret_cast<const QChar *>(buffer.data() + s.offset), qsizetype(s.length));
    return result;
}

const char16_t *utf16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.constData());
}

} // namespace

void SplitStatements(QStringList &list)
{
    std::size_t total = 0;
    for (const QString &line : list)
        total += std::size_t(line.size()) + 2;
    std::u16string buffer;
    buffer.reserve(total);
    std::vector<Span> spans;
    Splitter<char16_t> splitter(buffer, spans);
    for (const QString &line : list) {
        splitter.feed(utf16(line), std::size_t(line.size()));
        splitter.lineBreak();
    }
    splitter.finish();
    list = toStringList(buffer, spans);
}

QStringList SplitStatementsOf(const QString &script)
{
    std::u16string buffer;
    buffer.reserve(std::size_t(script.size()));
    std::vector<Span> spans;
    Splitter<char16_t> splitter(buffer, spans);
    splitter.feed(utf16(script), std::size_t(script.size()));
    splitter.finish();
    return toStringList(buffer, spans);
}
