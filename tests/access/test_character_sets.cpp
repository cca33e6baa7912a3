// Bytes on the way to the server: the lossless text form of bytes that are
// no UTF-8, text columns in other character sets posted as text (never as
// the hex of their UTF-8), and new records that leave the columns nobody
// touched to the server's defaults.

#include "test_dataset_support.h"

#include "access/ClientText.h"
#include "access/StatementSplitter.h"
#include "support/PrintQt.h"

#include <string>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

TEST(ClientText, EveryByteSequenceComesBackExactly)
{
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += char(b);
    const QByteArray cases[] = {
        "",
        "plain ascii",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80",                       // valid UTF-8: umlauts, an emoji
        bytes({0xFF}),                              // never UTF-8
        bytes({'a', 0x00, 0x27, 0x5C, 0xFF, 'b'}),  // NUL, quote, backslash, 0xFF
        bytes({0xC3}),                              // a sequence cut at the end
        bytes({0xE2, 0x82}),                        // cut in the middle
        bytes({0xC0, 0x80}),                        // overlong NUL
        bytes({0xED, 0xA0, 0x80}),                  // an encoded surrogate
        bytes({0xF4, 0x90, 0x80, 0x80}),            // above U+10FFFF
        bytes({0xE4, 0x80, 'x', 0xC3, 0xBC, 0x80}), // Windows-1252 beside UTF-8
        bytes({0xED, 0xB3, 0xBF}),                  // U+DCFF's own encoding
        allBytes,
    };
    for (const QByteArray &b : cases) {
        SCOPED_TRACE(b.toHex().toStdString());
        const QString text = LosslessText(b);
        EXPECT_EQ(LosslessBytes(text), b);
        EXPECT_EQ(HoldsRawBytes(text), QString::fromUtf8(b).toUtf8() != b);
        // Valid UTF-8 is the ordinary text.
        if (!HoldsRawBytes(text)) {
            EXPECT_EQ(text, QString::fromUtf8(b));
        }
    }
    // Text typed by a user is sent as its UTF-8.
    const QString typed = QString::fromUtf8("Stra\xC3\x9F"
                                            "e \xF0\x9F\x98\x80");
    EXPECT_EQ(LosslessBytes(typed), typed.toUtf8());
    EXPECT_FALSE(HoldsRawBytes(typed));
}

TEST(ClientText, StatementsOfAScriptKeepTheirBytes)
{
    const std::string script = "INSERT INTO t VALUES ('\xFF\xFE', 'Gr\xC3\xBC\xC3\x9F"
                               "e', '\\'\xE4');\n"
                               "SELECT '\x80';";
    const StatementList list(script);
    ASSERT_EQ(list.size(), 2u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray expected(list.at(i).data(), qsizetype(list.at(i).size()));
        EXPECT_EQ(LosslessBytes(list.Statement(i)), expected);
    }
    EXPECT_EQ(LosslessBytes(list.Statement(0)),
              QByteArray("INSERT INTO t VALUES ('\xFF\xFE', 'Gr\xC3\xBC\xC3\x9F"
                         "e', '\\'\xE4');"));
}

namespace {

class CharacterSetTest : public DatasetTest
{
protected:
    // Every row of the table, every column as HEX (NULL as "<NULL>").
    QStringList hexRows(const QString &table, const QStringList &columns)
    {
        QStringList hex;
        for (const QString &c : columns)
            hex << "IFNULL(HEX(" + c + "), '<NULL>')";
        return allRows(server, "SELECT " + hex.join(", ") + " FROM " + table + " ORDER BY HEX(n)");
    }
};

} // namespace

