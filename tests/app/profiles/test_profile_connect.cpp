// Connecting with a profile: at start-up, from the profile window, the profile
// choice and the profile menu; login prompt, failures and the tree.
#include "app/profiles/test_profile_support.h"

#include "app/profiles/TFPasswort.h"
#include "app/profiles/TFProfile.h"
#include "app/profiles/TFSelectProf.h"
#include "support/TypeText.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// These tests connect through profiles on the shared test server. Each ProfileShell gets a
// settings file, a profile file built from kProfileSchema and ServerLine rows, and an in-memory
// keyring holding the passwords; StartAndShow then runs start-up. The profile window, the login
// prompt and the profile choice are answered in advance through prompts.answerModal, and login()
// builds the answers for TFPasswort. The outcome is read from the shell's server, the database
// tree via treeDatabases, the profile file and the keyring entries. SetUp needs a test server and
// makes kDbA if it is missing.
const QByteArray kDbA = "quarzel_profiles_a";

// Makes the test databases once (the server is shared by every test).
void makeDatabases()
{
    // This separate server object serves only to create the test database, using the test server's
    // credentials.
    TMySQLServer s;
    const TestServerInfo &info = testServer();
    s.SetHost(info.host);
    s.SetPort(info.port);
    s.SetUserName(info.user);
    s.SetPassword(info.password);
    s.Open();
    QStringList names;
    s.GetDatabaseNames(names);
    // The database is created only when it is missing, so repeated runs and every test share it.
    if (!names.contains(QString::fromUtf8(kDbA)))
        s.CreateDatabase(QString::fromUtf8(kDbA));
}

// Returns column 0 of each top-level item in tree order; an unconnected window gives an empty
// list.
QStringList treeDatabases(TFMain &main)
{
    QStringList out;
    QTreeWidget *tree = Child<QTreeWidget>(main, "DB_Tree");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// Types into a line edit as a user would (the bindings listen to textEdited).
// Answers the login prompt.
std::function<int(QObject *)> login(const QString &user, const QString &password, int result = 1,
                                    std::function<void(TFPasswort *)> check = {})
{
    // Captures the arguments by value, so the answer stays valid after login() returns.
    return [=](QObject *form) {
        auto *prompt = qobject_cast<TFPasswort *>(form);
        EXPECT_NE(prompt, nullptr);
        // Any other form is dismissed with 0.
        if (!prompt)
            return 0;
        // check runs before the fields are filled, so it sees what the prompt offered.
        if (check)
            check(prompt);
        prompt->E_User()->setText(user);
        prompt->E_Passwort()->setText(password);
        // 1 confirms the prompt with the given user and password; 0 closes it without connecting.
        return result;
    };
}

class ProfileConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        // A server error while making the database fails SetUp instead of escaping from it.
        ASSERT_NO_THROW(makeDatabases());
    }
    const TestServerInfo &server() { return testServer(); }
};

} // namespace

TEST_F(ProfileConnect, TheStandardProfileConnectsAtStartUpAndItsDatabaseRestrictsTheTree)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=Test\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Other") +
                    ProfileShell::ServerLine("Test", kDbA));
    t.keyring.Write(QStringLiteral("Test"), server().password);
    TFMain &main = t.StartAndShow();

    // No prompt is needed, because the keyring supplies Test's password.
    EXPECT_TRUE(t.prompts.asked().isEmpty());
    ASSERT_TRUE(t.Server().Connected());
    EXPECT_EQ(main.ProfileDatabase(), QString::fromUtf8(kDbA));
    EXPECT_EQ(t.Server().DatabaseName(), QString::fromUtf8(kDbA));
    // The profile's database restricts the tree to that single database.
    EXPECT_EQ(treeDatabases(main), QStringList{QString::fromUtf8(kDbA)});
    EXPECT_FALSE(main.Terminated());
}

TEST_F(ProfileConnect, AStandardProfileThatDoesNotExistLeavesTheWindowWithoutConnection)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=test\n"); // names compare with case
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Test"));
    TFMain &main = t.StartAndShow();
    // No profile matches, so nothing is asked, nothing connects, and the program keeps running.
    EXPECT_TRUE(t.prompts.asked().isEmpty());
    EXPECT_FALSE(t.Server().Connected());
    EXPECT_FALSE(main.Terminated());
}

