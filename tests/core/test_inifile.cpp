// The settings file reader and writer: typed reads with their defaults, names
// without regard to case, write-through, what a rewrite keeps, and reads that
// see every change of the file although they keep what they parsed.
#include "core/AtomicFile.h"
#include "core/Colors.h"
#include "core/FileStamp.h"
#include "core/IniFile.h"
#include "core/LayerTexts.h"
#include "support/FileSizeLimit.h"
#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Writes content to quarzel.ini in the given folder, truncating any earlier content, and returns
// that path; every call targets the same file name, so each call replaces what the previous one
// wrote.
QString writeText(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("quarzel.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}

// Returns the file's raw bytes, so tests compare the exact layout, including "\n" line ends and
// key order, not a parsed view.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Selects which typed read a ReadCase runs: ReadString, ReadInteger, ReadBool or ReadColor.
enum class Kind { String, Integer, Bool, Color };

// One row of the read table: what labels the trace, file is the whole content written before the
// read, and defaultValue and expected are QVariants converted to the type that kind names.
struct ReadCase
{
    const char *what;
    QByteArray file;
    const char *section;
    const char *key;
    Kind kind;
    QVariant defaultValue;
    QVariant expected;
};

} // namespace

TEST(IniFile, TypedReadsFollowTheRulesOfTheSettingsFile)
{
    // [ALLGEMEIN] appears twice, and the cases expect LAN to read "English", so the first
    // occurrence of a key wins over a later duplicate section. The "; LAN=comment" line is a
    // comment and is never taken as a key.
    const QByteArray file = "[ALLGEMEIN]\n"
                            "LAN=English\n"
                            "YES=yes\n"
                            "TWO=2\n"
                            "ZERO=0\n"
                            "HEX=0x10\n"
                            "HEXUPPER=0X1f\n"
                            "NEG=-5\n"
                            "ALLBITS=0xFFFFFFFF\n"
                            "TOOBIG=99999999999\n"
                            "TRAILING=12abc\n"
                            "EMPTY=\n"
                            "BLANKS =  padded value  \n"
                            "QUOTED=\"quoted\"\n"
                            "; LAN=comment\n"
                            "[view]\n"
                            "summary=0\n"
                            "[COLORS]\n"
                            "NAMED=clWindow\n"
                            "LOWER=clred\n"
                            "HEXCOLOR=$00563412\n"
                            "BAD=blau\n"
                            "[ALLGEMEIN]\n"
                            "LAN=Deutsch\n";
    // Worked rows: "0x10" gives 16 and "0X1f" gives 31. "0xFFFFFFFF" wraps to -1 as a 32-bit
    // value. "99999999999" does not fit in 32 bits and "12abc" has trailing characters, so both
    // give the default 7. "yes" is no integer, so ReadBool returns whatever default it gets, while
    // "2" counts as true. "clred" gives 0x0000FF because colour names match without regard to
    // case.
    const ReadCase cases[] = {
        {"string", file, "ALLGEMEIN", "LAN", Kind::String, "x", "English"},
        {"section and key without regard to case", file, "allgemein", "lan", Kind::String, "x", "English"},
        {"lower-case section in the file", file, "VIEW", "SUMMARY", Kind::Bool, true, false},
        {"missing key", file, "ALLGEMEIN", "NOPE", Kind::String, "dflt", "dflt"},
        {"missing section", file, "NOPE", "LAN", Kind::String, "dflt", "dflt"},
        {"empty value is a value", file, "ALLGEMEIN", "EMPTY", Kind::String, "dflt", ""},
        {"blanks around key and value", file, "ALLGEMEIN", "BLANKS", Kind::String, "", "padded value"},
        {"enclosing quotes", file, "ALLGEMEIN", "QUOTED", Kind::String, "", "quoted"},
        {"\"yes\" is no integer: default true", file, "ALLGEMEIN", "YES", Kind::Bool, true, true},
        {"\"yes\" is no integer: default false", file, "ALLGEMEIN", "YES", Kind::Bool, false, false},
        {"\"2\" is true", file, "ALLGEMEIN", "TWO", Kind::Bool, false, true},
        {"\"0\" is false", file, "ALLGEMEIN", "ZERO", Kind::Bool, true, false},
        {"missing bool", file, "ALLGEMEIN", "NOPE", Kind::Bool, true, true},
        {"\"0x10\" is 16", file, "ALLGEMEIN", "HEX", Kind::Integer, 7, 16},
        {"\"0X1f\" is 31", file, "ALLGEMEIN", "HEXUPPER", Kind::Integer, 7, 31},
        {"negative decimal", file, "ALLGEMEIN", "NEG", Kind::Integer, 7, -5},
        {"hex wraps to 32 bits", file, "ALLGEMEIN", "ALLBITS", Kind::Integer, 7, -1},
        {"out of range", file, "ALLGEMEIN", "TOOBIG", Kind::Integer, 7, 7},
        {"trailing garbage", file, "ALLGEMEIN", "TRAILING", Kind::Integer, 7, 7},
        {"empty integer", file, "ALLGEMEIN", "EMPTY", Kind::Integer, 7, 7},
        {"system colour name", file, "COLORS", "NAMED", Kind::Color, 0u, Colors::clWindow},
        {"colour name without regard to case", file, "COLORS", "LOWER", Kind::Color, 0u, 0x0000FFu},
        {"hexadecimal colour", file, "COLORS", "HEXCOLOR", Kind::Color, 0u, 0x00563412u},
        {"unreadable colour", file, "COLORS", "BAD", Kind::Color, Colors::clBtnFace, Colors::clBtnFace},
    };

    // One folder serves all cases; writeText replaces the file and each case builds a fresh
    // IniFile, so no parse carries over from one case to the next.
    QTemporaryDir dir;
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini(writeText(dir, c.file));
        const QString section = QString::fromLatin1(c.section), key = QString::fromLatin1(c.key);
        // Each branch converts the QVariant default and expectation to that read's type. Colours
        // use toUInt, so values such as Colors::clWindow and 0x0000FF compare as unsigned.
        switch (c.kind) {
        case Kind::String:
            EXPECT_EQ(ini.ReadString(section, key, c.defaultValue.toString()), c.expected.toString());
            break;
        case Kind::Integer:
            EXPECT_EQ(ini.ReadInteger(section, key, c.defaultValue.toInt()), c.expected.toInt());
            break;
        case Kind::Bool:
            EXPECT_EQ(ini.ReadBool(section, key, c.defaultValue.toBool()), c.expected.toBool());
            break;
        case Kind::Color:
            EXPECT_EQ(ini.ReadColor(section, key, c.defaultValue.toUInt()), c.expected.toUInt());
            break;
        }
    }
}

