// The profile table: the upgrade of files of the earlier layout, opening at
// start-up and the profile menu.
#include "app/profiles/TFProfile.h"
#include "app/profiles/test_profile_support.h"
#include "shell/TFArbeite.h"
#include "support/FileSizeLimit.h"
#include "support/TypeText.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty. The upgrade cases compare it with an empty expected
// content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this helper when the open fails; the test itself goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// The six old items are 28+30+28+26+32+25 = 169 bytes, so byte 169 of the new line is the comma
// before prof_kompress. The suffix writes DEFAULT before SIZE, the reverse of kProfileSchema, so
// an upgraded schema line is not byte-equal to kProfileSchema.
TEST(ProfileTable, TheEarlierSchemaLineIsTheFirstSixItemsAnd169Long)
{
    EXPECT_EQ(kOldProfileSchema.size(), 169);
    EXPECT_EQ(kProfileSchema.at(169), ',');
    EXPECT_EQ(kOldProfileSchema + ProfileTable::UpgradeSchemaSuffix,
              QByteArray(kOldProfileSchema + ",prof_kompress:TYPE=STR:DEFAULT=J:SIZE=1,"
                                             "prof_loginpw:TYPE=STR:DEFAULT=N:SIZE=1"));
}

// Only a file whose first line is exactly the old schema line is upgraded. Each row gets ",J,N",
// each line ends in CRLF, a final line end is added, and the original bytes go to a .bak file. The
// return value tells whether this happened.
TEST(ProfileTable, UpgradeAppendsTheTwoColumnsToSixColumnFilesOnly)
{
    const QByteArray newSchema = kOldProfileSchema + ProfileTable::UpgradeSchemaSuffix;
    struct Case
    {
        const char *what;
        QByteArray before;
        bool upgraded;
        QByteArray after;
    };
    const Case cases[] = {
        {"six columns, two profiles",
         kOldProfileSchema + "\r\nlocal,localhost,root,,3306,\r\nweb,db.example,u,,3307,shop\r\n", true,
         newSchema + "\r\nlocal,localhost,root,,3306,,J,N\r\nweb,db.example,u,,3307,shop,J,N\r\n"},
        {"six columns, LF ends, no final end", kOldProfileSchema + "\na,h,u,,1,", true,
         newSchema + "\r\na,h,u,,1,,J,N\r\n"},
        {"six columns, no profiles", kOldProfileSchema + "\r\n", true, newSchema + "\r\n"},
        {"eight columns", kProfileSchema + "\r\nlocal,localhost,root,,3306,,N,J\r\n", false,
         kProfileSchema + "\r\nlocal,localhost,root,,3306,,N,J\r\n"},
        {"empty file", "", false, ""},
        // Only the exact earlier schema line is upgraded; anything else is
        // left for the open to refuse.
        {"schema line cut at 120", kProfileSchema.left(120) + "\r\na,h\r\n", false,
         kProfileSchema.left(120) + "\r\na,h\r\n"},
        {"a column renamed", QByteArray(kOldProfileSchema).replace("prof_user", "prof_usr") + "\r\n", false,
         QByteArray(kOldProfileSchema).replace("prof_user", "prof_usr") + "\r\n"},
        {"six columns and a blank", kOldProfileSchema + " \r\n", false, kOldProfileSchema + " \r\n"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is reused for each case, so the old .bak is removed first; otherwise a
        // .bak from an earlier case would pass the existence check.
        const QString path = dir.filePath(QStringLiteral("profile.dat"));
        writeAll(path, c.before);
        QFile::remove(path + ".bak");
        EXPECT_EQ(ProfileTable::UpgradeFile(path), c.upgraded);
        EXPECT_EQ(readAll(path), c.after);
        // The file as it was before the upgrade is kept beside it.
        EXPECT_EQ(QFile::exists(path + ".bak"), c.upgraded);
        if (c.upgraded) {
            EXPECT_EQ(readAll(path + ".bak"), c.before);
        }
    }
    // A missing file is not upgraded and gives false.
    EXPECT_FALSE(ProfileTable::UpgradeFile(dir.filePath(QStringLiteral("missing.dat"))));
}

TEST(ProfileTable, StartUpUpgradesAnOldFileAndEveryProfileGetsJAndN)
{
    ProfileShell t;
    // STDPROF names no profile in the file, so start-up connects nothing.
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.WriteProfiles(kOldProfileSchema + "\r\nlocal,localhost,root,,3306,\r\nweb,db.example,u,,3307,shop\r\n");
    t.StartAndShow();

    TAsciiDataset &table = t.Profiles().T_Profile();
    ASSERT_TRUE(table.Active());
    ASSERT_EQ(table.RowCount(), 2);
    for (qint64 row = 0; row < 2; ++row) {
        EXPECT_EQ(table.FieldByName(ProfileTable::Compress)->AsStringAt(row), QStringLiteral("J"));
        EXPECT_EQ(table.FieldByName(ProfileTable::LoginPrompt)->AsStringAt(row), QStringLiteral("N"));
    }
    // Row 1 still has "shop" as its database, so the upgrade added columns at the end and shifted
    // no value.
    EXPECT_EQ(table.FieldByName(ProfileTable::Database)->AsStringAt(1), QStringLiteral("shop"));
    // The file on disk now begins with the upgraded schema line, whose item order is that of the
    // suffix.
    EXPECT_TRUE(t.ProfileFile().startsWith(kOldProfileSchema + ProfileTable::UpgradeSchemaSuffix + "\r\n"));
    EXPECT_TRUE(t.prompts.asked().isEmpty());
}

TEST(ProfileTable, AnEightColumnFileIsLeftAsItIs)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    // One name is quoted. Opening the file must not rewrite it, so the bytes stay exactly as
    // written.
    const QByteArray file =
        kProfileSchema + "\r\nlocal,localhost,root,,3306,,N,J\r\n\"my web\",db.example,u,,3307,shop,J,N\r\n";
    t.WriteProfiles(file);
    t.StartAndShow();
    EXPECT_EQ(t.Profiles().T_Profile().RowCount(), 2);
    EXPECT_EQ(t.ProfileFile(), file);
}