TEST_F(ProfileConnect, FirstStartShowsTheProfileWindowAndClosingItEndsTheProgram)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Test"));
    t.prompts.answerModal([](QObject *form) {
        auto *window = qobject_cast<TFProfile *>(form);
        EXPECT_NE(window, nullptr);
        if (window) {
            // The window opens as a list, with the edit panel not shown.
            EXPECT_FALSE(window->EditPanelShown());
        }
        return 0; // "Schließen"
    });
    TFMain &main = t.StartAndShow();
    ASSERT_EQ(t.prompts.asked().size(), 1);
    EXPECT_EQ(t.prompts.asked().first().title, QStringLiteral("TFProfile"));
    // Closing the profile window at first start ends the program.
    EXPECT_TRUE(main.Terminated());
    EXPECT_FALSE(t.Server().Connected());
}

TEST_F(ProfileConnect, ANewProfileFromTheProfileWindowConnectsAndItsPasswordGoesToTheKeyring)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    const QString password = server().password;
    t.prompts.answerModal([&](QObject *form) {
        auto *window = qobject_cast<TFProfile *>(form);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        window->findChild<QPushButton *>(QStringLiteral("B_Neu"))->click();
        EXPECT_TRUE(window->EditPanelShown());
        // typeText is used instead of setText, because the edit bindings react only to typed
        // edits.
        typeText(Child<QLineEdit>(*window, "E_Profil"), QStringLiteral("Mine"));
        typeText(Child<QLineEdit>(*window, "E_Server"), server().host);
        typeText(Child<QLineEdit>(*window, "E_User"), server().user);
        typeText(Child<QLineEdit>(*window, "E_PW"), password);
        typeText(Child<QLineEdit>(*window, "E_Port"), QString::number(server().port));
        typeText(Child<QLineEdit>(*window, "E_DB"), QString::fromUtf8(kDbA));
        EXPECT_EQ(Child<QLineEdit>(*window, "E_PW")->echoMode(), QLineEdit::Password);
        window->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        return window->result();
    });
    TFMain &main = t.StartAndShow();

    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(treeDatabases(main), QStringList{QString::fromUtf8(kDbA)});
    // The password is kept in the keyring under the key made from the profile name.
    EXPECT_EQ(t.keyring.Entries().value(ProfileShell::KeyOf(QStringLiteral("Mine"))), password);
    const QByteArray file = t.ProfileFile();
    // The profile line leaves the password column empty.
    EXPECT_TRUE(file.contains("Mine," + server().host.toUtf8() + "," + server().user.toUtf8() + ",,"));
    EXPECT_FALSE(file.contains(password.toUtf8()));
    // After OK, the password field of the profile window is cleared.
    EXPECT_TRUE(Child<QLineEdit>(*t.Shell().Windows().Find<TFProfile>(), "E_PW")->text().isEmpty());
}

TEST_F(ProfileConnect, AskingProfileAsksBeforeTheOldConnectionClosesAndAbbrechenKeepsIt)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=A\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("A", kDbA) +
                    ProfileShell::ServerLine("Ask", {}, "J", "J", 0, "someone"));
    t.keyring.Write(QStringLiteral("A"), server().password);
    TFMain &main = t.StartAndShow();
    ASSERT_TRUE(t.Server().Connected());
    const QStringList tree = treeDatabases(main);

    // P_2 is the profile menu entry for the second profile, Ask.
    auto *ask = main.findChild<QAction *>(QStringLiteral("P_2"));
    ASSERT_NE(ask, nullptr);
    t.prompts.answerModal(login(QString(), QString(), 0, [&](TFPasswort *prompt) {
        // The prompt appears while the connection to A is still open.
        EXPECT_TRUE(t.Server().Connected()); // asked before anything closes
        EXPECT_TRUE(prompt->E_User()->text().isEmpty());
        EXPECT_TRUE(prompt->E_Passwort()->text().isEmpty());
    }));
    ask->trigger();
    // Cancelling keeps the old connection, its database and its tree.
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(main.ProfileDatabase(), QString::fromUtf8(kDbA));
    EXPECT_EQ(treeDatabases(main), tree);

    // Confirmed: the prompt's user and password are used, not the stored ones.
    t.prompts.answerModal(login(server().user, server().password));
    ask->trigger();
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(t.Server().UserName(), server().user);
    // Ask names no database, so the tree lists every database, kDbA among them.
    EXPECT_EQ(main.ProfileDatabase(), QString());
    EXPECT_TRUE(treeDatabases(main).contains(QString::fromUtf8(kDbA)));
    EXPECT_GT(treeDatabases(main).size(), 1);
}