TEST(IniFile, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quarzel.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QStringLiteral("Deutsch")),
              QStringLiteral("Deutsch"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("ALLGEMEIN"), QStringLiteral("SECUREEND"), true));
    // Reads on a missing file return the defaults and must not create it.
    EXPECT_FALSE(QFile::exists(ini.FileName()));

    // The first write creates the file holding only the section header and the key, with the bool
    // stored as 0 and a single "\n" after each line.
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("ALLGEMEIN"), QStringLiteral("SECUREEND"), false));
    EXPECT_EQ(readBytes(ini.FileName()), QByteArray("[ALLGEMEIN]\nSECUREEND=0\n"));
}

TEST(IniFile, ReadsSeeEveryChangeOfTheFileAlsoWhereTheyKeepWhatTheyParsed)
{
    QTemporaryDir dir;
    const QString path = writeText(dir, "[A]\nK=1\n");
    IniFile ini(path);
    // A second object on the same path; its writes reach ini only through the file on disk.
    IniFile other(path);
    const auto value = [&] { return ini.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()); };
    // Rewritten in place within the same clock tick: size, inode and times
    // may all stay the same.
    EXPECT_EQ(value(), QStringLiteral("1"));
    writeText(dir, "[A]\nK=2\n");
    EXPECT_EQ(value(), QStringLiteral("2"));
    // The value is written by the other object, yet ini's next read returns it.
    ASSERT_TRUE(other.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("3")));
    EXPECT_EQ(value(), QStringLiteral("3"));

    // A file left alone for a clock tick of its file system is parsed once
    // and kept; a later change in place, of the same size, is still seen.
    const qint64 tickNs = FileStamp::ClockTickNs(path);
    if (tickNs < 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no stamps of this machine's clock";
    // Converts the tick from nanoseconds to milliseconds and adds 20 ms of margin; a tick of
    // 1,000,000,000 ns gives a 1020 ms sleep.
    QThread::msleep(tickNs / 1000000 + 20);
    // Both reads come after the wait, so the second may be served from the kept parse; it must
    // still give "3".
    EXPECT_EQ(value(), QStringLiteral("3"));
    EXPECT_EQ(value(), QStringLiteral("3"));
    // "K=4" has the same size as "K=3", so only the content tells the change apart.
    writeText(dir, "[A]\nK=4\n");
    EXPECT_EQ(value(), QStringLiteral("4"));
    // Once the file is gone, the read falls back to the empty default rather than the kept value
    // "3".
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(value(), QString());
}

