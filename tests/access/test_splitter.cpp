// The statement splitter against a plain reference splitter (tables of cases
// and random texts) and against the statements the mariadb command-line
// client really sends for the same scripts, seen in the server's general log,
// with dump files written by mariadb-dump as the main corpus.
#include "access/ReferenceSplitter.h"
#include "access/ServerFixture.h"
#include "access/StatementSplitter.h"
#include "access/TMySQLServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Turns each QString into UTF-8 so that the splitter's QString results compare directly with the
// reference's std::string vectors.
std::vector<std::string> utf8List(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

// Copies the statements in their order into std::string, so that the UTF-8 list form compares with
// the reference too.
std::vector<std::string> utf8List(const StatementList &list)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i]);
    return out;
}

// Every production form of the splitter on one script: the UTF-8 list, the
// QString form, and the list form fed the script's lines (which joins them
// with CR LF, so it is compared with the reference on that text).
void expectAllFormsAgree(const std::string &script, const std::vector<std::string> &expected)
{
    // Every failure below then names the script of the case that failed.
    SCOPED_TRACE(testing::PrintToString(script));
    EXPECT_EQ(utf8List(StatementList(script)), expected);
    EXPECT_EQ(utf8List(SplitStatementsOf(QString::fromStdString(script))), expected);
    EXPECT_EQ(reference::Split(script), expected);
}

// Runs the list form in place on the lines. The reference is given the same lines, each ended with
// CR LF. For the case {"select 1 --", "+2;"}, the "--" stands before a line end and so reads as a
// comment, and the statement runs on into "+2;" in both.
void expectListFormAgrees(const QStringList &lines)
{
    std::string joined;
    for (const QString &line : lines)
        joined += line.toStdString() + "\r\n";
    QStringList list = lines;
    // The lines are replaced by the statements, so the list no longer holds the input afterwards.
    SplitStatements(list);
    EXPECT_EQ(utf8List(list), reference::Split(joined)) << testing::PrintToString(joined);
}

} // namespace

