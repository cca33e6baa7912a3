/*
 * Tokenizes a UTF-8 copy of a text, one token per NextToken call. Reset copies the bytes and cuts
 * the scan length at the first NUL, while the configuration lists survive it. Each setter refills
 * a list and rebuilds a 256-entry table of which lists have an entry starting with each byte, so
 * list matching runs only when the current byte can begin one. NextToken skips blanks, then tries
 * the hex prefix, line comments, block comment starts and ends, macro starts and ends and
 * operators in that order. After that come strings, names, backquoted names and numbers, and last
 * single UTF-8 characters or stray bytes.
 */
#include "access/BasicParser.h"

#include "access/ClientText.h"

#include <cstring>

namespace {

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool isHexDigit(unsigned char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool isNameChar(unsigned char c)
{
    return isAsciiLetter(c) || isDigit(c) || c == '$' || c == '&' || c == '_' || c == '|';
}
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at s[0..n) and its code point; 0 when
// the bytes there are not one.
int utf8Sequence(const unsigned char *s, std::size_t n, int &codePoint)
{
    // Returns 0 for the lead bytes 0x80–0xC1 and 0xF5–0xFF. lo/hi narrow the second byte to refuse
    // overlong forms after E0 and F0, surrogates after ED and values above U+10FFFF after F4.
    // Example: E2 82 AC gives len 3, with codePoint ((2<<6)|2)<<6 | 0x2C = 0x20AC.
    const unsigned char c = s[0];
    int len;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        codePoint = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        codePoint = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0; // overlong
        else if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        codePoint = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off at the end of the text is refused without
    // reading past n.
    if (std::size_t(len) > n || s[1] < lo || s[1] > hi)
        return 0;
    for (int i = 1; i < len; ++i) {
        if (!isContinuation(s[i]))
            return 0;
        codePoint = (codePoint << 6) | (s[i] & 0x3F);
    }
    return len;
}

} // namespace

TBasicParser::TBasicParser(const QString &text)
{
    Reset(text);
}

TBasicParser::TBasicParser(std::string_view utf8Text)
{
    Reset(utf8Text);
}

void TBasicParser::Reset(const QString &text)
{
    // Bytes that are no UTF-8 (escaped in the text) are tokens' bytes again.
    const QByteArray utf8 = LosslessBytes(text);
    Reset(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void TBasicParser::Reset(std::string_view utf8Text)
{
    // Bytes after the first NUL stay in m_text, but every scan and Text() stop at m_len.
    m_text.assign(utf8Text.data(), utf8Text.size());
    const void *nul = std::memchr(m_text.data(), 0, m_text.size());
    m_len = nul ? std::size_t(static_cast<const char *>(nul) - m_text.data()) : m_text.size();
    m_pos = m_tokenStart = 0;
    m_kind = tkNone;
    m_line = 1;
    m_floatSuffix = 0;
}

void TBasicParser::SetHexPrefix(const QString &prefix)
{
    m_hexPrefix = prefix.toStdString();
    rebuildFirstBytes();
}

void TBasicParser::setList(std::vector<std::string> &target, const QStringList &list)
{
    target.clear();
    target.reserve(std::size_t(list.size()));
    for (const QString &s : list)
        target.push_back(s.toStdString());
    rebuildFirstBytes();
}

QStringList TBasicParser::toList(const std::vector<std::string> &list)
{
    QStringList result;
    for (const std::string &s : list)
        result << QString::fromStdString(s);
    return result;
}

void TBasicParser::rebuildFirstBytes()
{
    // Empty entries mark no byte. startsWith also refuses them, so they can never match.
    m_firstBytes.fill(0);
    auto mark = [this](const std::vector<std::string> &list, std::uint8_t bit) {
        for (const std::string &s : list)
            if (!s.empty())
                m_firstBytes[static_cast<unsigned char>(s[0])] |= bit;
    };
    if (!m_hexPrefix.empty())
        m_firstBytes[static_cast<unsigned char>(m_hexPrefix[0])] |= bitHex;
    mark(m_lineComments, bitLineComment);
    mark(m_blockStarts, bitBlockStart);
    mark(m_blockEnds, bitBlockEnd);
    mark(m_macroStarts, bitMacroStart);
    mark(m_macroEnds, bitMacroEnd);
    mark(m_operators, bitOperator);
}

namespace {
const std::vector<std::string> &sqlOperators()
{
    // match takes the first entry that fits, so each two-byte operator precedes its one-byte
    // prefix. Otherwise "<>" would be read as "<" followed by ">".
    static const std::vector<std::string> list = {"+", "-",  "*",  "/", "=", "||", "&&", "&", "<>",
                                                  "|", "<<", ">>", ">", "<", "~",  "!",  "%"};
    return list;
}
} // namespace

QStringList TBasicParser::SqlOperators()
{
    return toList(sqlOperators());
}

// Every statement a record set sends is scanned for its macros: the lists are
// set up directly rather than converted one by one.
void TBasicParser::ConfigureForSql(const QString &macroStart, const QString &macroEnd)
{
    static const std::vector<std::string> lineComments = {"-- ", "#"}, blockStarts = {"/*"},
                                          blockEnds = {"*/"};
    m_operators = sqlOperators();
    m_hexPrefix = "0x";
    m_lineComments = lineComments;
    m_blockStarts = blockStarts;
    m_blockEnds = blockEnds;
    m_macroStarts = {macroStart.toStdString()};
    m_macroEnds = {macroEnd.toStdString()};
    // The lists are assigned directly, so the first-byte table must be rebuilt here as setList
    // would.
    rebuildFirstBytes();
}

bool TBasicParser::startsWith(std::size_t at, const std::string &s) const
{
    // Callers pass at <= m_len, so m_len - at cannot wrap.
    return !s.empty() && s.size() <= m_len - at && std::memcmp(m_text.data() + at, s.data(), s.size()) == 0;
}

int TBasicParser::match(const std::vector<std::string> &list) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (startsWith(m_pos, list[i]))
            return int(i);
    return -1;
}

// Advances over count characters (a well-formed UTF-8 sequence counts as one).
std::size_t TBasicParser::skipChars(std::size_t at, std::size_t count) const
{
    const auto *s = reinterpret_cast<const unsigned char *>(m_text.data());
    while (count-- > 0 && at < m_len) {
        int cp;
        const int len = utf8Sequence(s + at, m_len - at, cp);
        // A malformed byte counts as one character.
        at += len > 0 ? std::size_t(len) : 1;
    }
    return at;
}

QString TBasicParser::TokenText() const
{
    const std::string_view v = TokenView();
    return LosslessText(QByteArrayView(v.data(), qsizetype(v.size())));
}

std::string_view TBasicParser::TokenView() const
{
    if (m_kind == tkLineBreak)
        return " ";
    if (m_kind == tkNone)
        return {};
    return {m_text.data() + m_tokenStart, m_pos - m_tokenStart};
}

void TBasicParser::scanNumber()
{
    const char *s = m_text.data();
    while (m_pos < m_len && isDigit(s[m_pos]))
        ++m_pos;
    m_kind = tkInteger;
    // A number becomes a float once '.', 'E' or 'e' follows its digits. From there digits, dots,
    // E/e and at most one sign are taken. "1e+5-2" stops at the second sign and yields "1e+5" and
    // then "-".
    if (m_pos < m_len && (s[m_pos] == '.' || s[m_pos] == 'E' || s[m_pos] == 'e')) {
        m_kind = tkFloat;
        int signs = 0;
        while (m_pos < m_len) {
            const char c = s[m_pos];
            if (c == '+' || c == '-') {
                if (++signs > 1)
                    break;
            } else if (!isDigit(c) && c != '.' && c != 'E' && c != 'e') {
                break;
            }
            ++m_pos;
        }
        // Below m_len no byte is NUL, so strchr cannot match the string's terminator.
        if (m_pos < m_len && std::strchr("CDScds", s[m_pos])) {
            m_floatSuffix = s[m_pos];
            ++m_pos;
        }
    }
}

void TBasicParser::scanString(char quote)
{
    const char *s = m_text.data();
    // Skips the opening quote. An unclosed string runs to the end of the text.
    ++m_pos;
    while (m_pos < m_len) {
        const char c = s[m_pos];
        if (c == quote) {
            ++m_pos;
            return;
        }
        // A backslash takes the next character with it, whatever it is.
        m_pos += (c == '\\' && m_pos + 1 < m_len) ? 2 : 1;
    }
}

int TBasicParser::NextToken(bool lineFlag)
{
    const char *s = m_text.data();
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    m_floatSuffix = 0;

    // Bytes 1–32 are blanks (a NUL lies beyond m_len). Without lineFlag a line feed halts the skip
    // so that it becomes its own token.
    while (m_pos < m_len && u[m_pos] <= 32) {
        if (u[m_pos] == '\n') {
            if (!lineFlag)
                break;
            ++m_line;
        }
        ++m_pos;
    }
    // Set after the blanks, so Position() and TokenView() start at the token itself.
    m_tokenStart = m_pos;
    if (m_pos >= m_len)
        return m_kind = tkEnd;

    const unsigned char c = u[m_pos];
    // Only reached when lineFlag is false; otherwise line feeds were skipped above.
    if (c == '\n') {
        ++m_pos;
        return m_kind = tkLineBreak;
    }
    if (c == ';') {
        ++m_pos;
        return m_kind = tkSemicolon;
    }

    // A zero entry means no list can start here, so all list matching is skipped.
    if (const std::uint8_t lists = m_firstBytes[c]) {
        if ((lists & bitHex) && startsWith(m_pos, m_hexPrefix)) {
            m_pos += m_hexPrefix.size();
            // Zero digits are allowed: "0x" alone is a tkHex token.
            while (m_pos < m_len && isHexDigit(u[m_pos]))
                ++m_pos;
            return m_kind = tkHex;
        }
        if ((lists & bitLineComment) && match(m_lineComments) >= 0) {
            // Stops before '\n' or '\r', which leaves the line break to the next call.
            while (m_pos < m_len && s[m_pos] != '\n' && s[m_pos] != '\r')
                ++m_pos;
            return m_kind = tkLineComment;
        }
        if (lists & bitBlockStart) {
            if (const int i = match(m_blockStarts); i >= 0) {
                m_pos += m_blockStarts[std::size_t(i)].size();
                const std::string *end =
                    std::size_t(i) < m_blockEnds.size() ? &m_blockEnds[std::size_t(i)] : nullptr;
                const std::size_t found = end && !end->empty() ? std::string_view(s, m_len).find(*end, m_pos)
                                                               : std::string_view::npos;
                m_pos = found == std::string_view::npos ? m_len : found + end->size();
                return m_kind = tkBlockComment;
            }
        }
        if (lists & bitBlockEnd) {
            if (const int i = match(m_blockEnds); i >= 0) {
                m_pos += m_blockEnds[std::size_t(i)].size();
                // An end marker met outside a comment is a token of its own.
                return m_kind = tkCommentEnd;
            }
        }
        if (lists & bitMacroStart) {
            if (const int i = match(m_macroStarts); i >= 0) {
                m_pos += m_macroStarts[std::size_t(i)].size();
                static const std::string none;
                const std::string &end =
                    std::size_t(i) < m_macroEnds.size() ? m_macroEnds[std::size_t(i)] : none;
                while (m_pos < m_len) {
                    // An empty end never matches here. With none at its index, the macro stops at
                    // the first space or runs to the end of the text.
                    if (startsWith(m_pos, end)) {
                        m_pos += end.size();
                        break;
                    }
                    // With "[" and "]" the text "[a b]" stops at the space, skips one character
                    // (the length of "]") and yields the token "[a ". An empty end skips nothing
                    // and stops before the space.
                    if (s[m_pos] == ' ') {
                        // The token still takes as many characters as the end marker has.
                        std::size_t chars = 0;
                        for (unsigned char e : end)
                            chars += isContinuation(e) ? 0 : 1;
                        m_pos = skipChars(m_pos, chars);
                        break;
                    }
                    ++m_pos;
                }
                return m_kind = tkMacro;
            }
        }
        if (lists & bitMacroEnd) {
            if (const int i = match(m_macroEnds); i >= 0) {
                m_pos += m_macroEnds[std::size_t(i)].size();
                return m_kind = tkMacro;
            }
        }
        if (lists & bitOperator) {
            if (const int i = match(m_operators); i >= 0) {
                m_pos += m_operators[std::size_t(i)].size();
                return m_kind = tkOperator;
            }
        }
    }

    if (c == '"' || c == '\'') {
        scanString(char(c));
        return m_kind = tkString;
    }
    // '&' and '|' start a name only when no operator list entry matched them above.
    if (c == '$' || c == '&' || c == '|' || c == '_' || isAsciiLetter(c)) {
        ++m_pos;
        while (m_pos < m_len && isNameChar(u[m_pos]))
            ++m_pos;
        return m_kind = tkName;
    }
    if (c == '`') {
        // m_pos < m_len here, so the search length cannot wrap. An unclosed backquote runs to the
        // end of the text.
        const void *close = std::memchr(s + m_pos + 1, '`', m_len - m_pos - 1);
        m_pos = close ? std::size_t(static_cast<const char *>(close) - s) + 1 : m_len;
        return m_kind = tkName;
    }
    if (isDigit(c)) {
        scanNumber();
        return m_kind;
    }
    int codePoint;
    // ASCII bytes are not sequences for utf8Sequence. They fall through, as malformed bytes do,
    // and their byte value is the kind.
    if (const int len = utf8Sequence(u + m_pos, m_len - m_pos, codePoint); len > 0) {
        m_pos += std::size_t(len);
        return m_kind = codePoint;
    }
    ++m_pos;
    return m_kind = c;
}