// A file that does not exist is created with the schema line and CRLF only, readable and writable
// by the owner alone, and not executable.
TEST(ProfileTable, AMissingFileIsCreatedWithTheSchemaLineAndMode0600)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.StartAndShow();
    EXPECT_EQ(t.ProfileFile(), kProfileSchema + "\r\n");
    const QFileDevice::Permissions p = QFile::permissions(t.ProfilePath());
    EXPECT_TRUE(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther | QFileDevice::ExeOwner));
}

// A file that everyone can read and no one can write is given write access for the owner and loses
// read access for the group and for others.
TEST(ProfileTable, AnExistingFileIsMadeWritableAndPrivate)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\n");
    QFile::setPermissions(t.ProfilePath(),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    t.StartAndShow();
    const QFileDevice::Permissions p = QFile::permissions(t.ProfilePath());
    EXPECT_TRUE(p & QFileDevice::WriteOwner);
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(ProfileMenu, ThirtyOneProfilesGiveThirtyItems)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    QByteArray file = kProfileSchema + "\r\n";
    for (int i = 1; i <= 31; ++i)
        file += "p" + QByteArray::number(i) + ",host,user,,3306,,J,N\r\n";
    // The seventh profile is renamed to one with '&', which Qt action text treats as a mnemonic
    // sign.
    file.replace("p7,", "\"a & b\",");
    t.WriteProfiles(file);
    TFMain &main = t.StartAndShow();

    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        auto *item = main.findChild<QAction *>(QStringLiteral("P_%1").arg(i));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        if (i == 7) {
            EXPECT_EQ(item->text(), QStringLiteral("a && b")); // shows a single "&"
        } else {
            EXPECT_EQ(item->text(), QStringLiteral("p%1").arg(i));
        }
    }
    // The menu holds thirty items, so the thirty-first profile has none.
    EXPECT_EQ(main.findChild<QAction *>(QStringLiteral("P_31")), nullptr);
}

// With one profile, P_2 already exists but is hidden. Posting a new row shows it with the new
// name. Deleting that row leaves it visible until the menu is rebuilt, and triggering it then
// finds no profile.
TEST(ProfileMenu, APostAddsAnItemAndDeletedProfilesKeepTheirsUntilTheNextRebuild)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\none,h,u,,3306,,J,N\r\n");
    TFMain &main = t.StartAndShow();
    auto *second = main.findChild<QAction *>(QStringLiteral("P_2"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->isVisible());

    TAsciiDataset &table = t.Profiles().T_Profile();
    table.Append();
    table.FieldByName(ProfileTable::Name)->SetAsString(QStringLiteral("two"));
    table.Post();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->text(), QStringLiteral("two"));

    table.Delete(); // "two" is current
    EXPECT_TRUE(second->isVisible());
    t.prompts.clear();
    second->trigger(); // no such profile any more: nothing happens
    EXPECT_TRUE(t.prompts.asked().isEmpty());
    EXPECT_FALSE(t.Server().Connected());
}