// Each case states the statements that must come out of a script. Every production form and the
// reference must give exactly that list.
TEST(StatementSplitter, CasesAgreeWithTheReference)
{
    struct Case
    {
        std::string script;
        std::vector<std::string> expected;
    };
    // An empty expected list means that nothing at all is sent. Comments are removed, not turned
    // into statements.
    const std::vector<Case> cases = {
        {"select 1;\r\nselect 2 -- note\r\n", {"select 1;", "select 2"}},
        {"insert into t values ('a;b', \"c;d\", `e;f`); x",
         {"insert into t values ('a;b', \"c;d\", `e;f`);", "x"}},
        {"insert into t values ('it\\'s; fine', 'it''s;', \"q\\\";\");",
         {"insert into t values ('it\\'s; fine', 'it''s;', \"q\\\";\");"}},
        // a backslash does not escape in a backquoted name
        {"select `a\\`;select 2`;", {"select `a\\`;", "select 2`;"}},
        // strings and names keep their line breaks
        {"insert into t values ('line1\nline2;');\nselect `a\nb`;",
         {"insert into t values ('line1\nline2;');", "select `a\nb`;"}},
        // "--" is a comment before a blank, a line end or the end of the text
        {"select 1-- x;\nselect 2;", {"select 1\nselect 2;"}},
        {"select 1--\tx;\nselect 2--\n;select 3--", {"select 1\nselect 2\n;", "select 3"}},
        {"select 1--\vx;\nselect 2--\fy;\nselect 3--\r;\n;", {"select 1\nselect 2\nselect 3\n;"}},
        {"select 1--x;select 2-1;", {"select 1--x;", "select 2-1;"}},
        {"select 1e5-- x;\n+1;", {"select 1e5\n+1;"}},
        // ... and at the start of a statement "--" alone
        {"--1; select 1;\nselect 2;--x\nselect 3;", {"select 2;", "select 3;"}},
        {"# a; b\nselect 1 # c;\n;", {"select 1 \n;"}},
        // empty statements are not sent
        {"select 1;;", {"select 1;"}},
        {";; ; \n;", {}},
        {"", {}},
        {"  \n\t-- only a comment", {}},
        // blanks and line breaks are kept; comments vanish, and a block
        // comment that follows kept text other than a blank leaves a blank
        {"/* head; */ select  /* c */ 1 # tail;\n  from   t;;", {"select   1 \n  from   t;"}},
        {"select a/**/b,\r1\x0b+\x01"
         "2;",
         {"select a b,\r1\x0b+\x01"
          "2;"}},
        {"select 1/*x*/ +1;", {"select 1  +1;"}},
        {"select 1 /* unterminated; select 2", {"select 1"}},
        {"select 2 */ 3;", {"select 2 */ 3;"}},
        // version comments go to the server
        {"/*!40101 SET @a=1 */;\n/*M!100000 SET @b=2 */;",
         {"/*!40101 SET @a=1 */;", "/*M!100000 SET @b=2 */;"}},
        {"select 1 /*! +2 */ /*M +3 */;", {"select 1 /*! +2 */ ;"}},
        {"select 1 /*!50000 +2; select 3 */;", {"select 1 /*!50000 +2;", "select 3 */;"}},
        {"select 1 /*! 'a*/;' */;", {"select 1 /*! 'a*/;' */;"}},
        {"select 1 /*! +2 -- c;\n +3 */;", {"select 1 /*! +2 \n +3 */;"}},
        // while a "/*!" is open, a "*/" only closes it, so the comment goes on
        {"select 1 /*! +2 /* x; */ +3 */;select 5;", {"select 1 /*! +2 ;", "select 5;"}},
        {"select 1 /*! +2\n/* x; */ +3 */;", {"select 1 /*! +2\n +3 */;"}},
        {"select 1 /*M! +2 /* x */ +3 */;", {"select 1 /*M! +2  +3 */;"}},
        {"select 1 /* x /*! b */ c */ +3;", {"select 1  +3;"}},
        // unterminated strings and names run to the end; the end is trimmed
        {"select 'a;b  ", {"select 'a;b"}},
        {"select `a;", {"select `a;"}},
        // macro references are never split
        {"select [a;b] from [T\r\nX;];", {"select [a;b] from [T\nX;];"}},
        // a CR LF line end is a line feed, in strings too; a lone CR is kept
        {"select 'a\r\nb\\\r\nc\r',\r\n`d\r\ne`\r\r\n;", {"select 'a\nb\\\nc\r',\n`d\ne`\r\n;"}},
        {"select [a ;", {"select [a ;"}},
        // the client's sandbox switch is dropped, other backslashes are kept
        {"/*M!999999\\- enable the sandbox mode */\nselect '\\-', 1\\-2;",
         {"/*M!999999 enable the sandbox mode */\nselect '\\-', 12;"}},
        {"select 1 \\G", {"select 1 \\G"}},
        // the client's DELIMITER command, at the start of a statement
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END //\ndelimiter ;\nselect 3;",
         {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "select 3;"}},
        {"delimiter ;; rest ignored\n/*!50003 x ';' */;;\n;;  DeLiMiTeR\t$$\na$$b;$$",
         {"/*!50003 x ';' */", "a", "b;"}},
        {"select 1; delimiter $$\nselect 2$$ -- c\n$$", {"select 1;", "select 2"}},
        {"select 1 delimiter //\n;", {"select 1 delimiter //\n;"}},
        {"delimiter\nselect 1;delimiter \\x\nselect 2;delimitery 3;",
         {"select 1;", "select 2;", "delimitery 3;"}},
        {"delimiter //\nselect ';//', `//` /* // */ # //\n//", {"select ';//', `//`"}},
        {"-- head\n  delimiter ##\nselect 1 ## select 2;##", {"select 1", "select 2;"}},
        // the script ends at its first NUL
        {std::string("a;\n b ; c\0; d", 13), {"a;", "b ;", "c"}},
        {std::string("select 'a\0;'; x", 16), {"select 'a"}},
    };
    // The same case runs through all three forms, so that a form which differs from the others
    // fails on its own line.
    for (const Case &c : cases)
        expectAllFormsAgree(c.script, c.expected);

    // the list form joins lines with line feeds
    QStringList list = {"select 1;", "select 2 -- note"};
    // Each element is a line. The statement "select 2 -- note" loses its comment because the line
    // end follows it.
    SplitStatements(list);
    EXPECT_EQ(list, QStringList({"select 1;", "select 2"}));
    list = QStringList{"insert into t values ('line1", "line2;'); select 3;"};
    SplitStatements(list);
    // The string opened on the first line goes on through the join, so its ';' does not split. The
    // joined line break stays inside the string as "\n".
    EXPECT_EQ(list, QStringList({"insert into t values ('line1\nline2;');", "select 3;"}));
    for (const QStringList &lines :
         {QStringList{"select 'a\\", "b';", "x"}, QStringList{"select 1 --", "+2;"},
          QStringList{"select 1 /*", "! 2 */;"}, QStringList{"select [a", "b];"},
          QStringList{"select 1 /*!", "*/ /* x */ 3;"}})
        expectListFormAgrees(lines);
}