// A text column in any character set survives an edit of another column,
// with a key (the condition names the key) and without one (the condition
// names every column, so a text posted wrongly would not even find its row).
TEST_F(CharacterSetTest, TextColumnsInEveryCharacterSetSurviveAnEditOfAnotherColumn)
{
    const QString columns = "n int, "
                            "l1 text character set latin1, "
                            "l1v varchar(3000) character set latin1, "
                            "cy text character set cp1251, "
                            "cyc char(10) character set cp1251, "
                            "u3 mediumtext character set utf8mb3, "
                            "u4 text character set utf8mb4, "
                            "u4v varchar(4000) character set utf8mb4, "
                            "bl blob, vb varbinary(3000), bn binary(4)";
    const QStringList names = {"n", "l1", "l1v", "cy", "cyc", "u3", "u4", "u4v", "bl", "vb", "bn"};
    const QString values =
        QString::fromUtf8("(1, 'Grüße', 'Straße ½', 'Привет', 'Ёж', 'Grüße €', 'Grüße 😀', 'ä''\\\\x', "
                          "x'00275CFF', x'FF00', x'5C27FF00'), "
                          "(2, 'a''b\\\\c', '', 'мир', NULL, 'ü', '日本', NULL, '', x'', x'00000000'), "
                          "(3, NULL, NULL, NULL, '', NULL, NULL, '', NULL, NULL, NULL)");
    for (const bool withKey : {true, false}) {
        SCOPED_TRACE(withKey ? "with a key" : "without a key");
        exec({"DROP TABLE IF EXISTS cs",
              "CREATE TABLE cs (" + (withKey ? QString("id int primary key, ") : QString()) + columns + ")",
              "INSERT INTO cs (" + (withKey ? QString("id, ") : QString()) + names.join(", ") + ") VALUES " +
                  (withKey ? QString(values)
                                 .replace("(1, ", "(11, 1, ")
                                 .replace("(2, ", "(12, 2, ")
                                 .replace("(3, ", "(13, 3, ")
                           : values)});
        QStringList before = hexRows("cs", names);
        auto ds = openTable("cs");
        ASSERT_EQ(ds->RecordCount(), 3);
        for (; !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName("n")->SetAsInteger(ds->FieldByName("n")->AsInteger() + 10);
            ds->Post();
        }
        // Every row, every byte: only n changed.
        for (QString &row : before) {
            const int n = row.section('|', 0, 0).toInt(nullptr, 16); // HEX of a number
            row = QString::number(n + 10, 16).toUpper() + "|" + row.section('|', 1);
        }
        EXPECT_EQ(hexRows("cs", names), before);
        for (const QString &s : sent)
            EXPECT_FALSE(s.contains("0x4772C3BCC39F65")) << s.toStdString(); // UTF-8 of Grüße as bytes

        // Typed text is stored in the column's character set.
        ds->First();
        ds->Edit();
        ds->FieldByName("l1")->SetAsString(QString::fromUtf8("Straße"));
        ds->FieldByName("cy")->SetAsString(QString::fromUtf8("Ёжик"));
        ds->FieldByName("u4")->SetAsString(QString::fromUtf8("😀"));
        ds->Post();
        EXPECT_EQ(allRows(server, "SELECT HEX(l1), HEX(cy), HEX(u4) FROM cs WHERE n = 11"),
                  QStringList{"53747261DF65|A8E6E8EA|F09F9880"});
        sent.clear();
    }
}

// A new record writes only the columns given; the rest is the server's:
// defaults, NULL, the next auto-increment value, or a refusal in strict
// mode where a column has none of them.
TEST_F(CharacterSetTest, ANewRecordLeavesUntouchedColumnsToTheServer)
{
    exec({"SET SESSION sql_mode = 'STRICT_ALL_TABLES'",
          "CREATE TABLE k (id int auto_increment primary key, n int DEFAULT 5, v varchar(10), "
          "s varchar(10) NOT NULL DEFAULT 'x', d datetime DEFAULT NULL, b bit(4) DEFAULT b'101')",
          "CREATE TABLE strict_k (id int primary key, v varchar(10))"});
    auto ds = openTable("k");
    ds->Insert();
    ds->FieldByName("v")->SetAsString("given");
    ds->Post();
    EXPECT_EQ(sent.last(), "insert into mysqlds_t.k set v='given'");
    ds->Insert();
    ds->Post();                                                      // nothing given at all
    EXPECT_EQ(sent.last(), "insert into mysqlds_t.k set n=DEFAULT"); // the first writable column
    EXPECT_EQ(allRows(server, "SELECT id, n, IFNULL(v, '<NULL>'), s, IFNULL(d, '<NULL>'), b + 0 FROM k"),
              (QStringList{"1|5|given|x|<NULL>|5", "2|5|<NULL>|x|<NULL>|5"}));
    // What the grid shows after posting is what the server stored.
    EXPECT_EQ(ds->FieldByName("id")->AsString(), "2");
    EXPECT_EQ(ds->FieldByName("n")->AsString(), "5");
    EXPECT_TRUE(ds->FieldByName("v")->IsNull());

    // A key without a default is not made 0 or '': strict mode refuses.
    auto strict = openTable("strict_k");
    strict->Insert();
    strict->FieldByName("v")->SetAsString("no key");
    EXPECT_THROW(strict->Post(), EDatabaseError);
    EXPECT_EQ(sent.last(), "insert into mysqlds_t.strict_k set v='no key'");
    EXPECT_EQ(value("SELECT COUNT(*) FROM strict_k"), "0");
}
