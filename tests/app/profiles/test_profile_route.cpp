// The way to a profile's server: TLS and an SSH tunnel set in the profile
// window, kept beside profile.dat; "Test connection"; the title bar and the
// profile menu naming the profile in use.
#include "access/ExtraServers.h"
#include "app/profiles/test_profile_support.h"

#include "app/profiles/ProfileConnection.h"
#include "app/profiles/TFProfile.h"
#include "support/TypeText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// One sshd for the suite, leading to the shared test server.
class ProfileRoute : public ::testing::Test
{
protected:
    // Starts one sshd for the whole suite, and only when SshServer::Missing() reports nothing. Its
    // files go in a temporary directory that lives as long as the server. s_ready keeps the result
    // of Start(), so a failed start is reported by each test that calls needSsh, and the rest of
    // the suite still runs.
    static void SetUpTestSuite()
    {
        // When something is missing, both pointers stay null and s_ready stays false. The deletes
        // in TearDownTestSuite then act on null pointers, which does nothing.
        if (!extra::SshServer::Missing().isEmpty())
            return;
        s_dir = new QTemporaryDir;
        s_sshd = new extra::SshServer;
        s_ready = s_sshd->Start(s_dir->path());
    }
    static void TearDownTestSuite()
    {
        // The server is deleted before the directory it was started in.
        delete s_sshd;
        delete s_dir;
    }
    // Runs before every test of this fixture, including those that never call needSsh.
    void SetUp() override { REQUIRE_TEST_SERVER(); }
    // Tests that go through the tunnel call this first. It skips with the Missing() text when sshd
    // cannot be had, and fails when sshd was present but Start() returned false.
    void needSsh()
    {
        if (!extra::SshServer::Missing().isEmpty())
            GTEST_SKIP() << extra::SshServer::Missing().toStdString();
        ASSERT_TRUE(s_ready) << "sshd could not be started";
    }
    // Static inline members, shared by every test of the suite and set only by SetUpTestSuite.
    static inline QTemporaryDir *s_dir = nullptr;
    static inline extra::SshServer *s_sshd = nullptr;
    static inline bool s_ready = false;
};

} // namespace

// Each key is written, read back, moved to its name plus " 2", and removed. Afterwards the old
// name and the new name must both read as a default ProfileConnection. The names, hosts and users
// hold brackets, '=', ';', '#', '|' and a backslash, so how the file stores a key must survive all
// of them.
TEST(ProfileConnectionFile, SettingsFollowTheProfileKeyWhateverItsName)
{
    QTemporaryDir dir;
    ProfileConnectionFile file(dir.filePath("profile-conn.ini"));
    ProfileConnection c;
    c.tlsMode = TlsMode::VerifyIdentity;
    // The values have spaces, brackets and '=' as well, so the stored values must round-trip too.
    c.tlsCa = QStringLiteral("/certs/ca [main].pem");
    c.sshHost = QStringLiteral("jump.quarzel.test");
    c.sshPort = 2222;
    c.sshUser = QStringLiteral("ops");
    c.sshKeyFile = QStringLiteral("/keys/id=ed25519");
    // The fields are name, host, port and user, in the same order as the ProfileKey built in the
    // tunnel test below.
    const ProfileKey keys[] = {{"plain", "db", 3306, "u"},
                               {"[odd] name = ; # x", "db", 3306, "u"},
                               {"pipe|and\\slash", "db|x", 1, "u|v"}};
    for (const ProfileKey &key : keys) {
        SCOPED_TRACE(key.name.toStdString());
        ASSERT_TRUE(file.Write(key, c));
        EXPECT_EQ(file.Read(key), c);
        ProfileKey renamed = key;
        renamed.name += QStringLiteral(" 2");
        ASSERT_TRUE(file.Move(key, renamed));
        // A key with no entry reads as a default-constructed ProfileConnection, not as an error;
        // this is how both the move and the remove are checked.
        EXPECT_EQ(file.Read(key), ProfileConnection());
        EXPECT_EQ(file.Read(renamed), c);
        ASSERT_TRUE(file.Remove(renamed));
        EXPECT_EQ(file.Read(renamed), ProfileConnection());
    }
    // Once every key has been moved and removed, none of the three reads anything back, so no
    // entry was left behind or shared between keys.
    for (const ProfileKey &key : keys)
        EXPECT_EQ(file.Read(key), ProfileConnection()) << key.name.toStdString();
}

