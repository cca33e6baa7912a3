/*
 * Unit tests for the SQL text helpers: the configurable tokenizer, line lists, delimiter-based
 * token extraction, date and time parsing and formatting, dot-decimal number conversion, and SQL
 * literals. The tokenizer tests share the helpers in the anonymous namespace. tokens() resets a
 * parser and drains it into Tok records, and describe() flattens those records into one string so
 * that a mismatch shows every token at once. Most tests are tables of cases run in a loop, and
 * each failure is tagged with its input. The number tests run under a fixture that switches the Qt
 * and C numeric locales to German, which uses a comma as decimal separator, and restores both
 * afterwards.
 */
#include "access/MySQLStrUtils.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// One token as the parser reports it: its kind (a tk constant or, for any other character, that
// character's code), its text, and its start offset as Position() gives it.
struct Tok
{
    int kind;
    std::string text;
    qsizetype pos;
};

// Resets the parser to the text and collects tokens until tkEnd, passing lineFlag to every
// NextToken call. The guard stops after 1000 tokens, so a parser that never reaches the end fails
// the comparison instead of hanging the test.
std::vector<Tok> tokens(std::string_view text, TBasicParser &parser, bool lineFlag = false)
{
    parser.Reset(text);
    std::vector<Tok> out;
    for (int guard = 0; guard < 1000; ++guard) {
        const int kind = parser.NextToken(lineFlag);
        if (kind == tkEnd)
            break;
        // Position() is read right after NextToken, so it is the token's start plus any base
        // offset. For example, it is 7 for "a" in "select a, ...".
        out.push_back({kind, std::string(parser.TokenView()), parser.Position()});
    }
    return out;
}

// Renders each token as kind:[text]@pos followed by a blank, e.g. the comma at 8 gives "44:[,]@8
// ". Comparing such strings prints both full sequences on failure, not just the first differing
// element.
std::string describe(const std::vector<Tok> &toks)
{
    std::string s;
    for (const Tok &t : toks)
        s += std::to_string(t.kind) + ":[" + t.text + "]@" + std::to_string(t.pos) + " ";
    return s;
}

// Returns a parser set up with ConfigureForSql, the configuration that the SQL token tables
// expect.
TBasicParser sqlParser()
{
    TBasicParser p;
    p.ConfigureForSql();
    return p;
}

} // namespace

// ---------------------------------------------------------------- tokenizer