// Random scripts built from the tokens that the splitter treats specially must split the same way
// in every form and in the reference.
TEST(StatementSplitter, AgreesWithTheReferenceOnRandomText)
{
    // The pieces include partial and whole comment openers, quotes, escapes, brackets, every kind
    // of blank, DELIMITER forms in different cases, and a UTF-8 lead byte and a continuation byte.
    // Those two bytes may or may not land next to each other.
    const std::string alphabet[] = {
        "-",           "--",        "-- ", "#", "/*",   "*/",   "/*!",        "/*M!",
        "*",           "/",         "!",   "M", "'",    "\"",   "`",          "\\",
        ";",           "[",         "]",   " ", "  ",   "\t",   "\n",         "\r",
        "\v",          "\x01",      "a",   "1", "\xC3", "\xA4", "delimiter ", "DELIMITER //",
        "Delimiter ;", "delimiter", "//",  "$", "d"};
    // The fixed seed makes every run build the same 20000 texts, so a failure comes back the same
    // way each time.
    std::mt19937 rng(20261213);
    // A length of 0 pieces gives the empty script. Up to 60 pieces gives text long enough to nest
    // and unbalance constructs.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1), length(0, 60);
    // ASSERT stops the test at the first disagreement, so a broken splitter prints one text, not
    // thousands.
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Starts with one empty line. Each "\n" piece opens a new line, and every other piece,
        // "\r" included, is appended to the current line. Joining the lines with line feeds
        // therefore gives back text.
        QStringList lines{QString()};
        for (std::size_t i = length(rng); i > 0; --i) {
            const std::string &piece = alphabet[pick(rng)];
            text += piece;
            // Only a lone line feed ends a line here. A "\r" stays inside its line and reaches the
            // splitter as a character.
            if (piece == "\n")
                lines << QString();
            else
                lines.last() += QString::fromLatin1(piece.data(), qsizetype(piece.size()));
        }
        // The reference result on the raw bytes is the expectation for the UTF-8 form and the
        // QString form.
        const std::vector<std::string> expected = reference::Split(text);
        ASSERT_EQ(utf8List(StatementList(text)), expected) << testing::PrintToString(text);
        // UTF-16 forms: the same text as Latin-1, so every byte is one character
        const QString latin1 = QString::fromLatin1(text.data(), qsizetype(text.size()));
        std::vector<std::string> fromUtf16;
        for (const QString &s : SplitStatementsOf(latin1))
            fromUtf16.push_back(s.toLatin1().toStdString());
        ASSERT_EQ(fromUtf16, expected) << testing::PrintToString(text);
        // The list form's lines are compared with the reference on the CR LF join, not on text,
        // because the line ends differ.
        std::string joined;
        for (const QString &line : lines)
            joined += line.toLatin1().toStdString() + "\r\n";
        QStringList list = lines;
        SplitStatements(list);
        std::vector<std::string> listed;
        for (const QString &s : list)
            listed.push_back(s.toLatin1().toStdString());
        // Latin-1 maps each character back to the byte it came from, so this comparison is byte
        // for byte.
        ASSERT_EQ(listed, reference::Split(joined)) << testing::PrintToString(joined);
    }
}

