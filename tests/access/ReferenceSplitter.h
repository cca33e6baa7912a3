#pragma once

// A deliberately plain statement splitter: one byte at a time through a
// handful of states, no lookup tables, no vector scans, no shared code with
// the tokenizer or the production splitter. Tests and the fuzz target check
// StatementList and SplitStatements against it.
//
// Rules (the command-line client's, plus the macro references):
// - The text ends at its first NUL. A CR right before a line feed is removed
//   first, wherever it stands.
// - ";" outside strings, backquoted names, comments and macro references ends
//   a statement and stays in it. A statement with nothing before its ";" is
//   left out.
// - '...' and "..." are strings in which a backslash takes the next byte with
//   it; `...` is a name without escapes. All three may span lines.
// - "#", and "--" followed by a space, tab, line feed, vertical tab, form feed,
//   carriage return or the end of the text, start a comment that runs to the
//   next line feed. At the start of a statement "--" needs nothing after it.
// - "/*" starts a comment, except "/*!" and "/*M!", whose text is kept and
//   scanned like any other. "/*!" opens a version comment, which the next "*/"
//   outside strings closes (and is kept); "/*M!" opens none, so its "*/" is
//   plain text as well. A line feed closes a version comment. While one is open,
//   a "*/" inside an ordinary comment only closes the version comment, so the
//   ordinary comment runs on to the next "*/". "/*!" inside an ordinary comment
//   opens a version comment too, and a "/*" inside one is skipped as a pair.
// - "\\-" outside strings and comments (the client's sandbox switch, which
//   dumps start with) is dropped; any other backslash there is plain text.
// - At the start of a statement (nothing kept yet), "delimiter" in any case
//   followed by a byte 0..32 or the end is the client's DELIMITER command: the
//   bytes after it up to the next byte 0..32, past spaces and tabs, are the new
//   delimiter (";" means the default); none, or one holding a backslash,
//   changes nothing. The rest of the line is skipped like a comment. While
//   the delimiter is not ";", it ends a statement and is dropped, and ";" is
//   plain text; it is looked for before anything else outside strings,
//   names, comments and macro references.
// - "[" starts a macro reference that runs up to and including the next "]"
//   or blank.
// - Bytes 1..32 inside a statement are kept as they are. A comment is
//   dropped; the line feed that ends a line comment is kept, and where the
//   byte kept before a block comment is not one of 1..32, a blank takes its
//   place. A statement loses bytes 1..32 at both ends.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

inline std::vector<std::string> Split(std::string_view text)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    text = lf;
    const std::size_t n = text.size();
    auto at = [&](std::size_t i) { return i < n ? text[i] : '\0'; };
    auto clientBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    auto blank = [](char c) { return c >= 1 && c <= 32; };
    auto opensVersionComment = [&](std::size_t i) {
        return at(i) == '/' && at(i + 1) == '*' && at(i + 2) == '!';
    };
    auto opensComment = [&](std::size_t i) {
        return at(i) == '/' && at(i + 1) == '*' && at(i + 2) != '!' &&
               !(at(i + 2) == 'M' && at(i + 3) == '!');
    };
    auto closesComment = [&](std::size_t i) { return at(i) == '*' && at(i + 1) == '/'; };
    auto isDelimiterCommand = [&](std::size_t i) {
        for (std::size_t k = 0; k < 9; ++k)
            if (std::tolower(static_cast<unsigned char>(at(i + k))) != "delimiter"[k])
                return false;
        return static_cast<unsigned char>(at(i + 9)) <= 32;
    };

    enum State { Normal, Quoted, Backquoted, LineComment, BlockComment, Macro };
    State state = Normal;
    char quote = 0;
    bool versionComment = false;
    bool separated = false;
    std::string delimiter; // empty: ";"

    std::vector<std::string> result;
    std::string statement;
    auto keep = [&](char c) {
        if (separated && !statement.empty() && !blank(statement.back()))
            statement += ' ';
        separated = false;
        statement += c;
    };
    auto endStatement = [&] {
        while (!statement.empty() && static_cast<unsigned char>(statement.back()) <= 32)
            statement.pop_back();
        if (!statement.empty() && statement != ";")
            result.push_back(statement);
        statement.clear();
        separated = false;
    };

    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\n')
            versionComment = false; // the client forgets it at every line end
        switch (state) {
        case Normal:
            if (!delimiter.empty() && text.substr(i, delimiter.size()) == delimiter) {
                endStatement();
                i += delimiter.size();
            } else if (statement.empty() && isDelimiterCommand(i)) {
                std::size_t b = i + 9;
                while (b < n && (text[b] == ' ' || text[b] == '\t'))
                    ++b;
                std::size_t e = b;
                while (e<n &&static_cast<unsigned char>(text[e])> 32)
                    ++e;
                const std::string_view word = text.substr(b, e - b);
                if (!word.empty() && word.find('\\') == std::string_view::npos)
                    delimiter = word == ";" ? std::string() : std::string(word);
                state = LineComment;
                separated = true;
                i = e;
            } else if (c == ';' && delimiter.empty()) {
                keep(c);
                endStatement();
                ++i;
            } else if (c == '#' || (c == '-' && at(i + 1) == '-' &&
                                    (i + 2 == n || clientBlank(at(i + 2)) || statement.empty()))) {
                state = LineComment;
                ++i;
            } else if (opensComment(i)) {
                state = BlockComment;
                separated = true;
                i += 2;
            } else if (blank(c)) {
                if (!statement.empty())
                    keep(c);
                ++i;
            } else if (c == '\\' && at(i + 1) == '-') {
                i += 2;
            } else {
                if (opensVersionComment(i))
                    versionComment = true;
                else if (versionComment && closesComment(i))
                    versionComment = false;
                if (c == '\'' || c == '"') {
                    state = Quoted;
                    quote = c;
                } else if (c == '`') {
                    state = Backquoted;
                } else if (c == '[') {
                    state = Macro;
                }
                keep(c);
                ++i;
            }
            break;
        case Quoted:
            keep(c);
            ++i;
            if (c == '\\' && i < n) {
                if (text[i] == '\n')
                    versionComment = false;
                keep(text[i++]);
            } else if (c == quote)
                state = Normal;
            break;
        case Backquoted:
            keep(c);
            ++i;
            if (c == '`')
                state = Normal;
            break;
        case Macro:
            keep(c);
            ++i;
            if (c == ']' || c == ' ')
                state = Normal;
            break;
        case LineComment:
            if (c == '\n')
                state = Normal; // and the line feed is read again, as a blank
            else
                ++i;
            break;
        case BlockComment:
            if (opensComment(i)) {
                i += 2;
            } else if (closesComment(i) && !versionComment) {
                state = Normal;
                i += 2;
            } else {
                if (opensVersionComment(i))
                    versionComment = true;
                else if (versionComment && closesComment(i))
                    versionComment = false;
                ++i;
            }
            break;
        }
    }
    endStatement();
    return result;
}

} // namespace reference
