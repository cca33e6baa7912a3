#include "access/StatementSplitter.h"

#include "access/ClientText.h"

#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One state machine serves both text forms: UTF-8 bytes (StatementList) and
// UTF-16 code units (the QString forms, which so never convert the script).
// It reads a script as a sequence of chunks and keeps its state between
// them; the list form feeds each line as a chunk and the line feed between
// lines through lineBreak(). A look-ahead past the end of a chunk reads NUL, which for every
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

// What ordinary text may hold up to the next character that needs a decision:
// one that ends a statement, opens a string, name, comment or macro
// reference, may be the sandbox switch, may be the CR of a CR LF, or the NUL
// that ends the script. Blanks are ordinary text: they are kept as they stand.
template <typename Char> bool isNormalSpecial(Char c)
{
    switch (code(c)) {
    case 0:
    case '\r':
    case ';':
    case '\'':
    case '"':
    case '`':
    case '#':
    case '-':
    case '/':
    case '[':
    case '\\':
        return true;
    default:
        return false;
    }
}

#if defined(__SSE2__)

template <typename Char> struct Lanes;

template <> struct Lanes<char>
{
    static constexpr std::size_t count = 16;
    static __m128i splat(char c) { return _mm_set1_epi8(c); }
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static unsigned first(unsigned mask) { return unsigned(__builtin_ctz(mask)); }
};

template <> struct Lanes<char16_t>
{
    static constexpr std::size_t count = 8;
    static __m128i splat(char16_t c) { return _mm_set1_epi16(short(c)); }
    static __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static unsigned first(unsigned mask) { return unsigned(__builtin_ctz(mask)) / 2; }
};

template <typename Char> __m128i load(const Char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

#endif

// Index of the first of a, b, c or NUL in s[i..n), or n.
template <typename Char>
[[gnu::always_inline]] inline std::size_t findAny(const Char *s, std::size_t i, std::size_t n, Char a, Char b,
                                                  Char c)
{
#if defined(__SSE2__)
    using L = Lanes<Char>;
    const __m128i va = L::splat(a), vb = L::splat(b), vc = L::splat(c), zero = _mm_setzero_si128();
    for (; i + L::count <= n; i += L::count) {
        const __m128i x = load(s + i);
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(L::eq(x, va), L::eq(x, vb)), _mm_or_si128(L::eq(x, vc), L::eq(x, zero)))));
        if (mask)
            return i + L::first(mask);
    }
#endif
    while (i < n && s[i] != a && s[i] != b && s[i] != c && s[i] != 0)
        ++i;
    return i;
}

// Index of the first character in s[i..n) that isNormalSpecial, or n.
template <typename Char>
[[gnu::always_inline]] inline std::size_t plainRun(const Char *s, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    using L = Lanes<Char>;
    const __m128i zero = _mm_setzero_si128(), semicolon = L::splat(';'), quote = L::splat('\''),
                  dquote = L::splat('"'), backquote = L::splat('`'), hash = L::splat('#'),
                  minus = L::splat('-'), slash = L::splat('/'), bracket = L::splat('['),
                  backslash = L::splat('\\'), cr = L::splat('\r');
    for (; i + L::count <= n; i += L::count) {
        const __m128i x = load(s + i);
        const __m128i a = _mm_or_si128(_mm_or_si128(L::eq(x, zero), L::eq(x, semicolon)),
                                       _mm_or_si128(L::eq(x, quote), L::eq(x, dquote)));
        const __m128i b = _mm_or_si128(_mm_or_si128(L::eq(x, backquote), L::eq(x, hash)),
                                       _mm_or_si128(L::eq(x, minus), L::eq(x, slash)));
        const __m128i c = _mm_or_si128(_mm_or_si128(L::eq(x, bracket), L::eq(x, backslash)), L::eq(x, cr));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), c))))
            return i + L::first(mask);
    }
#endif
    for (; i < n; ++i)
        if (isNormalSpecial(s[i]))
            return i;
    return n;
}

// Where statements go: as spans of the script or of one buffer (StatementList)...
class BufferSink
{
public:
    BufferSink(const char *script, std::string &buffer, std::vector<Span> &spans)
        : m_script(script), m_buffer(buffer), m_spans(spans)
    {}