// ---------------------------------------------------------------- the client

namespace {

// Statement texts compared up to the closing ";" and the blanks before it
// (the client strips them, and the server strips blanks and ";" too).
std::string comparable(std::string_view s)
{
    // Drops trailing ';' and every byte up to 32: blanks, tabs, line ends and control bytes.
    // "select 1 ;\r\n" becomes "select 1", and ";;" becomes empty, which the loop's empty check
    // stops on.
    std::string out(s);
    while (!out.empty() && (out.back() == ';' || static_cast<unsigned char>(out.back()) <= 32))
        out.pop_back();
    return out;
}

// The general log writes a byte that starts no UTF-8 sequence as the text \xHH.
std::string asLogged(std::string_view s)
{
    // The lead byte gives the sequence length. 0xC0, 0xC1, stray continuation bytes and anything
    // above 0xF4 give 0, and 0 always falls to the escape.
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80                 ? 1
                                   : c >= 0xC2 && c <= 0xDF ? 2
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4
                                                            : 0;
        // A sequence counts only if all its bytes are present and each following byte has the form
        // 10xxxxxx. "\xC3\xA4" is copied as it is, while a lone "\xA4" becomes the four characters
        // \xA4.
        bool valid = length > 0 && i + length <= s.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(s.substr(i, length));
            i += length;
        } else {
            char hex[8];
            // "\xHH" is four characters plus the NUL, so the 8-byte buffer always holds it.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        }
    }
    return out;
}

