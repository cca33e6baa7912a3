// The text table format without files: comma lists, schema lines, value texts
// and conversions.
#include "texttable/AsciiFormat.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace AsciiFormat;

namespace {

// Wraps each item in brackets so that empty items and blanks at the edges stay visible in failure
// messages. An empty list gives an empty string.
std::string show(const QStringList &items)
{
    QString s;
    for (const QString &i : items)
        s += u'[' + i + u']';
    return s.toStdString();
}

} // namespace

// The cases expect joinList to quote an item that holds a blank, comma, quote or control
// character, or that is empty. Embedded quotes are doubled, as in say ""hi"". Letters outside
// ASCII, '=' and ':' stay unquoted.
TEST(AsciiList, WriterQuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        QStringList items;
        QString line;
    } cases[] = {
        {{"plain", "x"}, "plain,x"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y"}, "\"x,y\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{QString("tab\there")}, "\"tab\there\""},
        {{QString(QChar(1))}, QString("\"") + QChar(1) + "\""},
        {{""}, "\"\""},         // one empty value
        {{"a", "", ""}, "a,,"}, // trailing NULLs leave trailing commas
        {{"", "a"}, ",a"},
        {{}, ""},
        {{"Grüße", "x=1:y"}, "Grüße,x=1:y"},
    };
    // Each failure prints the bracketed items, so the failing case can be found.
    for (const Case &c : cases)
        EXPECT_EQ(joinList(c.items), c.line) << show(c.items);
}

