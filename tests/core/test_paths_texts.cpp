// Where the program's files are, and the interface texts by id and by hint.
#include "core/AppContext.h"
#include "core/InterfaceTexts.h"
#include "core/Paths.h"
#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

} // namespace

// A lan.ini beside the executable's folder makes that folder both ProgramDir and DataDir. The
// trailing "/" passed in is gone from the result.
TEST(ProgramPaths, BuildTreeKeepsEverythingBesideTheExecutable)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("lan.ini")), "[Deutsch]\n");
    const ProgramPaths p = ProgramPaths::ForExecutable(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(p.ProgramDir(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(p.DataDir(), p.ProgramDir());
    EXPECT_EQ(p.DataFile(QStringLiteral("quarzel.ini")), p.ProgramDir() + QStringLiteral("/quarzel.ini"));
}

TEST(ProgramPaths, InstalledCopyReadsShareAndWritesToTheConfigFolder)
{
    // Qt's test mode sends the standard locations to test folders, so the user's real
    // configuration is not touched; it is switched off at the end.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    writeFile(prefix.filePath(QStringLiteral("share/quarzel/help/Deutsch/inhalt.html")), "<html/>");
    // The executable sits in prefix/bin with share/quarzel beside it. Program files are then found
    // there, while settings go to the writable config location, which must exist as a folder
    // afterwards.
    const ProgramPaths p = ProgramPaths::ForExecutable(prefix.filePath(QStringLiteral("bin")));
    EXPECT_EQ(p.ProgramDir(), QDir(prefix.filePath(QStringLiteral("share/quarzel"))).absolutePath());
    EXPECT_EQ(p.DataDir(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    EXPECT_TRUE(QFileInfo(p.DataDir()).isDir());
    QStandardPaths::setTestModeEnabled(false);
}

TEST(InterfaceTexts, GetTextFollowsTheLanguageSettingAtEveryCall)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("lan.ini")), "[Deutsch]\n9001=Programm beenden?\n"
                                                       "[English]\n9001=Quit the program?\n");
    // InDirectory makes dir the home of both lan.ini and quarzel.ini.
    AppContext ctx(ProgramPaths::InDirectory(dir.path()));
    EXPECT_EQ(ctx.GetText(9001), QStringLiteral("Programm beenden?")); // no setting: Deutsch
    EXPECT_EQ(ctx.GetText(9002), QString());                           // missing key: empty

    // A separate IniFile changes the language; ctx learns of it only by reading quarzel.ini again
    // at the next GetText.
    IniFile other(dir.filePath(QStringLiteral("quarzel.ini")));
    ASSERT_TRUE(
        other.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QStringLiteral("English")));
    EXPECT_EQ(ctx.GetText(9001), QStringLiteral("Quit the program?"));

    ASSERT_TRUE(
        other.WriteString(QStringLiteral("ALLGEMEIN"), QStringLiteral("LAN"), QStringLiteral("Klingonisch")));
    EXPECT_EQ(ctx.GetText(9001), QString()); // a language without a section has no texts

    // Texts are kept between calls, but never past a change of either file:
    // a language file rewritten in place, a settings file that is removed, and
    // a language file replaced by one of the same size at once.
    writeFile(dir.filePath(QStringLiteral("lan.ini")), "[Deutsch]\n9001=Programm verlassen\n"
                                                       "[English]\n9001=Leave the program\n");
    // The language is still Klingonisch, which the rewritten lan.ini also lacks, so the text stays
    // empty.
    EXPECT_EQ(ctx.GetText(9001), QString());
    QFile::remove(dir.filePath(QStringLiteral("quarzel.ini")));
    // Removing quarzel.ini brings back the default Deutsch, and the new wording proves lan.ini was
    // parsed again.
    EXPECT_EQ(ctx.GetText(9001), QStringLiteral("Programm verlassen"));
    writeFile(dir.filePath(QStringLiteral("new.ini")), "[Deutsch]\n9001=Programm schliesst\n"
                                                       "[English]\n9001=Leave the program\n");
    QFile::remove(dir.filePath(QStringLiteral("lan.ini")));
    // "Programm schliesst" and "Programm verlassen" both have 18 characters, so the replacing file
    // has the same size and is told apart from the old one only by its content.
    QFile::rename(dir.filePath(QStringLiteral("new.ini")), dir.filePath(QStringLiteral("lan.ini")));
    EXPECT_EQ(ctx.GetText(9001), QStringLiteral("Programm schliesst"));
}

TEST(InterfaceTexts, HintsSplitIntoShortAndLongPart)
{
    const struct
    {
        const char *hint, *shortPart, *longPart;
    } cases[] = {
        {"Hilfe|Zeigt die Hilfe an.", "Hilfe", "Zeigt die Hilfe an."},
        {"Nur ein Teil", "Nur ein Teil", "Nur ein Teil"},
        {"|nur lang", "", "nur lang"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    // A hint splits at its first "|": the short part comes before it and the long part after.
    // Without "|", both parts are the whole text, so "a|b|c" gives "a" and "b|c".
    for (const auto &c : cases) {
        EXPECT_EQ(GetShortHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.shortPart)) << c.hint;
        EXPECT_EQ(GetLongHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.longPart)) << c.hint;
    }
}