TEST_F(ProfileRoute, ATunnelSetInTheProfileWindowIsTestedThenUsedAndTheTitleNamesProfileAndServer)
{
    needSsh();
    const TestServerInfo &server = testServer();
    ProfileShell t;
    // English texts, because the test result is compared with the words "Connected to" and "not
    // encrypted".
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\n");
    QString testResult;
    t.prompts.answerMessage(Prompts::Button::Yes); // the SSH host key, seen for the first time
    // The handler runs when start-up shows its modal form, which here is the profile window. It
    // fills in a new profile and tests it before OK closes the window.
    t.prompts.answerModal([&](QObject *form) {
        auto *window = qobject_cast<TFProfile *>(form);
        EXPECT_NE(window, nullptr);
        // Returning 0 dismisses the form rather than going on without a window.
        if (!window)
            return 0;
        window->show();
        Click(*window, "B_Neu");
        typeText(Child<QLineEdit>(*window, "E_Profil"), QStringLiteral("Tunnelled"));
        // The database server as the SSH server sees it.
        typeText(Child<QLineEdit>(*window, "E_Server"), server.host);
        typeText(Child<QLineEdit>(*window, "E_User"), server.user);
        typeText(Child<QLineEdit>(*window, "E_PW"), server.password);
        typeText(Child<QLineEdit>(*window, "E_Port"), QString::number(server.port));
        // sshd listens on the local machine; the database host typed in E_Server is reached from
        // the SSH side.
        typeText(Child<QLineEdit>(*window, "E_SshHost"), QStringLiteral("127.0.0.1"));
        typeText(Child<QLineEdit>(*window, "E_SshPort"), QString::number(s_sshd->Port()));
        typeText(Child<QLineEdit>(*window, "E_SshUser"), extra::SshServer::UserName());
        typeText(Child<QLineEdit>(*window, "E_SshKey"), s_sshd->UserKey());
        // The test result is read from L_TestResult before B_OK closes the window and the label is
        // gone from view.
        Click(*window, "B_Test");
        testResult = Child<QLabel>(*window, "L_TestResult")->text();
        Click(*window, "B_OK");
        // Passing on the window's own result, as set by B_OK, lets start-up carry on as if the
        // user had accepted.
        return window->result();
    });
    // The modal handler runs inside this call, so testResult has been filled by the time the
    // checks below run.
    TFMain &main = t.StartAndShow();

    EXPECT_TRUE(testResult.startsWith("Connected to " + server.host)) << testResult.toStdString();
    // No TLS mode was chosen in the window, so the test reports the connection as not encrypted.
    EXPECT_TRUE(testResult.contains("not encrypted")) << testResult.toStdString();
    ASSERT_TRUE(t.Server().Connected());
    // The main connection uses the SSH host that was typed in, which shows it went through the
    // tunnel and not straight to the server.
    EXPECT_EQ(t.Server().Ssh().host, QStringLiteral("127.0.0.1"));
    // One question about the host key: the connection after the test knew it.
    EXPECT_EQ(t.prompts.messages().size(), 1);
    EXPECT_TRUE(t.prompts.messages().value(0).contains("SHA256:"));
    // The title is the profile name, an em dash (U+2014) and the server's product version.
    EXPECT_TRUE(main.windowTitle().startsWith("Tunnelled \u2014 " + t.Server().ProductVersion()))
        << main.windowTitle().toStdString();
    EXPECT_TRUE(t.Server().ProductVersion().startsWith("MariaDB 1"));
    // P_1 is the first item of the profile menu; it is checked while its profile is the connected
    // one.
    auto *item = main.findChild<QAction *>(QStringLiteral("P_1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());

    // profile.dat keeps the layout every release reads; the route is beside it.
    EXPECT_TRUE(t.ProfileFile().startsWith(kProfileSchema + "\r\n"));
    // The key is built from the four values typed into the window, so the route saved by OK must
    // be found under the same name, host, port and user.
    const ProfileConnection kept = t.Profiles().Connections().Read(
        ProfileKey{QStringLiteral("Tunnelled"), server.host, quint16(server.port), server.user});
    EXPECT_EQ(kept.sshPort, s_sshd->Port());
    EXPECT_EQ(kept.sshKeyFile, s_sshd->UserKey());

    // Closing the main connection unchecks the menu item and takes the profile name out of the
    // title.
    t.Server().Close();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(main.windowTitle().contains("Tunnelled"));
}

TEST_F(ProfileRoute, TestConnectionSaysWhyAndLeavesTheMainConnectionAlone)
{
    const TestServerInfo &server = testServer();
    ProfileShell t;
    // STDPROF=Main makes start-up connect the Main profile. Its line has an empty password column,
    // and the password comes from the keyring entry below.
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=Main\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Main"));
    t.keyring.Write(ProfileShell::KeyOf("Main"), server.password);
    TFMain &main = t.StartAndShow();
    ASSERT_TRUE(t.Server().Connected());
    const QString title = main.windowTitle();
    // The profile window already exists as one of the shell's windows; here it is shown without
    // being modal.
    auto *window = t.Shell().Windows().Find<TFProfile>();
    ASSERT_NE(window, nullptr);
    window->show();

    // mode is an index into C_TlsMode. The cases use 0 for no TLS and 2 for TLS required, as their
    // descriptions say. An empty password keeps the one in the keyring.
    struct Case
    {
        const char *what;
        int mode;
        QString password;
        const char *says;
    } cases[] = {
        {"the saved password, no TLS", 0, {}, "Connected to "},
        {"a wrong password typed", 0, QStringLiteral("wrong"), "Access denied"},
        {"TLS required of a server without it", 2, {}, "offers no encryption"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Click(*window, "B_Bearbeiten");
        if (!c.password.isEmpty())
            typeText(Child<QLineEdit>(*window, "E_PW"), c.password);
        auto *mode = Child<QComboBox>(*window, "C_TlsMode");
        // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand
        // the way a user's choice would emit it.
        mode->setCurrentIndex(c.mode);
        emit mode->activated(c.mode);
        Click(*window, "B_Test");
        const QString said = Child<QLabel>(*window, "L_TestResult")->text();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        // Cancelling the edit on the table drops what was typed, so the wrong password never
        // reaches profile.dat, as checked after the loop.
        t.Profiles().T_Profile().Cancel();
        Click(*window, "B_Bearbeiten");
    }
    window->hide();
    // None of the test connections, including the failed ones, replaced or closed the main
    // connection or changed the title.
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_EQ(main.windowTitle(), title);
    EXPECT_FALSE(t.ProfileFile().contains("wrong"));
}

// The connection file requires TLS for the standard profile before start-up. The automatic
// connection then fails against a server without encryption, and that leaves one message and no
// checked menu item.
TEST_F(ProfileRoute, ARouteTheServerCannotServeFailsWithItsReasonAndMarksNoProfile)
{
    const TestServerInfo &server = testServer();
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=Secure\n");
    t.WriteProfiles(kProfileSchema + "\r\n" + ProfileShell::ServerLine("Secure"));
    t.keyring.Write(ProfileShell::KeyOf("Secure"), server.password);
    {
        ProfileConnectionFile file(
            t.Context().paths.DataFile(QLatin1String(ProfileConnectionFile::FileName)));
        ProfileConnection c;
        c.tlsMode = TlsMode::Required;
        ASSERT_TRUE(file.Write(
            ProfileKey{QStringLiteral("Secure"), server.host, quint16(server.port), server.user}, c));
    }
    TFMain &main = t.StartAndShow();
    EXPECT_FALSE(t.Server().Connected());
    ASSERT_EQ(t.prompts.messages().size(), 1);
    // The message starts with text 9111 from lan.ini and goes on with the reason given by the
    // server.
    EXPECT_TRUE(t.prompts.messages().first().startsWith(t.Text(9111)));
    EXPECT_TRUE(t.prompts.messages().first().contains("offers no encryption"));
    EXPECT_FALSE(main.findChild<QAction *>(QStringLiteral("P_1"))->isChecked());
    EXPECT_FALSE(main.windowTitle().contains("Secure"));
}

// A database server of the test's own, in a temporary directory, so it can be stopped and
// restarted without touching the shared test server.
TEST_F(ProfileRoute, AServerBackAfterAnOutageIsPickedUpAgainByF5)
{
    QTemporaryDir dir;
    extra::MariaDbServer own;
    ASSERT_TRUE(own.Start(dir.path(), {}));
    ProfileShell t;
    t.WriteSettings("[ALLGEMEIN]\nLAN=English\nSTDPROF=Own\n");
    // The columns are name, host, user, an empty password column, the server's port, an empty
    // database, and N for compression and for the login prompt.
    t.WriteProfiles(kProfileSchema + "\r\nOwn,127.0.0.1," + extra::MariaDbServer::User + ",," +
                    QByteArray::number(own.Port()) + ",,N,N\r\n");
    // The password is stored under the same key text that the profile's name, host, port and user
    // produce.
    t.keyring.Write(ProfileKey{QStringLiteral("Own"), QStringLiteral("127.0.0.1"), own.Port(),
                               QLatin1String(extra::MariaDbServer::User)}
                        .Text(),
                    QLatin1String(extra::MariaDbServer::Password));
    TFMain &main = t.StartAndShow();
    ASSERT_TRUE(t.Server().Connected());
    // The key clicks are meant for the main window, so it must be the active one.
    QApplication::setActiveWindow(&main);
    auto *tree = Child<QTreeWidget>(main, "DB_Tree");
    auto *refresh = Child<QAction>(main, "M_Aktualisieren");
    ASSERT_GT(tree->topLevelItemCount(), 0);

    auto *view = Child<QMenu>(main, "Ansicht1");
    // The key goes to the main window as the active one (the working window
    // was active for a moment in between).
    const auto pressF5 = [&main] {
        QApplication::setActiveWindow(&main);
        QTest::keyClick(&main, Qt::Key_F5);
    };

    // The outage is noticed by the refresh itself: the tree is empty, and
    // F5 stays enabled (also after the View menu was opened).
    own.Stop();
    // A refresh while the server is down empties the tree and does not turn off F5.
    pressF5();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // Emitting aboutToShow acts as opening the View menu, where the actions' enabled states are
    // updated; F5 must stay enabled afterwards as well.
    emit view->aboutToShow();
    EXPECT_TRUE(refresh->isEnabled());
    ASSERT_TRUE(own.Restart());
    // After the restart, a single F5 is enough to reconnect and to fill the tree again.
    pressF5();
    EXPECT_TRUE(t.Server().Connected());
    EXPECT_GT(tree->topLevelItemCount(), 0);

    // A connection that was closed meanwhile is made again by F5, and a
    // server still away is told as a failed connection.
    own.Stop();
    // The connection is closed and the server is stopped, so F5 must try a new connection and
    // report its failure with text 9111.
    t.Server().Close();
    t.prompts.clear();
    EXPECT_TRUE(refresh->isEnabled());
    pressF5();
    EXPECT_FALSE(t.Server().Connected());
    EXPECT_TRUE(t.prompts.messages().value(0).startsWith(t.Text(9111)));
    EXPECT_TRUE(refresh->isEnabled());
    ASSERT_TRUE(own.Restart());
    t.prompts.clear();
    // Once the server is back, F5 connects again and the title regains the profile name and the
    // server version.
    pressF5();
    EXPECT_TRUE(t.Server().Connected()) << t.prompts.messages().join('\n').toStdString();
    EXPECT_GT(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(main.windowTitle().startsWith("Own \u2014 MariaDB")) << main.windowTitle().toStdString();
}