TEST(ProfileMenu, AProfileWithoutANameShows9004)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\n");
    // The first field is empty, so this profile has no name.
    t.WriteProfiles(kProfileSchema + "\r\n,localhost,root,,3306,,J,N\r\n");
    TFMain &main = t.StartAndShow();
    auto *item = main.findChild<QAction *>(QStringLiteral("P_1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    item->trigger();
    EXPECT_EQ(t.prompts.messages(), QStringList{t.Text(9004)});
    // Text 9004 exists in the shipped lan.ini, so the comparison above does not just match empty
    // with empty.
    EXPECT_FALSE(t.Text(9004).isEmpty());
    EXPECT_FALSE(t.Server().Connected());
}

TEST(ProfileTable, AFileThatCannotBeReadIsReportedAndLeftUntouched)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=0\n");
    // FF FE is the UTF-16 little-endian byte order mark, and every byte of the schema and row is
    // followed by a zero byte. The table cannot read this file.
    QByteArray utf16 = "\xFF\xFE";
    for (const char c : kProfileSchema + "\r\nlocal,localhost,root,,3306,,J,N\r\n")
        utf16 += QByteArray(1, c) + '\0';
    t.WriteProfiles(utf16);
    TFMain &main = t.StartAndShow();

    ASSERT_EQ(t.prompts.messages().size(), 1);
    const QString message = t.prompts.messages().first();
    // LAN=Deutsch, so the message is in German and names the path of the file.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die Datei "))) << message.toStdString();
    EXPECT_TRUE(message.contains(t.ProfilePath())) << message.toStdString();
    EXPECT_FALSE(t.Profiles().T_Profile().Active());

    // The profile commands say it again instead of doing nothing.
    t.prompts.clear();
    // Both profile commands repeat the same message while the table is inactive.
    Child<QAction>(main, "M_Profile")->trigger();
    Child<QAction>(main, "Serverwhlen1")->trigger();
    EXPECT_EQ(t.prompts.messages(), (QStringList{message, message}));
    // Hiding the main window ends the run. Nothing is written, so the file keeps its bytes and no
    // .bak appears.
    main.hide(); // the end of the run saves nothing
    EXPECT_EQ(t.ProfileFile(), utf16);
    EXPECT_FALSE(QFile::exists(t.ProfilePath() + ".bak"));
}

TEST(ProfileTable, AnEmptyFileIsTreatedAsAMissingOne)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    // An empty file opens without a question, gets the schema line as a missing file would, and
    // leaves the table active.
    t.WriteProfiles("");
    TFMain &main = t.StartAndShow();
    EXPECT_TRUE(t.prompts.asked().isEmpty());
    ASSERT_TRUE(t.Profiles().T_Profile().Active());
    EXPECT_EQ(t.ProfileFile(), kProfileSchema + "\r\n");
    // The modal handler returns 0 at once; only the fact that the profile window was asked for is
    // counted.
    t.prompts.answerModal([](QObject *) { return 0; });
    Child<QAction>(main, "M_Profile")->trigger();
    EXPECT_EQ(t.prompts.asked().size(), 1); // the profile window came up
}

TEST(ProfileTable, AFullDiskLosesNothingAndTheEndOfTheRunNamesTheFile)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\none,h1,u1,,3306,db1,J,N\r\ntwo,h2,u2,,3307,,N,J\r\n");
    TFMain &main = t.StartAndShow();
    const QByteArray before = t.ProfileFile();
    TAsciiDataset &table = t.Profiles().T_Profile();
    {
        // While this limit lives, Post throws EDatabaseError and profile.dat keeps its earlier
        // bytes instead of being cut short.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        table.Edit();
        table.FieldByName(ProfileTable::Server)->SetAsString(QStringLiteral("elsewhere"));
        EXPECT_THROW(table.Post(), EDatabaseError);
        EXPECT_EQ(t.ProfileFile(), before);
        t.prompts.clear();
        // Ending the run while the limit still holds tries once more to save the unsaved change.
        // That attempt gives exactly one English message naming the file.
        main.hide(); // the end of the run: the change is still not saved
    }
    ASSERT_EQ(t.prompts.messages().size(), 1);
    EXPECT_TRUE(t.prompts.messages().first().contains(t.ProfilePath()))
        << t.prompts.messages().first().toStdString();
    EXPECT_TRUE(t.prompts.messages().first().startsWith(QStringLiteral("The file ")));
    // After the limit has ended, the file still has the content it had before the edit.
    EXPECT_EQ(t.ProfileFile(), before);
}