    std::size_t size() const
    {
        return m_mode == View ? m_viewLength : m_mode == Copied ? m_buffer.size() - m_start : 0;
    }
    char back() const { return m_mode == View ? m_script[m_viewBegin + m_viewLength - 1] : m_buffer.back(); }
    // p points into the script.
    void append(const char *p, std::size_t n)
    {
        if (n == 0)
            return;
        const std::size_t offset = std::size_t(p - m_script);
        if (m_mode == Empty) {
            m_mode = View;
            m_viewBegin = offset;
            m_viewLength = n;
        } else if (m_mode == View && offset == m_viewBegin + m_viewLength) {
            m_viewLength += n;
        } else {
            copy();
            m_buffer.append(p, n);
        }
    }
    void push(char c)
    {
        copy();
        m_buffer.push_back(c);
    }
    // Keeps the statement when it is more than a ";", without blanks and
    // control characters at its ends.
    void end()
    {
        const char *text = m_mode == View ? m_script : m_buffer.data();
        std::size_t b = m_mode == View ? m_viewBegin : m_start;
        std::size_t e = m_mode == View ? m_viewBegin + m_viewLength : m_buffer.size();
        while (e > b && code(text[e - 1]) <= 32)
            --e;
        while (b < e && code(text[b]) <= 32)
            ++b;
        const bool kept = e - b > 1 || (e - b == 1 && text[b] != ';');
        if (kept)
            m_spans.push_back({b, e - b, m_mode != View});
        if (m_mode == Copied) {
            m_buffer.resize(kept ? e : m_start);
            m_start = m_buffer.size();
        }
        m_mode = Empty;
    }

private:
    // A statement is a view of the script while it is a piece of it as it
    // stands; the first character that is not (a dropped comment, a CR of a
    // CR LF) moves it into the buffer.
    void copy()
    {
        if (m_mode == Copied)
            return;
        m_start = m_buffer.size();
        if (m_mode == View)
            m_buffer.append(m_script + m_viewBegin, m_viewLength);
        m_mode = Copied;
    }

    enum Mode : std::uint8_t { Empty, View, Copied };
    const char *m_script;
    std::string &m_buffer;
    std::vector<Span> &m_spans;
    Mode m_mode = Empty;
    std::size_t m_viewBegin = 0, m_viewLength = 0;
    std::size_t m_start = 0;
};

// ... or each into a string of its own. A statement is gathered in a scratch
// buffer that keeps its capacity, so each string is allocated once, at its
// final size.
class StringListSink
{
public:
    explicit StringListSink(QStringList &list) : m_list(list) {}

    std::size_t size() const { return m_current.size(); }
    char16_t back() const { return m_current.back(); }
    void append(const char16_t *p, std::size_t n) { m_current.append(p, n); }
    void push(char16_t c) { m_current.push_back(c); }
    void end()
    {
        std::size_t b = 0, e = m_current.size();
        while (e > b && m_current[e - 1] <= 32)
            --e;
        while (b < e && m_current[b] <= 32)
            ++b;
        if (e - b > 1 || (e - b == 1 && m_current[b] != u';'))
            m_list.append(QString(reinterpret_cast<const QChar *>(m_current.data() + b), qsizetype(e - b)));
        m_current.clear();
    }

private:
    QStringList &m_list;
    std::u16string m_current;
};

