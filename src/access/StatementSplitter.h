#pragma once

// The statement splitter of the access layer: cuts an SQL script into the
// statements the command-line client would send for it, one by one.
//
// - A statement ends at ";" outside quoted strings, backquoted names, comments
//   and macro references "[...]", and keeps its ";" (but see DELIMITER). A statement with nothing
//   before its ";" is left out, so "select 1;;" is one statement.
// - '...' and "..." are strings in which a backslash escapes the next
//   character; `...` is a name without escapes. All may span lines.
// - "#", and "--" followed by a blank (space, tab, line feed, vertical tab,
//   form feed, carriage return) or by the end of the text, start a comment up
//   to the next line feed; at the start of a statement "--" alone does.
// - "/*" starts a comment up to "*/", except "/*!" and "/*M!": their text goes
//   to the server as part of the statement. A "/*!" stays open up to the next
//   "*/" outside strings, or up to the end of its line; while it is open, a
//   "*/" inside an ordinary comment closes the "/*!" and not the comment.
// - A macro reference runs from "[" up to and including the next "]" or blank.
// - Blanks, line breaks and control characters inside a statement are kept
//   as they stand, as the client sends them: a routine body keeps its lines,
//   and the server's "at line N" points at the line the user wrote. A
//   comment is dropped: the line feed that ends a line comment is kept, and
//   where the character kept before a block comment is not a blank, one
//   blank takes its place. Blanks and control characters at both ends of a
//   statement are removed. A CR LF line end is read as a line feed, in
//   strings too (the client reads a script line by line).
// - The script ends at its first NUL.
//
// - "\-" outside strings and comments is dropped: it is the client's sandbox
//   switch, which mariadb-dump writes on the first line of every dump. The
//   client's other backslash commands (\g, \G, \c, ...) are not recognised:
//   any other backslash outside strings is plain text.
// - The client's DELIMITER command is honoured: at the start of a statement,
//   the word DELIMITER (any case) followed by a blank makes the next word the
//   statement delimiter and the rest of its line is ignored. While the
//   delimiter is not ";", a ";" is plain text and a statement ends at the
//   delimiter, which is not kept (routines and triggers of a dump arrive whole).
//   "DELIMITER ;" brings the default back; a DELIMITER without a word, or with
//   a backslash in it, changes nothing.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The statements of a UTF-8 script. A statement that is a piece of the script
// as it stands (most are) is a view of the script, so the script must outlive
// the list and stay unchanged (a temporary is refused); the others live in
// one buffer owned by the list. Splitting so costs no allocation per
// statement and copies little.
class StatementList
{
public:
    StatementList() = default;
    explicit StatementList(std::string_view utf8Script) { Split(utf8Script); }
    explicit StatementList(std::string &&) = delete;

    // Replaces the contents by the statements of the script.
    void Split(std::string_view utf8Script);
    void Split(std::string &&) = delete;

    std::size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    // The statement's UTF-8 bytes; valid until the next Split, and while the
    // script is.
    std::string_view at(std::size_t i) const
    {
        const Span &s = m_spans[i];
        return {(s.copied ? m_buffer.data() : m_script) + s.offset, s.length};
    }
    std::string_view operator[](std::size_t i) const { return at(i); }
    QString Statement(std::size_t i) const;
    QStringList ToStringList() const;

    struct Span
    {
        std::size_t offset, length;
        bool copied; // in the buffer, else in the script
    };

private:
    const char *m_script = nullptr;
    std::string m_buffer;
    std::vector<Span> m_spans;
};

// Replaces the lines of the list by the statements of its text, the lines
// joined with line feeds (so a string that spans lines holds a line feed, as
// it would from a file).
void SplitStatements(QStringList &list);
// The statements of a script.
QStringList SplitStatementsOf(const QString &script);