TEST_F(ProfileConnect, AFailedConnectionShows9111AndTheNextProfileConnects)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\n" +
                    ProfileShell::ServerLine("Bad", {}, "J", "N", 0, "no_such_user") +
                    ProfileShell::ServerLine("Good"));
    t.keyring.Write(QStringLiteral("Good"), server().password);
    TFMain &main = t.StartAndShow();

    // The server's reason comes with 9111; the login prompt is offered for
    // the profile and server it is for (closed here without connecting).
    QString target;
    t.prompts.answerModal(
        login(QString(), QString(), 0, [&](TFPasswort *prompt) { target = prompt->Target(); }));
    // P_1 is the entry for Bad.
    main.findChild<QAction *>(QStringLiteral("P_1"))->trigger();
    ASSERT_EQ(t.prompts.messages().size(), 1);
    EXPECT_FALSE(t.Text(9111).isEmpty());
    // The message starts with text 9111, followed by the server's refusal.
    EXPECT_TRUE(t.prompts.messages().first().startsWith(t.Text(9111)));
    EXPECT_TRUE(t.prompts.messages().first().contains(QLatin1String("1045 - Access denied")))
        << t.prompts.messages().first().toStdString();
    // The prompt's target names the profile in quotes and the server as host:port.
    EXPECT_TRUE(target.contains(QLatin1String("\"Bad\""))) << target.toStdString();
    EXPECT_TRUE(target.contains(server().host + QLatin1Char(':') + QString::number(server().port)));
    EXPECT_FALSE(t.Server().Connected());
    // After the failure the database options panel is hidden and the tree is empty.
    EXPECT_FALSE(Child<QWidget>(main, "P_DBOpt")->isVisible());
    EXPECT_FALSE(Child<QWidget>(main, "DB_Rows")->isVisible());
    EXPECT_TRUE(treeDatabases(main).isEmpty());

    main.findChild<QAction *>(QStringLiteral("P_2"))->trigger();
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_TRUE(Child<QWidget>(main, "P_DBOpt")->isVisible());
    EXPECT_FALSE(Child<QWidget>(main, "DB_Rows")->isVisible());
    EXPECT_FALSE(treeDatabases(main).isEmpty());
    // Connecting with Good adds no message.
    EXPECT_EQ(t.prompts.messages().size(), 1);
}

TEST_F(ProfileConnect, TheProfileMenuUsesTheChosenProfilesDatabaseAndCompression)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=Compressed\n");
    // Compressed is marked J and Plain N, matching the compression expected after each connection.
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Compressed", {}, "J") +
                    ProfileShell::ServerLine("Plain", kDbA, "N"));
    t.keyring.Write(QStringLiteral("Compressed"), server().password);
    t.keyring.Write(QStringLiteral("Plain"), server().password);
    TFMain &main = t.StartAndShow();
    ASSERT_TRUE(t.Server().Connected());
    EXPECT_TRUE(t.Server().Compression());

    // The second profile brings its own database and turns compression off on the same server
    // object.
    main.findChild<QAction *>(QStringLiteral("P_2"))->trigger();
    ASSERT_TRUE(t.Server().Connected());
    EXPECT_FALSE(t.Server().Compression());
    EXPECT_EQ(t.Server().DatabaseName(), QString::fromUtf8(kDbA));
    EXPECT_EQ(treeDatabases(main), QStringList{QString::fromUtf8(kDbA)});
}

TEST_F(ProfileConnect, TheProfileChoiceConnectsWithTheChosenProfile)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("First") +
                    ProfileShell::ServerLine("Second", kDbA));
    t.keyring.Write(QStringLiteral("Second"), server().password);
    TFMain &main = t.StartAndShow();

    // Closing the profile choice with 0 connects to nothing; any other form gets -1.
    t.prompts.answerModal([](QObject *form) { return qobject_cast<TFSelectProf *>(form) ? 0 : -1; });
    Child<QAction>(main, "Serverwhlen1")->trigger();
    EXPECT_FALSE(t.Server().Connected());

    t.prompts.answerModal([&](QObject *form) {
        EXPECT_NE(qobject_cast<TFSelectProf *>(form), nullptr);
        // Moving the profile table to row 1 picks Second, as clicking the grid would.
        t.Profiles().T_Profile().GotoRow(1); // what the grid does
        return 1;
    });
    Child<QAction>(main, "Serverwhlen1")->trigger();
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(main.ProfileDatabase(), QString::fromUtf8(kDbA));
}