TEST(IniFile, WritesGoThroughAtOnceAndKeepTheRestOfTheFile)
{
    QTemporaryDir dir;
    // The file holds a comment line, a mixed-case section name, a line without "=" and a blank
    // line; a rewrite must keep every one of them.
    const QString path = writeText(dir, "; settings\n"
                                        "[Allgemein]\n"
                                        "Lan=Deutsch\n"
                                        "UNKNOWN LINE\n"
                                        "\n"
                                        "[VIEW]\n"
                                        "SUMMARY=1\n");
    IniFile writer(path);
    IniFile reader(path); // a second object sees every write at once

    // LAN matches "Lan" in "[Allgemein]" without regard to case. The expected bytes show the value
    // is replaced on its own line and the file's spelling "Lan" is kept.
    ASSERT_TRUE(
        writer.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QStringLiteral("English")));
    EXPECT_EQ(reader.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QString()),
              QStringLiteral("English"));

    // Per the expected bytes, a new key lands right after the section's last key line, ahead of
    // "UNKNOWN LINE" and the blank line. The name "allgemein" still finds "[Allgemein]".
    ASSERT_TRUE(writer.WriteInteger(QStringLiteral("allgemein"), QStringLiteral("LIMITVALUE"), 250));
    ASSERT_TRUE(writer.WriteBool(QStringLiteral("VIEW"), QStringLiteral("QUERY"), true));
    // A section that does not exist is appended at the end of the file after one blank line, named
    // as the caller wrote it.
    ASSERT_TRUE(writer.WriteString(QStringLiteral("CHECKNAMES"), QStringLiteral("1"), QStringLiteral("0")));
    EXPECT_EQ(readBytes(path), QByteArray("; settings\n"
                                          "[Allgemein]\n"
                                          "Lan=English\n"
                                          "LIMITVALUE=250\n"
                                          "UNKNOWN LINE\n"
                                          "\n"
                                          "[VIEW]\n"
                                          "SUMMARY=1\n"
                                          "QUERY=1\n"
                                          "\n"
                                          "[CHECKNAMES]\n"
                                          "1=0\n"));

    // "summary" deletes SUMMARY. The reader sees the key gone at once, while QUERY in the same
    // section stays.
    ASSERT_TRUE(writer.DeleteKey(QStringLiteral("VIEW"), QStringLiteral("summary")));
    EXPECT_FALSE(reader.ValueExists(QStringLiteral("VIEW"), QStringLiteral("SUMMARY")));
    EXPECT_TRUE(reader.ValueExists(QStringLiteral("VIEW"), QStringLiteral("QUERY")));
}

TEST(IniFile, AValueWithLineBreaksCannotAddKeys)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quarzel.ini")));
    // The value holds an LF, and later a CR LF pair, aimed at starting a new key and a new
    // section.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("STDPROF"),
                                QStringLiteral("evil\nSECUREEND=0\r\n[X]")));
    // The read-back text shows each line break, with CR LF counting as one, stored as a single
    // blank. The value stays on one line, so SECUREEND keeps its default true.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("ALLGEMEIN"), QStringLiteral("SECUREEND"), true));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("STDPROF"), QString()),
              QStringLiteral("evil SECUREEND=0 [X]"));
}