TEST(BasicParser, TokensOfSqlText)
{
    struct Case
    {
        std::string text;
        std::vector<Tok> expected;
    };
    // Positions are byte offsets, so a multi-byte character advances the next position by its byte
    // count. In the last case the three-byte character at 6 puts the following token at 9.
    const std::vector<Case> cases = {
        {"select a, `b c` from t;",
         {{tkName, "select", 0},
          {tkName, "a", 7},
          {',', ",", 8},
          {tkName, "`b c`", 10},
          {tkName, "from", 16},
          {tkName, "t", 21},
          {tkSemicolon, ";", 22}}},
        // numbers: the float part takes one sign, a suffix letter ends it
        {"1.5e-3 1e5+2 1e-5-2 42 7.5d 3x",
         {{tkFloat, "1.5e-3", 0},
          {tkFloat, "1e5+2", 7},
          {tkFloat, "1e-5", 13},
          {tkOperator, "-", 17},
          {tkInteger, "2", 18},
          {tkInteger, "42", 20},
          {tkFloat, "7.5d", 23},
          {tkInteger, "3", 28},
          {tkName, "x", 29}}},
        // hexadecimal prefix is case-sensitive and takes any hex digits after it
        {"0x1fA9 0xg 0X1",
         {{tkHex, "0x1fA9", 0},
          {tkHex, "0x", 7},
          {tkName, "g", 9},
          {tkInteger, "0", 11},
          {tkName, "X1", 12}}},
        // comments: "--" needs the blank; an end without start is a token of its own
        {"a -- x;y\r\nb #c\n/* d; */ */ --z",
         {{tkName, "a", 0},
          {tkLineComment, "-- x;y", 2},
          {tkLineBreak, " ", 9},
          {tkName, "b", 10},
          {tkLineComment, "#c", 12},
          {tkLineBreak, " ", 14},
          {tkBlockComment, "/* d; */", 15},
          {tkCommentEnd, "*/", 24},
          {tkOperator, "-", 27},
          {tkOperator, "-", 28},
          {tkName, "z", 29}}},
        {"x /* open", {{tkName, "x", 0}, {tkBlockComment, "/* open", 2}}},
        // strings: backslash escapes, other quote kind inside, unterminated to the end
        {R"('it\'s' "a'b" 'x\\' 'open)",
         {{tkString, R"('it\'s')", 0},
          {tkString, R"("a'b")", 8},
          {tkString, R"('x\\')", 14},
          {tkString, "'open", 20}}},
        // a string spans lines: its line breaks stay inside it
        {"'a\r\n;b' c", {{tkString, "'a\r\n;b'", 0}, {tkName, "c", 8}}},
        {"'trailing\\", {{tkString, "'trailing\\", 0}}},
        {"`open", {{tkName, "`open", 0}}},
        // names take $ & _ | and digits after the first character
        {"$MODIFIED$FIELDS&VALUES _a1|b", {{tkName, "$MODIFIED$FIELDS&VALUES", 0}, {tkName, "_a1|b", 24}}},
        // operators in list order; & and | at a token start are operators
        {"a||b <> << >= &&& |x",
         {{tkName, "a||b", 0},
          {tkOperator, "<>", 5},
          {tkOperator, "<<", 8},
          {tkOperator, ">", 11},
          {tkOperator, "=", 12},
          {tkOperator, "&&", 14},
          {tkOperator, "&", 16},
          {tkOperator, "|", 18},
          {tkName, "x", 19}}},
        // macros: to the end marker, or to a blank, which belongs to the token
        {"[ORDER] [GROUP BY] x] [open",
         {{tkMacro, "[ORDER]", 0},
          {tkMacro, "[GROUP ", 8},
          {tkName, "BY", 15},
          {tkMacro, "]", 17},
          {tkName, "x", 19},
          {tkMacro, "]", 20},
          {tkMacro, "[open", 22}}},
        // other characters are tokens whose kind is their code
        {"(?) \xC3\xA4\xE2\x82\xAC\xFF",
         {{'(', "(", 0},
          {'?', "?", 1},
          {')', ")", 2},
          {0xE4, "\xC3\xA4", 4},
          {0x20AC, "\xE2\x82\xAC", 6},
          {0xFF, "\xFF", 9}}},
    };
    // One parser serves every case and tokens() calls Reset for each text, so nothing left over
    // from one case may change the tokens of the next.
    TBasicParser parser = sqlParser();
    for (const Case &c : cases) {
        const std::vector<Tok> got = tokens(c.text, parser);
        EXPECT_EQ(describe(got), describe(c.expected)) << "text: " << c.text;
    }
}

