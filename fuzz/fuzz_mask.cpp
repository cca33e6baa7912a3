// Fuzzes the password masking of the SQL monitor. Any text: no crash, and
// masking twice changes nothing more. Then statements built from the input
// that carry a password literal in every form the masking knows, with
// input-chosen spelling, blanks, comments and password contents (quotes
// escaped by a backslash or by doubling) among other statements: the
// password must never appear in the masked text.
#include "access/MaskPasswords.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Aborts on a failed property, which the fuzzer reports as a crash.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Reads the fuzz bytes in order. Once they run out, pick returns 0 and rest returns an empty view,
// so every later choice falls back to index 0.
class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    // Reduces one byte modulo n. For example, byte 200 with n = 3 gives 2.
    unsigned pick(unsigned n) { return m_pos < m_size ? m_data[m_pos++] % n : 0; }
    std::string_view rest(std::size_t max)
    {
        // Clamps the view to the bytes left, so m_pos never passes m_size.
        const std::size_t n = std::min(max, m_size - m_pos);
        const std::string_view r(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return r;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size, m_pos = 0;
};

// The marker every password starts with; nothing else in the text has it.
constexpr std::string_view marker = "\x01PW";

std::string spelled(Input &in, std::string_view word)
{
    std::string out(word);
    // Style 0 keeps the words uppercase and style 1 lowercases every letter. Style 2 lowercases
    // each letter on an input coin flip, giving spellings such as "PaSSwOrd".
    const unsigned style = in.pick(3);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z' && (style == 1 || (style == 2 && in.pick(2))))
            c = char(c - 'A' + 'a');
    return out;
}

std::string gap(Input &in)
{
    // Some gaps are comments that hold ';' and quotes. The masking must not take these for
    // statement ends or literal starts.
    static const char *gaps[] = {" ", "  ", "\n", "\t", " /* c; 'x' */ ", " -- c 'x'\n", " #c\n", "\r\n "};
    return gaps[in.pick(std::size(gaps))];
}

std::string literal(Input &in)
{
    // The empty entry is listed twice, so having no introducer is twice as likely as each other
    // choice.
    static const char *introducers[] = {"", "", "_utf8mb4", "_latin1", "N"};
    const char quote = in.pick(2) ? '\'' : '"';
    std::string out = introducers[in.pick(std::size(introducers))];
    out += quote;
    out += marker;
    // The password contents are 1 to 12 input bytes after the marker, or fewer once the input runs
    // out.
    for (char c : in.rest(1 + in.pick(12))) {
        // A quote equal to the delimiter is escaped by a backslash or by doubling, chosen by the
        // input. Backslashes are doubled, so the literal ends only at its closing quote. Any other
        // byte, including the other quote kind, is copied as it is.
        if (c == quote)
            out += in.pick(2) ? std::string("\\") + c : std::string(2, c);
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    out += quote;
    return out;
}

std::string passwordStatement(Input &in)
{
    auto w = [&](std::string_view word) { return spelled(in, word); };
    // The literal is built before the form is picked, so its bytes come first from the input.
    const std::string lit = literal(in);
    // There are ten forms, each putting the password literal in a different construct the masking
    // must handle.
    switch (in.pick(10)) {
    case 0:
        return w("SET") + gap(in) + w("PASSWORD") + gap(in) + "=" + gap(in) + w("PASSWORD") + gap(in) + "(" +
               lit + ")";
    case 1:
        return w("SET") + " " + w("PASSWORD") + " " + w("FOR") + " 'u'@'h'" + gap(in) + "=" + gap(in) + lit;
    case 2:
        return w("CREATE") + " " + w("USER") + " u" + gap(in) + w("IDENTIFIED") + gap(in) + w("BY") +
               gap(in) + lit;
    case 3:
        return w("GRANT") + " ALL ON *.* TO u " + w("IDENTIFIED") + gap(in) + w("BY") + gap(in) +
               w("PASSWORD") + gap(in) + lit;
    case 4:
        return w("ALTER") + " " + w("USER") + " u " + w("IDENTIFIED") + gap(in) + w("WITH") +
               " mysql_native_password" + gap(in) + w(in.pick(2) ? "BY" : "AS") + gap(in) + lit;
    case 5:
        return w("CREATE") + " " + w("USER") + " u " + w("IDENTIFIED") + " " + w("VIA") + " ed25519 " +
               w("USING") + gap(in) + w("PASSWORD") + "(" + lit + ")";
    case 6:
        return w("UPDATE") + " user " + w("SET") + " " + w("Password") + gap(in) + "=" + gap(in) +
               w(in.pick(2) ? "OLD_PASSWORD" : "PASSWORD") + "(" + lit + ")";
    case 7:
        return w("CHANGE") + " " + w("MASTER") + " " + w("TO") + " " + w("MASTER_PASSWORD") + gap(in) + "=" +
               gap(in) + lit;
    case 8:
        return w("CREATE") + " " + w("USER") + " u " + w("IDENTIFIED") + " " + w("VIA") + " pam " +
               w("USING") + gap(in) + lit;
    default:
        return w("INSERT") + " INTO user VALUES ('h', 'u', " + w("PASSWORD") + "(" + lit + "))";
    }
}

std::string otherStatement(Input &in)
{
    // These decoys hold ';' inside strings and names, the words 'by' and 'identified' inside
    // strings, and a bare PASSWORD with no literal.
    static const char *others[] = {"SELECT 1",
                                   "SELECT 'a;b', `c``d`",
                                   "SELECT \"it's\"",
                                   "/* x */ SHOW TABLES",
                                   "UPDATE t SET a = 'by' WHERE b = 'identified'",
                                   "SELECT PASSWORD"};
    return others[in.pick(std::size(others))];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Any text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString masked = MaskPasswords(text);
    // Masking an already masked text must leave it unchanged.
    check(MaskPasswords(masked) == masked);

    // Password statements among others.
    Input in(data, size);
    std::string script;
    // The script has 1 to 4 statements. Each one is a password statement when pick(3) is nonzero,
    // two times in three.
    for (unsigned n = 1 + in.pick(4); n > 0; --n) {
        script += in.pick(3) ? passwordStatement(in) : otherStatement(in);
        script += in.pick(2) ? ";\n" : "; ";
    }
    // Latin-1 maps each byte to one character, so the marker bytes survive whatever bytes the
    // contents hold.
    const QString shown = MaskPasswords(QString::fromLatin1(script.data(), qsizetype(script.size())));
    // Only the marker is searched for. It begins every password and occurs nowhere else, so
    // finding it means some password was left unmasked.
    check(!shown.contains(QString::fromLatin1(marker.data(), qsizetype(marker.size()))));
    return 0;
}