TEST_F(ProfileConnect, WithoutKeyringThePromptAsksFilledWithTheUserName)
{
    ProfileShell t;
    // With the keyring unavailable, the login prompt opens with the profile's user and an empty
    // password.
    t.keyring.SetAvailable(false);
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=Test\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Test"));
    t.prompts.answerModal(login(server().user, server().password, 1, [&](TFPasswort *prompt) {
        EXPECT_EQ(prompt->E_User()->text(), server().user);
        EXPECT_TRUE(prompt->E_Passwort()->text().isEmpty());
    }));
    t.StartAndShow();
    // Exactly one prompt: the login, which connects.
    EXPECT_EQ(t.prompts.asked().size(), 1);
    EXPECT_TRUE(t.Server().Connected());
}

TEST_F(ProfileConnect, WithoutKeyringATypedPasswordServesThisRunOnlyAndNeverReachesTheFile)
{
    ProfileShell t;
    t.keyring.SetAvailable(false);
    t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Test"));
    t.prompts.answerModal([&](QObject *form) {
        auto *window = qobject_cast<TFProfile *>(form);
        if (!window)
            return 0;
        // Edits the existing profile Test and types its password.
        Click(*window, "B_Bearbeiten");
        typeText(Child<QLineEdit>(*window, "E_PW"), server().password);
        Click(*window, "B_OK");
        return window->result();
    });
    TFMain &main = t.StartAndShow();
    EXPECT_TRUE(t.Server().Connected());
    // The typed password served the connection, so the window was the only dialog.
    EXPECT_EQ(t.prompts.asked().size(), 1); // the profile window only
    EXPECT_FALSE(t.ProfileFile().contains(server().password.toUtf8()));
    // Nothing reaches the keyring or the file, because the keyring is unavailable.
    EXPECT_TRUE(t.keyring.Entries().isEmpty());

    // Connecting again in this run needs no prompt either.
    main.findChild<QAction *>(QStringLiteral("P_1"))->trigger();
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(t.prompts.asked().size(), 1);
}

TEST_F(ProfileConnect, AClearPasswordOfAnOldFileMovesIntoTheKeyring)
{
    const QByteArray password = testServer().password.toUtf8();
    struct Case
    {
        const char *what;
        bool keyringAvailable;
    };
    for (const Case &c : {Case{"keyring", true}, Case{"no keyring", false}}) {
        SCOPED_TRACE(c.what);
        ProfileShell t;
        t.keyring.SetAvailable(c.keyringAvailable);
        t.WriteSettings("[ALLGEMEIN]\nLAN=Deutsch\nSTDPROF=Old\n");
        const TestServerInfo &s = testServer();
        // An old-format line has six columns, with the password in clear in the fourth.
        t.WriteProfiles(kOldProfileSchema + "\r\nOld," + s.host.toUtf8() + ',' + s.user.toUtf8() + ',' +
                        password + ',' + QByteArray::number(s.port) + ",\r\n"); // six columns
        t.StartAndShow();

        EXPECT_TRUE(t.prompts.asked().isEmpty()) << t.prompts.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(t.Server().Connected());
        // With a keyring, the clear password leaves the file; without one, it stays there.
        EXPECT_EQ(t.ProfileFile().contains(password), !c.keyringAvailable);
        // The keyring is made available again before its entries are read.
        t.keyring.SetAvailable(true);
        EXPECT_EQ(t.keyring.Entries().value(ProfileShell::KeyOf(QStringLiteral("Old"))),
                  c.keyringAvailable ? QString::fromUtf8(password) : QString());
    }
}

TEST_F(ProfileConnect, ARefusedPasswordIsForgottenAndTheLoginPromptConnects)
{
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=nobody\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Typo"));
    const QString key = ProfileShell::KeyOf(QStringLiteral("Typo"));
    // A wrong password is stored, so the server refuses the first attempt.
    t.keyring.Write(key, QStringLiteral("wrong password"));
    TFMain &main = t.StartAndShow();

    t.prompts.answerModal(login(server().user, server().password));
    // The refusal shows a 1045 message, then the login prompt connects with the right password.
    main.findChild<QAction *>(QStringLiteral("P_1"))->trigger();
    EXPECT_TRUE(t.Server().Connected());
    ASSERT_EQ(t.prompts.messages().size(), 1);
    EXPECT_TRUE(t.prompts.messages().first().contains(QLatin1String("1045")));
    EXPECT_FALSE(t.keyring.Contains(key)); // never offered to the server again

    // Next time: nothing saved, so an empty password; refused, asked again.
    t.prompts.clear();
    t.prompts.answerModal(login(server().user, server().password));
    // With nothing stored, an empty password is sent and refused, giving a message and the prompt
    // again.
    main.findChild<QAction *>(QStringLiteral("P_1"))->trigger();
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(t.prompts.asked().size(), 2); // the message and the prompt
}