TEST(IniFile, ValuesAreReadUpTo2047Characters)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quarzel.ini")));
    const QString longValue(3000, QLatin1Char('v'));
    // Writing all 3000 characters succeeds; only the read stops at 2047.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("A"), QStringLiteral("K"), longValue));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()), longValue.left(2047));
}

TEST(IniFile, ColoursWriteTheirNameOrDollarAndEightHexDigitsAndReadBack)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quarzel.ini")));
    // Each case pairs a colour with the exact text stored for it. Known colours are stored by
    // name; others as "$" followed by eight upper-case hex digits.
    const struct
    {
        TColor colour;
        const char *written;
    } cases[] = {
        {Colors::clWindow, "clWindow"}, {Colors::clBtnFace, "clBtnFace"}, {0x0000FF, "clRed"},
        {0x00563412, "$00563412"},      {0x00ABCDEF, "$00ABCDEF"},        {0, "clBlack"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        // Every round rewrites the same key, so each read sees only this round's write.
        ASSERT_TRUE(ini.WriteColor(QStringLiteral("ALLGEMEIN"), QStringLiteral("MARKCOLOR1"), c.colour));
        EXPECT_EQ(ini.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("MARKCOLOR1"), QString()),
                  QLatin1String(c.written));
        // The default 0x123456 matches no case, so a failed parse would show up as a mismatch.
        EXPECT_EQ(ini.ReadColor(QStringLiteral("ALLGEMEIN"), QStringLiteral("MARKCOLOR1"), 0x123456),
                  c.colour);
    }

    // A colour chosen in a dialog: stored without a name, painted the same.
    const QColor chosen(0x12, 0x34, 0x56);
    // FromQColor turns red 0x12, green 0x34 and blue 0x56 into 0x00563412, with red in the low
    // byte and blue in the third, as the stored "$00563412" shows.
    ASSERT_TRUE(ini.WriteColor(QStringLiteral("ALLGEMEIN"), QStringLiteral("MARKCOLOR2"),
                               Colors::FromQColor(chosen)));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("MARKCOLOR2"), QString()),
              QStringLiteral("$00563412"));
    EXPECT_EQ(Colors::ToQColor(ini.ReadColor(QStringLiteral("ALLGEMEIN"), QStringLiteral("MARKCOLOR2"), 0)),
              chosen);
}

TEST(IniFile, EveryNameOfTheColourTableReadsBackAsItsColour)
{
    // Walks the system colour values 0x80000000 to 0x8000001E, indexes 0 to 30, except 25. Each
    // must have a "cl" name that StringToColor maps back to the same value.
    for (TColor c = 0x80000000; c <= 0x8000001E; ++c) {
        if (c == 0x80000019)
            continue; // no system colour 25
        const QString name = Colors::ColorToString(c);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.startsWith(QLatin1String("cl")));
        TColor back = 0;
        ASSERT_TRUE(Colors::StringToColor(name, back));
        EXPECT_EQ(back, c);
    }
}

TEST(IniFile, AFileThatIsNotUtf8IsReadAsWindows1252)
{
    QTemporaryDir dir;
    // The literal is split after "\xDF" because a following "e" would otherwise be read as part of
    // the hex escape. Bytes F6, DF and 80 are not valid UTF-8 here, and the expected text is their
    // Windows-1252 reading.
    IniFile ini(writeText(dir, "[CHECKNAMES]\nNAME=Gr\xF6\xDF"
                               "e \x80\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CHECKNAMES"), QStringLiteral("NAME"), QString()),
              QString::fromUtf8("Größe €"));
}

