#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Token kinds of TBasicParser. Any other kind is a single character whose kind
// is its code (Unicode code point; a byte that starts no valid UTF-8 sequence
// is a token of its own whose kind is the byte's value).
constexpr int tkEnd = 0;    // end of text
constexpr int tkName = 1;   // identifier or backquoted name
constexpr int tkString = 2; // quoted string
constexpr int tkInteger = 3;
constexpr int tkFloat = 4;
constexpr int tkHex = 6; // hexadecimal prefix and digits
constexpr int tkOperator = 7;
constexpr int tkLineComment = 8;
constexpr int tkBlockComment = 9;
constexpr int tkLineBreak = 10;  // a line feed; its text is " "
constexpr int tkCommentEnd = 11; // a block-comment end without start
constexpr int tkSemicolon = 12;
constexpr int tkMacro = 13; // macro reference, or a macro end without start
constexpr int tkNone = 99;  // no token read yet

// The current token of a TBasicParser.
struct TTokenProps
{
    int Kind = tkNone;
    qsizetype Position = 0; // byte offset of the token's start plus the base offset
    QString Text;
};

// A small configurable SQL tokenizer. The text is held as UTF-8 and ends at its
// first NUL; token positions are byte offsets. Every scan is bounded by the end
// of the text, also inside an unterminated string, name, comment or macro.
// Entries of the configuration lists are tried in list order; empty entries are
// ignored. Block-comment and macro starts pair with the ends at the same index.
//
// Quoted strings end only at their closing quote or at the end of the text, so
// a string that spans lines stays one token (its line breaks are kept in it).
class TBasicParser
{
public:
    explicit TBasicParser(const QString &text = {});
    explicit TBasicParser(std::string_view utf8Text);

    // Starts over on a new text; the configuration is kept.
    void Reset(const QString &text);
    void Reset(std::string_view utf8Text);

    // Reads the next token. With lineFlag set, line feeds are skipped like
    // blanks and counted in LineNumber(); otherwise each one is a tkLineBreak token.
    int NextToken(bool lineFlag = false);

    int Kind() const { return m_kind; }
    qsizetype Position() const { return qsizetype(m_tokenStart) + m_baseOffset; }
    // Byte offset just past the current token (where the scan stopped).
    qsizetype TokenEnd() const { return qsizetype(m_pos); }
    QString TokenText() const;
    // The token's bytes without a copy; valid until the next Reset. For a line
    // break this is the single space that stands for it.
    std::string_view TokenView() const;
    TTokenProps Token() const { return {m_kind, Position(), TokenText()}; }
    // The byte right after the current token, 0 at the end of the text.
    char CharAfterToken() const { return m_pos < m_len ? m_text[m_pos] : '\0'; }
    // 'C', 'D', 'S', 'c', 'd' or 's' after the last float token, else 0.
    char FloatSuffix() const { return m_floatSuffix; }
    int LineNumber() const { return m_line; }
    qsizetype BaseOffset() const { return m_baseOffset; }
    void SetBaseOffset(qsizetype offset) { m_baseOffset = offset; }
    std::string_view Text() const { return {m_text.data(), m_len}; }

    // --- configuration (UTF-8 internally)
    void SetOperators(const QStringList &list) { setList(m_operators, list); }
    void SetHexPrefix(const QString &prefix);
    void SetLineComments(const QStringList &list) { setList(m_lineComments, list); }
    void SetBlockCommentStarts(const QStringList &list) { setList(m_blockStarts, list); }
    void SetBlockCommentEnds(const QStringList &list) { setList(m_blockEnds, list); }
    void SetMacroStarts(const QStringList &list) { setList(m_macroStarts, list); }
    void SetMacroEnds(const QStringList &list) { setList(m_macroEnds, list); }
    QStringList Operators() const { return toList(m_operators); }
    QString HexPrefix() const { return QString::fromStdString(m_hexPrefix); }
    QStringList LineComments() const { return toList(m_lineComments); }
    QStringList BlockCommentStarts() const { return toList(m_blockStarts); }
    QStringList BlockCommentEnds() const { return toList(m_blockEnds); }
    QStringList MacroStarts() const { return toList(m_macroStarts); }
    QStringList MacroEnds() const { return toList(m_macroEnds); }

    // The configuration the access layer scans SQL with: the operators
    // "+,-,*,/,=,||,&&,&,<>,|,<<,>>,>,<,~,!,%", the prefix "0x", the line comments
    // "-- " and "#", the block comment "/*" ... "*/" and the given macro markers.
    void ConfigureForSql(const QString &macroStart = QStringLiteral("["),
                         const QString &macroEnd = QStringLiteral("]"));
    static QStringList SqlOperators();

private:
    enum ListBit : std::uint8_t {
        bitHex = 1,
        bitLineComment = 2,
        bitBlockStart = 4,
        bitBlockEnd = 8,
        bitMacroStart = 16,
        bitMacroEnd = 32,
        bitOperator = 64
    };

    void setList(std::vector<std::string> &target, const QStringList &list);
    static QStringList toList(const std::vector<std::string> &list);
    void rebuildFirstBytes();
    bool startsWith(std::size_t at, const std::string &s) const;
    // Index of the first entry of list the text continues with at m_pos, or -1.
    int match(const std::vector<std::string> &list) const;
    std::size_t skipChars(std::size_t at, std::size_t count) const;
    void scanNumber();
    void scanString(char quote);

    std::string m_text;
    std::size_t m_len = 0; // up to the first NUL
    std::size_t m_pos = 0;
    std::size_t m_tokenStart = 0;
    qsizetype m_baseOffset = 0;
    int m_kind = tkNone;
    int m_line = 1;
    char m_floatSuffix = 0;

    std::vector<std::string> m_operators, m_lineComments, m_blockStarts, m_blockEnds, m_macroStarts,
        m_macroEnds;
    std::string m_hexPrefix;
    // For each byte, which lists have an entry starting with it (ListBit).
    std::array<std::uint8_t, 256> m_firstBytes{};
};