// Each test needs the test server and both client programs. SetUp gives the client an empty
// quarzel_split_client database to run scripts in.
class ClientAgreement : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        m_client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
        m_dump = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
        // A missing program fails SetUp, and the test body does not run.
        ASSERT_FALSE(m_client.isEmpty()) << "the mariadb client is not installed (scripts/install-deps)";
        ASSERT_FALSE(m_dump.isEmpty()) << "mariadb-dump is not installed (scripts/install-deps)";
        configureForTestServer(m_server);
        // The database is dropped first so that tables left by an earlier run cannot change what
        // the client's statements do.
        execOrFail(m_server,
                   {"DROP DATABASE IF EXISTS quarzel_split_client", "CREATE DATABASE quarzel_split_client"});
    }
    void TearDown() override
    {
        // The general log is turned off here too, so a test that stopped between turning it on and
        // off does not leave the server logging. All three databases are dropped.
        execOrFail(m_server, {"SET GLOBAL general_log = 0", "DROP DATABASE IF EXISTS quarzel_split_client",
                              "DROP DATABASE IF EXISTS quarzel_split_source",
                              "DROP DATABASE IF EXISTS quarzel_split_loaded"});
    }

    // --no-defaults keeps option files from changing how the client splits or connects. TCP makes
    // it use the given host and port.
    QStringList clientArguments() const
    {
        const TestServerInfo &t = testServer();
        return {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                QStringLiteral("--host=") + t.host, QStringLiteral("--port=") + QString::number(t.port),
                QStringLiteral("--user=") + t.user};
    }

    // Runs a program with the test password in its environment (never on its
    // command line); returns its standard output.
    QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
    {
        // The input is written and the write channel closed, so the client reads end of input and
        // exits. waitForFinished(-1) waits with no time limit. A bad exit is reported, but the
        // output is still returned.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), testServer().password);
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
        return p.readAllStandardOutput();
    }

    // What the client sends for a script, from the general log.
    std::vector<std::string> clientStatements(const std::string &script)
    {
        // Logging goes to a table, which is emptied first, so only the statements of this one
        // client run are read back.
        execOrFail(m_server, {"SET GLOBAL log_output = 'TABLE'", "TRUNCATE mysql.general_log",
                              "SET GLOBAL general_log = 1"});
        run(m_client,
            clientArguments() << QStringLiteral("--force") << QStringLiteral("quarzel_split_client"),
            QByteArray::fromStdString(script));
        // Logging is turned off before reading. The query also leaves out this connection's own
        // entries, so only the client's statements remain.
        execOrFail(m_server, {"SET GLOBAL general_log = 0"});
        // The log table keeps the order in which statements arrived.
        const QByteArray q = "SELECT HEX(argument) FROM mysql.general_log WHERE command_type = 'Query' "
                             "AND thread_id <> CONNECTION_ID()";
        std::vector<std::string> sent;
        m_server.DiscardUnfinished(m_server.Handle());
        // The HEX form brings the argument back as plain hex digits, and fromHex restores the
        // exact bytes whatever their character set.
        if (m_server.Api().realQuery(m_server.Handle(), q.constData(), q.size()) != 0) {
            ADD_FAILURE() << m_server.Api().error(m_server.Handle());
            return sent;
        }
        // Rows are read one by one in log order and the result is freed before the connection is
        // used again.
        if (MYSQL_RES *r = m_server.Api().useResult(m_server.Handle())) {
            while (MYSQL_ROW row = m_server.Api().fetchRow(r))
                sent.push_back(QByteArray::fromHex(row[0]).toStdString());
            m_server.Api().freeResult(r);
        }
        return sent;
    }

    // The client's statements that are empty after trimming are left out, since the server strips
    // blanks and ';'. Ours pass through asLogged so that bytes which are not UTF-8 look as the log
    // shows them.
    void expectSameAsClient(const std::string &script)
    {
        SCOPED_TRACE(testing::PrintToString(script));
        std::vector<std::string> client, ours;
        for (const std::string &s : clientStatements(script))
            if (!comparable(s).empty()) // the server strips blanks and ";"
                client.push_back(comparable(s));
        const StatementList list(script);
        for (std::size_t i = 0; i < list.size(); ++i)
            ours.push_back(comparable(asLogged(list[i])));
        EXPECT_EQ(ours, client);
    }

    // Sends a statement's bytes as they are (a dump may hold bytes that are
    // no UTF-8 inside its strings).
    void execRaw(std::string_view sql)
    {
        m_server.DiscardUnfinished(m_server.Handle());
        // The length is passed explicitly, so NUL bytes and bytes that are not UTF-8 in a dump's
        // strings go out unchanged.
        if (m_server.Api().realQuery(m_server.Handle(), sql.data(), (unsigned long)sql.size()) != 0) {
            // A failing statement adds a failure but returns normally, so the caller's loop goes
            // on and later statements are still checked.
            ADD_FAILURE() << std::string(sql) << ": " << m_server.Api().error(m_server.Handle());
            return;
        }
        if (MYSQL_RES *r = m_server.Api().useResult(m_server.Handle())) {
            // Any rows are drained and the result freed, so the connection can take the next
            // statement.
            while (m_server.Api().fetchRow(r)) {
            }
            m_server.Api().freeResult(r);
        }
    }

    // The test's own connection, used for setup, for reading the general log and for loading the
    // split dump.
    TMySQLServer m_server;
    QString m_client, m_dump;
};

} // namespace