// Checks the parser state between tokens, the line flag, and the base offset.
TEST(BasicParser, StateAndLineFlag)
{
    TBasicParser parser = sqlParser();
    // The length is given explicitly: 11 bytes, from "a" at 0 to "s" at 10.
    parser.Reset(std::string_view("a\n\n  b 1.5s", 11));
    // Before the first NextToken the kind is tkNone, not tkEnd.
    EXPECT_EQ(parser.Kind(), tkNone);
    EXPECT_EQ(parser.NextToken(true), tkName);
    // With the line flag set, the two line breaks between a and b yield no token of their own, and
    // LineNumber counts them, giving 3 for b.
    EXPECT_EQ(parser.NextToken(true), tkName);
    EXPECT_EQ(parser.TokenText(), QStringLiteral("b"));
    EXPECT_EQ(parser.LineNumber(), 3);
    // The character right after b, at offset 6, is the blank.
    EXPECT_EQ(parser.CharAfterToken(), ' ');
    EXPECT_EQ(parser.NextToken(true), tkFloat);
    // The suffix letter stays part of the float token "1.5s", and FloatSuffix reports it
    // separately.
    EXPECT_EQ(parser.FloatSuffix(), 's');
    EXPECT_EQ(parser.NextToken(true), tkEnd);
    // The end token resets FloatSuffix to 0, so the suffix belongs to the current token only.
    EXPECT_EQ(parser.FloatSuffix(), 0);
    // the end token does not move, however often it is asked for
    const qsizetype end = parser.Position();
    EXPECT_EQ(parser.NextToken(true), tkEnd);
    EXPECT_EQ(parser.Position(), end);
    // The end position equals the text length.
    EXPECT_EQ(end, 11);

    // The base offset is set before Reset and survives it. Every position is shifted by it, so y
    // at 2 in "x y" reports 102.
    parser.SetBaseOffset(100);
    parser.Reset(QStringLiteral("x y"));
    parser.NextToken();
    parser.NextToken();
    EXPECT_EQ(parser.Position(), 102);
}

TEST(BasicParser, TextEndsAtNul)
{
    TBasicParser parser = sqlParser();
    // The length argument keeps the NUL inside the std::string. The tokenizer stops there, so the
    // string token ends as 'ab and cd' x is never read.
    const std::string text("'ab\0cd' x", 9);
    const std::vector<Tok> got = tokens(text, parser);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "'ab");
}

TEST(BasicParser, OddConfigurationsTerminate)
{
    // Empty entries, unpaired starts and multi-character markers must neither
    // hang nor read past the text.
    TBasicParser parser;
    // Empty entries sit beside real ones in several lists, so matching a marker of length zero is
    // exercised.
    parser.SetOperators({QString(), QStringLiteral("==")});
    // With "$" as hex prefix, "$fF" is one hex token, with digits of either case.
    parser.SetHexPrefix(QStringLiteral("$"));
    parser.SetLineComments({QString()});
    parser.SetBlockCommentStarts({QString(), QStringLiteral("{"), QStringLiteral("(*")});
    parser.SetBlockCommentEnds({QString(), QStringLiteral("}")});
    parser.SetMacroStarts({QStringLiteral("<<"), QStringLiteral("%")});
    parser.SetMacroEnds({QStringLiteral(">>")});
    // No end marker occurs after "(*", so that comment runs to the end of the text and the macro
    // markers inside it are not tokens.
    const std::vector<Tok> got = tokens("$fF== (* x <<a b>> %q r <<z", parser);
    EXPECT_EQ(
        describe(got),
        describe({{tkHex, "$fF", 0}, {tkOperator, "==", 3}, {tkBlockComment, "(* x <<a b>> %q r <<z", 6}}));
    // At the blank, "<<a" takes two more characters, the blank and b, as long as its end ">>".
    // "%q" takes none. The leftover ">>" becomes a macro token of its own, as "]" does in the SQL
    // table.
    const std::vector<Tok> macros = tokens("<<a b>> %q r <<z", parser);
    EXPECT_EQ(describe(macros), describe({{tkMacro, "<<a b", 0},
                                          {tkMacro, ">>", 5},
                                          {tkMacro, "%q", 8},
                                          {tkName, "r", 11},
                                          {tkMacro, "<<z", 13}}));
    EXPECT_EQ(describe(tokens("{ a } }", parser)),
              describe({{tkBlockComment, "{ a }", 0}, {tkCommentEnd, "}", 6}}));
    // with a two-character end, a macro stopped at a blank takes two characters
    // (whole characters, not bytes)
    EXPECT_EQ(describe(tokens("<<a \xC3\xA4x", parser)),
              describe({{tkMacro, "<<a \xC3\xA4", 0}, {tkName, "x", 6}}));
}