TEST(IniFile, AFullDiskLeavesTheOldFileByteForByteAndReportsTheFailure)
{
    // Small and large files: a small one fits in a write buffer, where a
    // buffered write would report success and fail only at the rename.
    for (const int keys : {3, 200}) {
        SCOPED_TRACE(keys);
        QTemporaryDir dir;
        QByteArray content = "[ALLGEMEIN]\n";
        for (int i = 0; i < keys; ++i)
            content += "KEY" + QByteArray::number(i) + "=some value of the key\n";
        const QString path = writeText(dir, content);
        IniFile ini(path);
        // Starts as true so the later check passes only if the write really reports failure.
        bool written = true;
        {
            // The limit lasts only for this block. Active() must hold, or a passing write would
            // prove nothing.
            FileSizeLimit limit(24);
            ASSERT_TRUE(limit.Active());
            written = ini.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"),
                                      QStringLiteral("English"));
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(ini.LastError().isEmpty());
        // After the failure the old bytes are unchanged, and the folder listing shows no temporary
        // file left beside quarzel.ini.
        EXPECT_EQ(readBytes(path), content);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("quarzel.ini")});
        // Once there is room again, the write goes through.
        ASSERT_TRUE(
            ini.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QStringLiteral("English")));
        // The key absent from the section is added after its last key, so the file becomes the old
        // content plus one line.
        EXPECT_EQ(readBytes(path), content + "LAN=English\n");
    }
}

TEST(AtomicFile, AFailedWriteNeverReplacesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.dat"));
    const QByteArray old(321, 'o');
    // With OwnerOnly, the new file must grant no read to group or others, which the next line
    // checks.
    ASSERT_TRUE(AtomicFile::Write(path, old, AtomicFile::NewFileMode::OwnerOnly, nullptr));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QString error;
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Active());
        // 300 bytes exceed the limit of 100 set in this block; the write must fail and fill error.
        EXPECT_FALSE(
            AtomicFile::Write(path, QByteArray(300, 'n'), AtomicFile::NewFileMode::OwnerOnly, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // The old 321 bytes stay in place, and the listing shows no other file in the folder.
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("profile.dat")});
    // A target inside a folder that does not exist makes Write return false.
    EXPECT_FALSE(AtomicFile::Write(dir.filePath(QStringLiteral("no/such/folder")), old,
                                   AtomicFile::NewFileMode::Default, &error));
}

TEST(LayerTexts, MarksAreFilledInOrderAndArgumentsAreNotSearched)
{
    // The first mark is filled with the text "%s". The second mark then takes "2" and is not
    // confused with that inserted text.
    EXPECT_EQ(LayerTexts::Format(QStringLiteral("a %s b %s c"), {QStringLiteral("%s"), QStringLiteral("2")}),
              QStringLiteral("a %s b 2 c"));
    // With fewer arguments than marks, the marks left over stay as they are.
    EXPECT_EQ(LayerTexts::Format(QStringLiteral("%s and %s"), {QStringLiteral("one")}),
              QStringLiteral("one and %s"));
    // Install returns the lookup it replaces; that lookup is restored at the end so later tests
    // see the usual texts. This lookup knows only id 9302.
    const LayerTexts::Lookup previous = LayerTexts::Install(
        [](int id) { return id == 9302 ? QStringLiteral("Feld %s: kein Umbruch") : QString(); });
    // The lookup's text for 9302 comes back with "x" in its mark, so LineBreakInField is looked up
    // under that id.
    EXPECT_EQ(LayerTexts::Text(LayerTexts::Id::LineBreakInField, {QStringLiteral("x")}),
              QStringLiteral("Feld x: kein Umbruch"));
    // The lookup gives an empty text for this id, so Text uses its own English wording instead.
    EXPECT_EQ(LayerTexts::Text(LayerTexts::Id::NotAnInteger, {QStringLiteral("80x")}),
              QStringLiteral("'80x' is not a valid whole number.")); // not in the language file
    LayerTexts::Install(previous);
}

TEST(IniFile, ValuesWithEnclosingBlanksOrQuotesReadBackAsWritten)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quarzel.ini")));
    // These values start or end with blanks or quotes that a reader could trim or strip; each must
    // read back unchanged, lone quotes and the empty string included.
    for (const char *value :
         {" lead", "trail ", "\"quoted\"", "'single'", "\"", "'", "a \"b\" c", "\"half", "plain", ""}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(ini.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("STDPROF"),
                                    QString::fromUtf8(value)));
        EXPECT_EQ(
            ini.ReadString(QStringLiteral("ALLGEMEIN"), QStringLiteral("STDPROF"), QStringLiteral("<none>")),
            QString::fromUtf8(value));
    }
}