// In these cases splitList separates items at unquoted commas and at runs of blanks, and drops
// blanks around items. A doubled quote inside quotes reads as one quote. A closing quote followed
// by text starts a new item, so "ab"cd,e gives ab, cd and e. A quote never closed runs to the end
// of the line.
TEST(AsciiList, ReaderFollowsTheSeparatorRules)
{
    struct Case
    {
        QString line;
        QStringList items;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a,,", {"a", ""}}, // trailing comma yields no item
        {",a", {"", "a"}},  // leading comma: empty first item
        {"a,,b", {"a", "", "b"}},
        {"a b", {"a", "b"}}, // unquoted space separates
        {"  a ,  b  ", {"a", "b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\"", {""}},
        {"", {}},
        {"   ", {}},
        {"\"unterminated, here", {"unterminated, here"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"a b\"  ,  \"c\"", {"a b", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitList(c.line), c.items) << c.line.toStdString();
}

// Items with edge blanks, lone quotes, commas, an embedded NUL, a control character and letters
// outside ASCII must come back unchanged from joinList followed by splitList.
TEST(AsciiList, AwkwardValuesRoundTrip)
{
    const QList<QStringList> lists = {
        {"a,b", " lead", "trail ", "\"", "\"\"", ",", " "},
        {"x", QString("nul") + QChar(0) + "in", "\x1f", "ä ö ü €"},
        {"only"},
        {"a", "b", "c"},
    };
    for (const QStringList &items : lists)
        EXPECT_EQ(splitList(joinList(items)), items) << show(items);
}

// Each schema item is parsed alone and checked for its stored type code, its flags and the kind
// derived from them. Keywords ignore case. SIZE=3000 turns a STR into Memo. FLAGS=32 turns Tiny
// into Word and Long into LargeInt. FLAGS=512 gives AutoInc on any type. FLAGS=256 and 2304 also
// change the stored type, to Enum and Set. BLOB and MEMO bring their own flags, 144 and 16.
TEST(AsciiSchema, TypeKeywordsAndFlags)
{
    struct Case
    {
        QString item;
        // kind() does not depend on this code alone: the two VarString Memo and String cases
        // differ only in SIZE.
        quint8 type;
        quint32 flags;
        AsciiKind kind;
    } cases[] = {
        {"a", AsciiType::VarString, 0, AsciiKind::String},
        {"a:TYPE=string", AsciiType::VarString, 0, AsciiKind::String},
        {"a:TYPE=STR:SIZE=3000", AsciiType::VarString, 0, AsciiKind::Memo},
        {"a:TYPE=byte", AsciiType::Tiny, 0, AsciiKind::SmallInt},
        {"a:TYPE=YEAR:FLAGS=32", AsciiType::Tiny, 32, AsciiKind::Word},
        {"a:TYPE=Integer", AsciiType::Long, 0, AsciiKind::Integer},
        {"a:TYPE=INT:FLAGS=32", AsciiType::Long, 32, AsciiKind::LargeInt},
        {"a:TYPE=BIGINT", AsciiType::LongLong, 0, AsciiKind::LargeInt},
        {"a:TYPE=AUTOINC", AsciiType::LongLong, 512, AsciiKind::AutoInc},
        {"a:TYPE=STR:FLAGS=512", AsciiType::VarString, 512, AsciiKind::AutoInc},
        {"a:TYPE=currency", AsciiType::Float, 0, AsciiKind::Float},
        {"a:TYPE=DATE", AsciiType::Date, 0, AsciiKind::Date},
        {"a:TYPE=TIME", AsciiType::Time, 0, AsciiKind::Time},
        {"a:TYPE=timestamp", AsciiType::DateTime, 0, AsciiKind::DateTime},
        {"a:TYPE=ENUM", AsciiType::Enum, 0, AsciiKind::Enum},
        {"a:TYPE=SET", AsciiType::Set, 0, AsciiKind::Set},
        {"a:TYPE=BLOB", AsciiType::Blob, 144, AsciiKind::Blob},
        {"a:TYPE=MEMO", AsciiType::Blob, 16, AsciiKind::Memo},
        {"a:TYPE=CHAR", AsciiType::Unknown, 0, AsciiKind::Float},
        {"a:TYPE=STR:FLAGS=256", AsciiType::Enum, 256, AsciiKind::Enum},
        {"a:TYPE=INT:FLAGS=2304", AsciiType::Set, 2304, AsciiKind::Set},
    };
    // ASSERT ends the whole test at the first item that does not give exactly one column, because
    // cols[0] would otherwise be read out of range.
    for (const Case &c : cases) {
        const QList<TAsciiFieldInfo> cols = parseSchema(c.item, "t");
        ASSERT_EQ(cols.size(), 1);
        EXPECT_EQ(cols[0].type, c.type) << c.item.toStdString();
        EXPECT_EQ(cols[0].flags, c.flags) << c.item.toStdString();
        EXPECT_EQ(cols[0].kind(), c.kind) << c.item.toStdString();
    }
}

TEST(AsciiSchema, AttributesNamesAndDefaults)
{
    QList<int> positions;
    // The quoting keeps commas and blanks inside the first and fourth items. The empty name in the
    // second item becomes Field1 after its index. Attribute keys match in any case. The last item
    // repeats the first name in another case, and its position is 0, so names are compared without
    // case.
    const QList<TAsciiFieldInfo> cols = parseSchema(
        u"\"Name:type=STR:size=7:default=x y:FORMAT=##:MAXSIZE=9\",:TYPE=INT,c:SIZE=junk:AUTOINC=41:Flags=1,"
        u"\"e:TYPE=ENUM:VALUES=a,b c\",NAME:TYPE=INT",
        "tbl", &positions);
    ASSERT_EQ(cols.size(), 5);
    EXPECT_EQ(cols[0].name, "Name");
    EXPECT_EQ(cols[0].tableName, "tbl");
    EXPECT_EQ(cols[0].size, 7);
    EXPECT_EQ(cols[0].defaultText, "x y");
    EXPECT_EQ(cols[0].format, "##");
    EXPECT_EQ(cols[0].maxSize, 9);
    EXPECT_EQ(cols[1].name, "Field1");
    EXPECT_EQ(cols[2].size, 20); // malformed number: the default
    // AUTOINC=41 stores the counter's start value apart from the flags.
    EXPECT_EQ(cols[2].autoInc, 41);
    EXPECT_EQ(cols[2].flags, 1u);
    EXPECT_EQ(cols[3].values, "a,b c");
    // VALUES keeps its raw text. Splitting it by the list rules gives three items, because the
    // unquoted blank separates b and c.
    EXPECT_EQ(splitList(cols[3].values), QStringList({"a", "b", "c"}));
    // A name given twice: both columns read the first position.
    EXPECT_EQ(positions, QList<int>({0, 1, 2, 3, 0}));
}

// canonicalSchema writes keywords in upper case and maps aliases: CHAR to STR, byte to WORD,
// bigint to LARGEINT, timestamp to DATETIME and REAL to FLOAT. A bare name becomes STR:SIZE=20.
// FORMAT and MAXSIZE are dropped. BLOB and MEMO flags and AUTOINC=1 are written out. INT with flag
// 512 becomes AUTOINC. The attribute order is TYPE, SIZE, FLAGS, AUTOINC, DEFAULT, VALUES.
TEST(AsciiSchema, CanonicalWriterNormalises)
{
    struct Case
    {
        QString read;
        QString written;
    } cases[] = {
        {"a:TYPE=CHAR:SIZE=5", "a:TYPE=STR:SIZE=5"},
        {"a", "a:TYPE=STR:SIZE=20"},
        {"a:TYPE=STR:SIZE=10:FORMAT=xx:MAXSIZE=99", "a:TYPE=STR:SIZE=10"},
        {"a:TYPE=BLOB:SIZE=8", "a:TYPE=BLOB:SIZE=8:FLAGS=144"},
        {"a:TYPE=MEMO:SIZE=8", "a:TYPE=MEMO:SIZE=8:FLAGS=16"},
        {"id:TYPE=AUTOINC", "id:TYPE=AUTOINC:FLAGS=512:AUTOINC=1"},
        {"id:TYPE=INT:FLAGS=512:AUTOINC=7", "id:TYPE=AUTOINC:FLAGS=512:AUTOINC=7"},
        {"n:TYPE=byte", "n:TYPE=WORD"},
        {"n:TYPE=bigint:DEFAULT=5", "n:TYPE=LARGEINT:DEFAULT=5"},
        {"d:TYPE=timestamp", "d:TYPE=DATETIME"},
        {"x:TYPE=REAL", "x:TYPE=FLOAT"},
        {"r:TYPE=STR:SIZE=3:FLAGS=1", "r:TYPE=STR:SIZE=3:FLAGS=1"},
        {"\"e:TYPE=enum:SIZE=2:VALUES=J,N:DEFAULT=J\"", "\"e:TYPE=ENUM:SIZE=2:DEFAULT=J:VALUES=J,N\""},
        {"s:TYPE=STR:FLAGS=2048", "s:TYPE=SET:SIZE=20:FLAGS=2048"},
        {"a,b:TYPE=DATE,c:TYPE=TIME", "a:TYPE=STR:SIZE=20,b:TYPE=DATE,c:TYPE=TIME"},
    };
    // Each case parses and then writes, so it checks both steps together.
    for (const Case &c : cases)
        EXPECT_EQ(canonicalSchema(parseSchema(c.read, "t")), c.written) << c.read.toStdString();
}

TEST(AsciiSchema, DeclaredProfileSchemaByteForByte)
{
    using K = DeclaredColumn::Kind;
    // Each entry gives a name, a kind, a size, a default text, set values and whether the column
    // is stored. Integer columns carry no size.
    const QList<DeclaredColumn> profile = {
        {"prof_name", K::String, 100, {}, {}, true},    {"prof_server", K::String, 100, {}, {}, true},
        {"prof_user", K::String, 100, {}, {}, true},    {"prof_pw", K::String, 100, {}, {}, true},
        {"prof_port", K::Integer, 0, "3306", {}, true}, {"prof_db", K::String, 150, {}, {}, true},
        {"prof_kompress", K::String, 1, "J", {}, true}, {"prof_loginpw", K::String, 1, "N", {}, true},
    };
    const QString expected =
        "prof_name:TYPE=STR:SIZE=100,prof_server:TYPE=STR:SIZE=100,prof_user:TYPE=STR:SIZE=100,"
        "prof_pw:TYPE=STR:SIZE=100,prof_port:TYPE=INT:DEFAULT=3306,prof_db:TYPE=STR:SIZE=150,"
        "prof_kompress:TYPE=STR:SIZE=1:DEFAULT=J,prof_loginpw:TYPE=STR:SIZE=1:DEFAULT=N";
    const QString declared = declaredSchema(profile);
    EXPECT_EQ(declared, expected);
    // The older six-column layout is exactly the first 169 characters; the
    // start-up code tells the layouts apart by character 170.
    EXPECT_EQ(declared.indexOf("prof_kompress") - 1, 169);
    // Index 169 is zero-based, so the comma before prof_kompress follows exactly 169 characters of
    // the older layout.
    EXPECT_EQ(declared[169], u',');
    // The canonical writer gives the same line for this table.
    EXPECT_EQ(canonicalSchema(parseSchema(declared, "profile")), expected);
}

// SetString becomes SET, with its values list quoted again inside the quoted item, so a b ends up
// as ""a b"". A column that is not stored leaves an empty item between two commas. SmallInt is
// written as WORD, Currency as FLOAT, and Other as STR with its size.
TEST(AsciiSchema, DeclaringWriterKinds)
{
    using K = DeclaredColumn::Kind;
    const QList<DeclaredColumn> cols = {
        {"s", K::SetString, 9, {}, {"a b", "c"}, true},
        {"calc", K::String, 10, {}, {}, false},
        {"w", K::SmallInt, 0, {}, {}, true},
        {"f", K::Currency, 0, "1.5", {}, true},
        {"id", K::AutoInc, 0, {}, {}, true},
        {"b", K::Blob, 64, {}, {}, true},
        {"m", K::Memo, 64, {}, {}, true},
        {"l", K::LargeInt, 0, {}, {}, true},
        {"dt", K::DateTime, 0, {}, {}, true},
        {"o", K::Other, 4, {}, {}, true},
    };
    EXPECT_EQ(declaredSchema(cols),
              "\"s:TYPE=SET:SIZE=9:VALUES=\"\"a b\"\",c\",,w:TYPE=WORD,f:TYPE=FLOAT:DEFAULT=1.5,"
              "id:TYPE=AUTOINC,b:TYPE=BLOB:SIZE=64,m:TYPE=MEMO:SIZE=64,l:TYPE=LARGEINT,"
              "dt:TYPE=DATETIME,o:TYPE=STR:SIZE=4");
    // On reading back, the empty item becomes a column named Field1. The count stays at ten and
    // later columns keep their positions.
    const QList<TAsciiFieldInfo> back = parseSchema(declaredSchema(cols), "t");
    ASSERT_EQ(back.size(), 10);
    EXPECT_EQ(splitList(back[0].values), QStringList({"a b", "c"}));
    EXPECT_EQ(back[1].name, "Field1");
}

// formatDouble ignores the locale and keeps up to 15 significant digits, so 1/3 shows fifteen 3s
// and 2.675 prints as written. The value 123456789012345 stays plain while 1e15 becomes 1E15. At
// the small end, 0.00001 stays plain while 0.0000099 becomes 9.9E-6. Exponents use a capital E.
TEST(AsciiValues, DoublesAreLocaleFreeAndShortest)
{
    struct Case
    {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.00001, "0.00001"},
        {0.0000099, "9.9E-6"},
        {-1.25e-300, "-1.25E-300"},
        {3306, "3306"},
        {2.675, "2.675"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatDouble(c.value).toStdString(), c.text);
        const std::optional<double> back = parseDouble(QString::fromLatin1(c.text));
        ASSERT_TRUE(back.has_value()) << c.text;
        // The tolerance is relative to the value, so the zero case must read back exactly.
        EXPECT_NEAR(*back, c.value, std::fabs(c.value) * 1e-14) << c.text;
    }
}

// parseInteger takes only an optional sign followed by decimal digits that fit qint64. The minimum
// is accepted and one past the maximum is refused, as are blanks and hex. parseDouble accepts an
// exponent and a leading dot. It refuses a decimal comma and exponents beyond the double range,
// both large and small.
TEST(AsciiValues, NumberParsing)
{
    EXPECT_EQ(parseInteger(u"42"), 42);
    EXPECT_EQ(parseInteger(u"-7"), -7);
    EXPECT_EQ(parseInteger(u"+7"), 7);
    EXPECT_EQ(parseInteger(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    for (const char16_t *bad : {u"", u"-", u"1.5", u"12a", u"9223372036854775808", u" 1", u"0x10"})
        EXPECT_FALSE(parseInteger(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    EXPECT_EQ(parseDouble(u"1e3"), 1000.0);
    EXPECT_EQ(parseDouble(u"-.5"), -0.5);
    for (const char16_t *bad : {u"", u"1,5", u"abc", u"1e", u"--1", u"1e999", u"1e-999"})
        EXPECT_FALSE(parseDouble(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(AsciiValues, DatesAndTimes)
{
    // Every date that cannot be read, including the empty text, yields this date rather than an
    // invalid QDate.
    const QDate zero(1899, 12, 30);
    struct DateCase
    {
        QString text;
        QDate date;
    } dates[] = {
        {"2003-07-31", QDate(2003, 7, 31)},
        {"2003/7/31", QDate(2003, 7, 31)},
        {"2003.7.31", QDate(2003, 7, 31)},
        {"2003\\07\\31", QDate(2003, 7, 31)},
        {"2003-02-30", zero},
        {"2003-07", zero},
        {"", zero},
        {"abc", zero},
        {"03-07-31", QDate(2003, 7, 31)},
        {"99-12-31", QDate(1999, 12, 31)},
        {"0999-01-02", QDate(999, 1, 2)},
        {"2003-07-31 10:11:12", QDate(2003, 7, 31)},
    };
    for (const DateCase &c : dates)
        EXPECT_EQ(parseDate(c.text), c.date) << c.text.toStdString();

    EXPECT_EQ(parseTime(u"10:11:12"), QTime(10, 11, 12));
    EXPECT_EQ(parseTime(u"7:5"), QTime(7, 5, 0));
    // An hour out of range gives midnight, not an invalid time.
    EXPECT_EQ(parseTime(u"25:00:00"), QTime(0, 0));
    EXPECT_EQ(parseDateTime(u"2003-07-31 10:11:12"), QDateTime(QDate(2003, 7, 31), QTime(10, 11, 12)));
    // Blanks between the parts may repeat. A bad date keeps the zero date but still keeps its
    // time.
    EXPECT_EQ(parseDateTime(u"2003-02-30   10:11"), QDateTime(zero, QTime(10, 11)));
    EXPECT_EQ(parseDateTime(u"2003-07-31"), QDateTime(QDate(2003, 7, 31), QTime(0, 0)));

    EXPECT_EQ(formatDate(QDate(2003, 7, 1)), "2003-07-01");
    EXPECT_EQ(formatTime(QTime(9, 5, 3)), "09:05:03");
    // Years below 1000 are zero-padded to four digits.
    EXPECT_EQ(formatDateTime(QDateTime(QDate(999, 7, 1), QTime(23, 0))), "0999-07-01 23:00:00");
}

TEST(AsciiValues, HexBlobs)
{
    const QByteArray bytes("\x00\x01\xab\xff", 4);
    // The output is 0x followed by upper-case hex, two digits per byte. An empty array gives an
    // empty string, without the prefix.
    EXPECT_EQ(hexBlob(bytes), "0x0001ABFF");
    EXPECT_EQ(hexBlob({}), "");
    EXPECT_EQ(decodeBlobItem(u"0x0001ABFF"), bytes);
    EXPECT_EQ(decodeBlobItem(u"0x0001abff"), bytes);
    EXPECT_EQ(decodeBlobItem(u"0x123"), QByteArray("\x12")); // odd digit dropped
    // Hex digits match in either case, and 0xZZ gives one zero byte. An item without the prefix is
    // stored as its UTF-8 bytes.
    EXPECT_EQ(decodeBlobItem(u"0xZZ"), QByteArray(1, '\0'));
    EXPECT_EQ(decodeBlobItem(u"raw ü"), QString("raw ü").toUtf8());
}

TEST(AsciiValues, TrimAndCut)
{
    // Only blanks, tabs and CR at the two ends are removed; inner blanks stay.
    EXPECT_EQ(trimBlanks(u" \t x y \r"), u"x y");
    EXPECT_TRUE(trimBlanks(u"  ").isEmpty());
    EXPECT_EQ(cutToSize("abcdef", 3), "abc");
    // A size of 0 means no cut.
    EXPECT_EQ(cutToSize("abc", 0), "abc");
    const QString emoji = QString("a") + QString::fromUcs4(U"\U0001F600");
    // The emoji takes two UTF-16 units, so cutting "a" plus the emoji to 2 units keeps only "a"
    // rather than half of the pair.
    EXPECT_EQ(cutToSize(emoji, 2), "a"); // never half a surrogate pair
    EXPECT_TRUE(hasLineBreak(u"a\nb"));
    EXPECT_TRUE(hasLineBreak(u"a\rb"));
    // Only LF and CR count as line breaks, not tab.
    EXPECT_FALSE(hasLineBreak(u"a\tb"));
}