// ---------------------------------------------------------------- lists and tokens

TEST(TSBStringList, JoinAndSplit)
{
    struct Case
    {
        QString separator, text;
        QStringList lines;
    };
    // Lines are split at the configured separator. A trailing separator adds no empty line
    // ("x;;y;" gives x and y), and an empty separator keeps the whole text, breaks included, as
    // one line.
    const std::vector<Case> cases = {
        {"\r\n", "a\r\nb\r\n", {"a", "b"}},
        {"\r\n", "a\r\n\r\n\nb", {"a", "b"}}, // empty lines vanish
        {"\r\n", "\r\n\r\na", {"", "a"}},     // except one at the start
        {"\r\n", "", {}},
        {"\r\n", QString::fromUtf8("a\0b\r\nc", 6), {"a"}}, // NUL ends the text
        {"", "abc\r\n", {"abc\r\n"}},
        {";", "x;;y;", {"x", "y"}},
    };
    for (const Case &c : cases) {
        TSBStringList list;
        list.SetLineSeparator(c.separator);
        list.SetText(c.text);
        // The conversion to QStringList compares the lines alone, without separators.
        EXPECT_EQ(QStringList(list), c.lines) << c.text.toStdString();
    }
    // Without SetLineSeparator the list uses "\r\n", and Text() ends every line with it, the last
    // one included.
    TSBStringList list({"a", "b"});
    EXPECT_EQ(list.Text(), QStringLiteral("a\r\nb\r\n"));
    // With an empty separator, Text() simply concatenates the lines.
    list.SetLineSeparator(QString());
    EXPECT_EQ(list.Text(), QStringLiteral("ab"));
}