TEST(ProfileTable, TheWorkingWindowShowsWhileTheTableLoads)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\none,h1,u1,,3306,,J,N\r\n");
    t.StartAndShow();
    TFArbeite *working = t.Shell().Windows().Find<TFArbeite>();
    ASSERT_NE(working, nullptr);
    bool shownWhileLoading = false;
    // OnFile is called during the load; at that moment the working window must be visible, and
    // after OpenProfileTable returns it must be hidden again.
    t.Profiles().T_Profile().OnFile = [&](TAsciiDataset *, QString &, bool &) {
        shownWhileLoading = working->isVisible();
    };
    t.Profiles().OpenProfileTable();
    EXPECT_TRUE(shownWhileLoading);
    EXPECT_FALSE(working->isVisible());
    EXPECT_TRUE(t.Profiles().T_Profile().Active());
}

// A hand-edited port that is no number spoils neither the start-up nor the
// other profiles: one message names the file, the profile and the column, the
// standard profile connects, and the profile window shows the bad profile for
// the user to correct; the file changes only when the user saves.
TEST(ProfileTable, APortThatIsNoNumberIsNamedAndTheOtherProfilesWork)
{
    REQUIRE_TEST_SERVER();
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=good\n");
    const QByteArray content =
        kProfileSchema + "\r\nbad,db.example,u,,abc,,J,N\r\n" + ProfileShell::ServerLine("good");
    t.WriteProfiles(content);
    t.keyring.Write(ProfileShell::KeyOf(QStringLiteral("good")), testServer().password);
    TFMain &main = t.StartAndShow();

    // The expected text uses the native separators of the path, as the message does.
    const QString expected =
        QStringLiteral("The file %1 holds in the profile bad the port 'abc' (column prof_port), "
                       "which is no valid port number. The other profiles can be used; "
                       "correct this one in the profile window.")
            .arg(QDir::toNativeSeparators(t.ProfilePath()));
    EXPECT_EQ(t.prompts.messages(), QStringList{expected}); // in English: the language came first
    EXPECT_TRUE(t.Server().Connected());                    // the standard profile
    EXPECT_EQ(t.ProfileFile(), content);

    // Choosing the bad profile says the same and connects nothing else.
    t.prompts.clear();
    // P_1 is the bad profile. Choosing it repeats the message, connects nothing else and leaves
    // the file unchanged.
    main.findChild<QAction *>(QStringLiteral("P_1"))->trigger();
    EXPECT_EQ(t.prompts.messages(), QStringList{expected});
    EXPECT_EQ(t.ProfileFile(), content);

    // The profile window shows it as it is; cancelling keeps the file.
    auto *window = t.Shell().Windows().Find<TFProfile>();
    ASSERT_NE(window, nullptr);
    t.prompts.clear();
    t.prompts.answerModal([&](QObject *) {
        // The handler moves to row 0 so that the window shows the bad profile, with the port
        // exactly as written in the file.
        t.Profiles().T_Profile().GotoRow(0);
        EXPECT_EQ(Child<QLineEdit>(*window, "E_Profil")->text(), QStringLiteral("bad"));
        EXPECT_EQ(Child<QLineEdit>(*window, "E_Port")->text(), QStringLiteral("abc"));
        return 0;
    });
    Child<QAction>(main, "M_Profile")->trigger();
    EXPECT_EQ(t.prompts.messages(), QStringList());
    EXPECT_EQ(t.ProfileFile(), content);

    // The good profile's line is still the last one in the file, with no message added.
    EXPECT_TRUE(t.ProfileFile().endsWith(ProfileShell::ServerLine("good")));
    EXPECT_EQ(t.prompts.messages(), QStringList());
}