template <typename Char, typename Sink> class Splitter
{
public:
    explicit Splitter(Sink &out) : m_out(out) {}

    void feed(const Char *s, std::size_t n)
    {
        if (m_done)
            return;
        m_chunk = s;
        m_runStart = m_runEnd = 0;
        std::size_t i = 0;
        if (m_escape && n > 0) {
            m_escape = false;
            i = escaped(s, 0, n);
        }
        while (i < n && !m_done) {
            if (!m_versionComment && !(m_state == Normal && !m_delimiter.empty()))
                i = skip(s, i, n);
            if (i < n)
                i = step(s, i, n);
        }
        flush();
    }

    // The line feed between two lines of the list form; the same as feeding it.
    void lineBreak()
    {
        if (m_done)
            return;
        m_versionComment = false;
        switch (m_state) {
        case LineComment:
            // The line feed ends it and stays.
            m_state = Normal;
            if (!statementEmpty()) {
                separate();
                put('\n');
            }
            break;
        case Normal:
            if (!statementEmpty()) {
                separate();
                put('\n');
            }
            break;
        case Quoted:
        case Backquoted:
        case Macro:
            m_escape = false; // a backslash at the end of a line escapes its line feed
            put('\n');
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

    bool startsDelimiter(const Char *s, std::size_t i, std::size_t n) const
    {
        for (std::size_t k = 0; k < m_delimiter.size(); ++k)
            if (at(s, i + k, n) != m_delimiter[k])
                return false;
        return true;
    }

    // The word DELIMITER (any case) followed by a blank or the end of the line.
    static bool isDelimiterCommand(const Char *s, std::size_t i, std::size_t n)
    {
        static constexpr char word[] = "delimiter";
        for (std::size_t k = 0; k < 9; ++k) {
            const unsigned c = code(at(s, i + k, n));
            if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != unsigned(word[k]))
                return false;
        }
        return code(at(s, i + 9, n)) <= 32;
    }

    // The command's argument, up to the next blank, is the new delimiter
    // (";" brings the default back); the rest of the line is ignored, as is a
    // command without argument or with a backslash in it.
    std::size_t delimiterCommand(const Char *s, std::size_t i, std::size_t n)
    {
        std::size_t b = i + 9;
        while (b < n && (s[b] == ' ' || s[b] == '\t'))
            ++b;
        std::size_t e = b;
        bool backslash = false;
        while (e < n && code(s[e]) > 32) {
            backslash = backslash || s[e] == '\\';
            ++e;
        }
        if (e > b && !backslash) {
            if (e - b == 1 && s[b] == ';')
                m_delimiter.clear();
            else
                m_delimiter.assign(s + b, s + e);
        }
        m_state = LineComment;
        m_separated = true;
        return e;
    }

    // Kept text is gathered into runs of consecutive characters of the chunk,
    // so text that passes through unchanged is copied in one piece.
    bool statementEmpty() const { return m_out.size() == 0 && m_runEnd == m_runStart; }

    void flush()
    {
        m_out.append(m_chunk + m_runStart, m_runEnd - m_runStart);
        m_runStart = m_runEnd;
    }

    // Keeps m_chunk[i..j). A block comment dropped since the last kept
    // character leaves one blank in its place unless that character is a
    // blank.
    [[gnu::always_inline]] void take(std::size_t i, std::size_t j)
    {
        if (!m_separated && i == m_runEnd) [[likely]]
            m_runEnd = j;
        else
            takeAfterGap(i, j);
    }

    [[gnu::noinline]] void takeAfterGap(std::size_t i, std::size_t j)
    {
        separate();
        if (i != m_runEnd) {
            flush();
            m_runStart = i;
        }
        m_runEnd = j;
    }

    // The blank that stands for a dropped comment, where one is due.
    void separate()
    {
        if (m_separated) {
            m_separated = false;
            if (!statementEmpty() && !isBlank(lastKept()))
                put(' ');
        }
    }

    Char lastKept() const { return m_runEnd > m_runStart ? m_chunk[m_runEnd - 1] : Char(m_out.back()); }

    // Writes a character that is not in the chunk at that place.
    void put(Char c)
    {
        flush();
        m_out.push(c);
    }

    // Skips what the current state can take without a decision.
    std::size_t skip(const Char *s, std::size_t i, std::size_t n)
    {
        switch (m_state) {
        case Normal:
            return skipNormal(s, i, n);
        case Quoted:
            return skipQuoted(s, i, n);
        case Backquoted:
            return skipBackquoted(s, i, n);
        case LineComment:
            return findAny(s, i, n, Char('\n'), Char('\n'), Char('\n'));
        case BlockComment:
            return findAny(s, i, n, Char('*'), Char('/'), Char('/'));
        case Macro:
            break;
        }
        return i;
    }

    // Ordinary text, and what usually interrupts it: blanks, strings and
    // names. The rest is left to step().
    std::size_t skipNormal(const Char *s, std::size_t i, std::size_t n)
    {
        for (;;) {
            if (statementEmpty()) {
                // Blanks before a statement are not kept. A statement may
                // start with the client's DELIMITER command, which step()
                // recognises.
                while (i < n && s[i] != 0 && isBlank(s[i]))
                    ++i;
                if (i < n && (s[i] == 'd' || s[i] == 'D'))
                    return i;
            }
            const std::size_t j = plainRun(s, i, n);
            if (j > i)
                take(i, j);
            if (j >= n)
                return j;
            const Char c = s[j];
            if (c == '\'' || c == '"') {
                take(j, j + 1);
                m_state = Quoted;
                m_quote = c;
                i = skipQuoted(s, j + 1, n);
            } else if (c == '`') {
                take(j, j + 1);
                m_state = Backquoted;
                i = skipBackquoted(s, j + 1, n);
            } else {
                return j;
            }
            if (m_state != Normal || i >= n)
                return i;
        }
    }

    // Escapes and the closing quote are taken here too; a NUL, a CR (also
    // after a backslash), and a backslash at the end of the chunk, are left to
    // step().
    std::size_t skipQuoted(const Char *s, std::size_t i, std::size_t n)
    {
        std::size_t j = i;
        for (std::size_t from = i;; from = j + 2) {
            j = findAny(s, from, n, m_quote, Char('\\'), Char('\r'));
            if (j < n && s[j] == m_quote) {
                take(i, j + 1);
                m_state = Normal;
                return j + 1;
            }
            if (j >= n || s[j] != '\\' || j + 1 >= n || s[j + 1] == 0 || s[j + 1] == '\r')
                break;
        }
        if (j > i)
            take(i, j);
        return j;
    }

    std::size_t skipBackquoted(const Char *s, std::size_t i, std::size_t n)
    {
        const std::size_t j = findAny(s, i, n, Char('`'), Char('\r'), Char('\r'));
        if (j < n && s[j] == '`') {
            take(i, j + 1);
            m_state = Normal;
            return j + 1;
        }
        if (j > i)
            take(i, j);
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
        if (s[i] == '\r' && at(s, i + 1, n) == '\n')
            ++i; // the backslash escapes the line feed
        if (s[i] == '\n')
            m_versionComment = false;
        take(i, i + 1);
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
        if (c == '\r' && at(s, i + 1, n) == '\n')
            return i + 1; // a CR LF line end is read as a line feed
        switch (m_state) {
        case Normal:
            if (!m_delimiter.empty()) {
                if (startsDelimiter(s, i, n)) {
                    endStatement();
                    return i + m_delimiter.size();
                }
            } else if (c == ';') {
                take(i, i + 1);
                endStatement();
                return i + 1;
            }
            if ((c == 'd' || c == 'D') && statementEmpty() && isDelimiterCommand(s, i, n))
                return delimiterCommand(s, i, n);
            if (c == '#' || (c == '-' && at(s, i + 1, n) == '-' &&
                             (at(s, i + 2, n) == 0 || isClientBlank(at(s, i + 2, n)) || statementEmpty()))) {
                m_state = LineComment; // its line feed separates what it stood between
                return i + 1;
            }
            if (opensComment(s, i, n)) {
                m_state = BlockComment;
                m_separated = true;
                return i + 2;
            }
            if (isBlank(c) && statementEmpty())
                return i + 1;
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
            take(i, i + 1);
            return i + 1;
        case Quoted:
            take(i, i + 1);
            if (c == '\\')
                return escaped(s, i + 1, n);
            if (c == m_quote)
                m_state = Normal;
            return i + 1;
        case Backquoted:
            take(i, i + 1);
            if (c == '`')
                m_state = Normal;
            return i + 1;
        case Macro:
            take(i, i + 1);
            if (c == ']' || c == ' ')
                m_state = Normal;
            return i + 1;
        case LineComment:
            // The line feed that ends the comment is kept.
            if (c == '\n') {
                m_state = Normal;
                return i;
            }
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
        flush();
        m_out.end();
        m_separated = false;
    }

    Sink &m_out;
    const Char *m_chunk = nullptr;
    std::size_t m_runStart = 0, m_runEnd = 0; // pending kept text m_chunk[m_runStart..m_runEnd)
    State m_state = Normal;
    Char m_quote = 0;
    bool m_versionComment = false;       // a "/*!" is open
    bool m_separated = false;            // a block comment dropped since the last kept character
    bool m_escape = false;               // a chunk ended right after a backslash in a string
    bool m_done = false;                 // a NUL ended the script
    std::basic_string<Char> m_delimiter; // set by DELIMITER; empty while it is ";"
};

} // namespace

void StatementList::Split(std::string_view script)
{
    m_script = script.data();
    m_buffer.clear();
    m_spans.clear();
    BufferSink sink(script.data(), m_buffer, m_spans);
    Splitter<char, BufferSink> splitter(sink);
    splitter.feed(script.data(), script.size());
    splitter.finish();
}

QString StatementList::Statement(std::size_t i) const
{
    const std::string_view v = at(i);
    return LosslessText(QByteArrayView(v.data(), qsizetype(v.size())));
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

const char16_t *utf16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.constData());
}

} // namespace

void SplitStatements(QStringList &list)
{
    QStringList result;
    StringListSink sink(result);
    Splitter<char16_t, StringListSink> splitter(sink);
    for (const QString &line : std::as_const(list)) {
        splitter.feed(utf16(line), std::size_t(line.size()));
        splitter.lineBreak();
    }
    splitter.finish();
    list = std::move(result);
}

QStringList SplitStatementsOf(const QString &script)
{
    QStringList result;
    StringListSink sink(result);
    Splitter<char16_t, StringListSink> splitter(sink);
    splitter.feed(utf16(script), std::size_t(script.size()));
    splitter.finish();
    return result;
}