TEST(ExtractToken, Cases)
{
    struct Case
    {
        int index;
        QString text, delimiters, expected;
    };
    // The index is 1-based and counts non-empty pieces between any of the delimiter characters, so
    // runs of delimiters act as one: ",,a,,b," with index 2 gives b. An index of 0, a negative
    // index, or one past the last piece gives an empty string. An empty delimiter set returns the
    // whole text as piece 1.
    const std::vector<Case> cases = {
        {2, "enum('a','b')", "()", "'a','b'"},
        {1, "enum('a','b')", "()", "enum"},
        {3, "enum('a','b')", "()", ""},
        {0, "abc", ",", ""},
        {-1, "abc", ",", ""},
        {2, ",,a,,b,", ",;", "b"},
        {1, "[GROUP", "[,]", "GROUP"},
        {1, "abc", "", "abc"},
        {1, "", ",", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractToken(c.index, c.text, c.delimiters), c.expected)
            << c.index << " " << c.text.toStdString();
}

// ---------------------------------------------------------------- dates and times

TEST(StrUtilsValueTexts, DatesAndTimes)
{
    // Takes the date half from FromDate, so expected dates use the library's own day numbering
    // rather than a hand-counted one.
    auto day = [](int y, int m, int d) { return TTimeStamp::FromDate(QDate(y, m, d)).Date; };
    // Milliseconds since midnight, e.g. ms(12, 30, 15) = ((12*60+30)*60+15)*1000 = 45015000.
    auto ms = [](int h, int n, int s) { return ((h * 60 + n) * 60 + s) * 1000; };
    struct Case
    {
        const char *what;
        TTimeStamp (*parse)(const QString &);
        QString text;
        TTimeStamp expected;
    };
    // A date of 0 marks an impossible date (2003-02-30, 1900-02-29, year 10000). The zero date, an
    // empty text and a year too large for an integer give 1. An unreadable field counts as 1: the
    // x in the fixed-width 2003x231235959 spoils only the month, leaving January 31. Fraction
    // digits are dropped, and an hour of 25 zeroes only the time.
    const std::vector<Case> cases = {
        {"date", ParseDate, "2003-12-31", {0, day(2003, 12, 31)}},
        {"date", ParseDate, "0000-00-00", {0, 1}},
        {"date", ParseDate, "2003-02-30", {0, 0}},
        {"date", ParseDate, "2004/2\\29", {0, day(2004, 2, 29)}},
        {"date", ParseDate, "1900-02-29", {0, 0}},
        {"date", ParseDate, "2003-xx-05", {0, day(2003, 1, 5)}},
        {"date", ParseDate, "99999999999-1-1", {0, 1}}, // overflow is no integer
        {"date", ParseDate, "10000-1-1", {0, 0}},
        {"date", ParseDate, "", {0, 1}},
        {"time", ParseTime, "23:59:59", {ms(23, 59, 59), 0}},
        {"time", ParseTime, "12:30:15.250", {ms(12, 30, 15), 0}},
        {"time", ParseTime, "24:00:00", {0, 0}},
        {"time", ParseTime, "10:60:00", {0, 0}},
        {"time", ParseTime, "7", {ms(7, 0, 0), 0}},
        {"datetime", ParseDateTime, "2003-12-31 23:59:59", {ms(23, 59, 59), day(2003, 12, 31)}},
        {"datetime", ParseDateTime, "0000-00-00 00:00:00", {0, 1}},
        {"datetime", ParseDateTime, "2003-02-30 10:00:00", {0, 0}},
        {"datetime", ParseDateTime, "2003-01-02 25:00:00", {0, day(2003, 1, 2)}},
        {"timestamp", ParseTimestamp, "20031231235959", {ms(23, 59, 59), day(2003, 12, 31)}},
        {"timestamp", ParseTimestamp, "20031231", {0, day(2003, 12, 31)}},
        {"timestamp", ParseTimestamp, "00000000000000", {0, 1}},
        {"timestamp", ParseTimestamp, "2003", {0, day(2003, 1, 1)}},
        {"timestamp", ParseTimestamp, "20031332000000", {0, 0}},
        {"timestamp", ParseTimestamp, "20031231240000", {0, 0}},
        {"timestamp", ParseTimestamp, "2003x231235959", {ms(23, 59, 59), day(2003, 1, 31)}},
        // current servers send TIMESTAMP values in the delimited form
        {"timestamp", ParseTimestamp, "2003-12-31 23:59:59", {ms(23, 59, 59), day(2003, 12, 31)}},
    };
    // Date and Time are compared separately so a failure names the wrong half. The braces list the
    // time first, then the date.
    for (const Case &c : cases) {
        const TTimeStamp got = c.parse(c.text);
        EXPECT_EQ(got.Date, c.expected.Date) << c.what << " " << c.text.toStdString();
        EXPECT_EQ(got.Time, c.expected.Time) << c.what << " " << c.text.toStdString();
    }
    // Date 1 maps back to 0001-01-01, and a default TTimeStamp gives an invalid QDate.
    EXPECT_EQ(TTimeStamp({0, 1}).ToDate(), QDate(1, 1, 1));
    EXPECT_FALSE(TTimeStamp().ToDate().isValid());
}

TEST(StrUtilsValueTexts, DateAndTimeTextsForRecords)
{
    const TTimeStamp t = TTimeStamp::FromDate(QDate(2003, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(FormatDate(t), QStringLiteral("2003-01-02"));
    EXPECT_EQ(FormatTime(t), QStringLiteral("03:04:05"));
    EXPECT_EQ(FormatDateTime(t, false), QStringLiteral("2003-01-02 03:04:05"));
    // The second argument selects the compact form without delimiters.
    EXPECT_EQ(FormatDateTime(t, true), QStringLiteral("20030102030405"));
    // The zero date does not come back: it parses to day 1 and formats as 0001-01-01.
    EXPECT_EQ(FormatDate(ParseDate(QStringLiteral("0000-00-00"))), QStringLiteral("0001-01-01"));
    // An empty timestamp formats as an empty string.
    EXPECT_EQ(FormatDate(TTimeStamp()), QString());
}

// ---------------------------------------------------------------- numbers and literals

class StrUtilsCommaLocale : public ::testing::Test
{
protected:
    // Switches Qt's default locale and the C numeric locale to German, whose decimal separator is
    // a comma, so the dot-based converters must prove they ignore the locale. The previous
    // settings are saved first for TearDown.
    void SetUp() override
    {
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Called with nullptr, setlocale only queries. The name is copied because the returned
        // pointer may be overwritten by the next setlocale call.
        m_savedC = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; then C stays
    }
    void TearDown() override
    {
        QLocale::setDefault(m_saved);
        // Restores the C locale from the saved copy, undoing SetUp in full.
        std::setlocale(LC_NUMERIC, m_savedC.c_str());
    }
    QLocale m_saved;
    std::string m_savedC;
};

TEST_F(StrUtilsCommaLocale, StrToFloatDot)
{
    // Surrounding blanks, a lone leading or trailing point and an explicit plus sign are accepted.
    // Underflow such as 1e-400 reads as 0 instead of failing.
    const std::vector<std::pair<QString, double>> good = {
        {"0.5", 0.5},       {"-1.25", -1.25},
        {"+3", 3},          {" 1e3 ", 1000},
        {"1.5E-7", 1.5e-7}, {".5", 0.5},
        {"7.", 7},          {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1e-400", 0},      {"-0.0001e-320", 0},
    };
    for (const auto &[text, value] : good)
        EXPECT_DOUBLE_EQ(StrToFloatDot(text), value) << text.toStdString();
    // Each of these must throw EConvertError: empty or blank text, the comma form, a bare
    // exponent, a second point, inf and nan words, doubled signs, inner blanks, hex notation, and
    // overflow (1e999).
    const QStringList bad = {"",     " ",   "0,5", "abc", "1e",   "1.5.", "inf",
                             "-nan", "+-1", "--1", "1 2", "0x10", "1e999"};
    for (const QString &text : bad)
        EXPECT_THROW(StrToFloatDot(text), EConvertError) << text.toStdString();
}

TEST_F(StrUtilsCommaLocale, FloatToStrDot)
{
    // At most 15 significant digits are kept, with a capital E exponent for large or small
    // magnitudes. So 123456789012345 prints in full, 1234567890123456 becomes 1.23456789012346E15,
    // and 999999999999999.9 rounds up to 1E15. The rounding also turns 0.1 + 0.2 into 0.3, and
    // negative zero prints as 0.
    const std::vector<std::pair<double, QString>> cases = {
        {0.5, "0.5"},
        {0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {0.0000099, "9.9E-6"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {999999999999999.9, "1E15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-1e-300, "-1E-300"},
        {123.456, "123.456"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FloatToStrDot(value), text) << value;
}

TEST(SqlLiterals, QuoteAndHex)
{
    // The text is only wrapped in single quotes: the backslash and quote inside stay as given.
    EXPECT_EQ(QuoteString(QStringLiteral("it\\'s")), QStringLiteral("'it\\'s'"));
    EXPECT_EQ(QuoteString(QString()), QStringLiteral("''"));
    // Each byte becomes two upper-case hex digits after 0x, whatever case the input had.
    EXPECT_EQ(HexLiteral(QByteArray("\x00\xFF", 2)), QStringLiteral("0x00FF"));
    EXPECT_EQ(HexLiteral(QByteArray("\x1A\xb2", 2)), QStringLiteral("0x1AB2"));
    // An empty byte array gives NULL, and so does a null pointer with a nonzero length.
    EXPECT_EQ(HexLiteral(QByteArray()), QStringLiteral("NULL"));
    EXPECT_EQ(HexLiteral(nullptr, 5), QStringLiteral("NULL"));
}