// Each script goes both through the real client and through the splitter. The trimmed statements
// must match one for one and in order.
TEST_F(ClientAgreement, CasesSendWhatTheClientSends)
{
    const std::string cases[] = {
        "select 1;;select 2 -- c\n;",
        "select 1-- x;\nselect 2;select 3--\tx\n;select 4--",
        "select 1--x\n;select 5-- \n-1;",
        "--1;select 3;\nselect 2;",
        "select 'a\\';b', \"c\\\";d\", 'e'';f';select `g\\`;select 2`;",
        "select 1 # x;\nselect 2;",
        "select a/**/b from (select 1 a, 2 b, 3 ab) t; select 1/* ; */+2;",
        "select 1 /*! +2 */;select 1 /*M!100000 +2 */;select 1 /*M +2 */;",
        "select 1 /*!50000 +2; select 3 */;",
        "select 1 /*! +2 -- c;\n +3 */; select 1 /*! 'a*/;' */;",
        "select 1 /*! +2 /* x; */ +3 */;select 5;",
        "select 1 /*! +2; select 3 /* c */ +4;select 5;\nselect 6;",
        "select 1 /* x /*! b */ c */ +3;select 5;",
        "select 'a\n-- b;\n';select 5;",
        "select 2 */ 3;select 4;",
        "/*M!999999\\- enable the sandbox mode */ \nselect 1;",
        "select 1 /* unterminated; select 2",
        "select 'unterminated; select 2",
        "select 'a\r\nb\r\nc',\r\n 1 /* x\r\n */ ,2\r;\r\nselect 3\r\r\n;\r\n",
        "select\t1  ,\n\n  2 -- x\n , 3/*y*/-1 ;",
    };
    for (const std::string &script : cases)
        expectSameAsClient(script);
}

TEST_F(ClientAgreement, DumpFilesSplitAsTheClientSplitsThemAndLoadBackUnchanged)
{
    execOrFail(
        m_server,
        {"DROP DATABASE IF EXISTS quarzel_split_source",
         "CREATE DATABASE quarzel_split_source CHARACTER SET utf8mb4", "USE quarzel_split_source",
         "CREATE TABLE notes (id INT PRIMARY KEY, txt TEXT COMMENT 'free text; may hold ''quotes''', "
         "raw BLOB, price DECIMAL(20,6), made DATETIME) "
         "COMMENT 'notes -- with /* odd */ # comment; text'",
         "CREATE TABLE `semi;colon``name` (`a;b` VARCHAR(20), `--c` INT)",
         "INSERT INTO notes VALUES "
         "(1, 'a;b', NULL, 1.5, '2003-12-31 23:59:59'), "
         "(2, 'it''s \\\\ \"quoted\"; -- not a comment', 0x00FF275C0A0D3B, -0.000001, NULL), "
         "(3, '/* not */ a comment # nor this', '', 0, '0000-00-00 00:00:00'), "
         "(4, 'line1\\nline2\\r\\n;line3\\ttab', 'bytes;\\0', NULL, NULL), "
         "(5, '/*!40101 kept */ and /*M!100000 too */', 0x2F2A212A2F, 12345678901234.123456, NULL), "
         "(6, 'Grüße; 日本', NULL, NULL, NULL), (7, '', NULL, NULL, NULL), (8, NULL, NULL, NULL, NULL)",
         "INSERT INTO `semi;colon``name` VALUES ('x;y', 1), ('-- z', 2), ('#', NULL)",
         "CREATE VIEW v_notes AS SELECT id, CONCAT(txt, ';') AS t FROM notes WHERE txt <> 'x;y' -- tail",
         "CREATE PROCEDURE p_notes() BEGIN SELECT 'a;b'; SELECT 1; END",
         "CREATE FUNCTION f_next(x INT) RETURNS INT DETERMINISTIC RETURN x + 1",
         "CREATE TRIGGER t_notes BEFORE INSERT ON notes FOR EACH ROW SET NEW.txt = CONCAT(NEW.txt, ';')"});

    // --routines and --triggers put the procedure, function and trigger into the dump.
    const QStringList base = clientArguments() << QStringLiteral("--routines") << QStringLiteral("--triggers")
                                               << QStringLiteral("--skip-dump-date");
    // The second dump writes one INSERT per row with column names and blobs in hex, so both ways
    // of writing rows are split.
    const QByteArray dumps[] = {
        run(m_dump, QStringList(base) << QStringLiteral("quarzel_split_source")),
        run(m_dump, QStringList(base)
                        << QStringLiteral("--skip-extended-insert") << QStringLiteral("--complete-insert")
                        << QStringLiteral("--hex-blob") << QStringLiteral("quarzel_split_source")),
    };
    for (const QByteArray &dump : dumps) {
        // These guard the test itself: without rows or DELIMITER blocks, the comparisons below
        // would prove little.
        ASSERT_TRUE(dump.contains("INSERT INTO")) << dump.toStdString();
        // the routines and the trigger come between DELIMITER lines
        ASSERT_GE(dump.count("\nDELIMITER ;;\n"), 3) << dump.toStdString();
        expectSameAsClient(dump.toStdString());

        // Sent statement by statement, the dump rebuilds every table, view,
        // routine and trigger with the same contents.
        execOrFail(m_server, {"DROP DATABASE IF EXISTS quarzel_split_loaded",
                              "CREATE DATABASE quarzel_split_loaded CHARACTER SET utf8mb4",
                              "USE quarzel_split_loaded"});
        const std::string script = dump.toStdString();
        // The USE above makes the loaded database current for the dump's statements, so each split
        // statement lands there.
        const StatementList list(script);
        for (std::size_t i = 0; i < list.size(); ++i)
            execRaw(list[i]);
        // Routine and trigger bodies are compared as text, ordered by name, so a body cut at an
        // inner ';' would differ. The non-empty check keeps a database with nothing loaded from
        // matching an empty source.
        for (const char *q :
             {"SELECT GROUP_CONCAT(ROUTINE_NAME, ':', ROUTINE_DEFINITION ORDER BY ROUTINE_NAME) "
              "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'",
              "SELECT GROUP_CONCAT(TRIGGER_NAME, ':', ACTION_STATEMENT ORDER BY TRIGGER_NAME) "
              "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'"}) {
            SCOPED_TRACE(q);
            const QString loaded = queryValue(m_server, QString::fromLatin1(q).arg("quarzel_split_loaded"));
            EXPECT_FALSE(loaded.isEmpty());
            EXPECT_EQ(loaded, queryValue(m_server, QString::fromLatin1(q).arg("quarzel_split_source")));
        }
        // Row counts cover the view as well, which only works if the view was created.
        for (const char *table : {"notes", "`semi;colon``name`", "v_notes"}) {
            SCOPED_TRACE(table);
            const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1.") + QString::fromLatin1(table);
            EXPECT_EQ(queryValue(m_server, rows.arg("quarzel_split_loaded")),
                      queryValue(m_server, rows.arg("quarzel_split_source")));
        }
        // CHECKSUM TABLE compares the stored bytes of each table, blobs included. The lambda keeps
        // the checksum column of the last row. It shows NULL as "NULL" and a failed query as its
        // error text, so a mismatch prints the cause.
        for (const char *table : {"notes", "`semi;colon``name`"}) {
            SCOPED_TRACE(table);
            const QString checksum = QStringLiteral("CHECKSUM TABLE %1.") + QString::fromLatin1(table);
            auto value = [&](const char *db) {
                // CHECKSUM TABLE gives the table name and the checksum
                QString result;
                const QByteArray q = checksum.arg(QString::fromLatin1(db)).toUtf8();
                m_server.DiscardUnfinished(m_server.Handle());
                if (m_server.Api().realQuery(m_server.Handle(), q.constData(), q.size()) != 0)
                    return QString::fromUtf8(m_server.Api().error(m_server.Handle()));
                if (MYSQL_RES *r = m_server.Api().useResult(m_server.Handle())) {
                    while (MYSQL_ROW row = m_server.Api().fetchRow(r))
                        result = row[1] ? QString::fromLatin1(row[1]) : QStringLiteral("NULL");
                    m_server.Api().freeResult(r);
                }
                return result;
            };
            EXPECT_EQ(value("quarzel_split_loaded"), value("quarzel_split_source"));
        }
        // The view's rows, joined in id order, must come out the same, which checks the loaded
        // view definition as well as the data.
        EXPECT_EQ(queryValue(m_server, "SELECT GROUP_CONCAT(t ORDER BY id SEPARATOR '|') FROM "
                                       "quarzel_split_loaded.v_notes"),
                  queryValue(m_server, "SELECT GROUP_CONCAT(t ORDER BY id SEPARATOR '|') FROM "
                                       "quarzel_split_source.v_notes"));
    }
}
