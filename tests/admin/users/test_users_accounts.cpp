// The users window on servers that take account statements: the real
// MariaDB server, and the same server reported as MySQL 8 through the
// client-library seam.
#include "admin/users/UsersFixture.h"

#include "access/ForwardingClientApi.h"

#include <QHeaderView>
#include <QTabWidget>
#include <algorithm>

namespace {

// Takes the list by value and sorts the copy, so grant lists can be compared whatever order the
// server prints them in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The account statements among the statements sent.
QStringList accountStatements(const QStringList &sent)
{
    // Keeps, in sent order, each statement that begins with one of these verbs; the prefixes never
    // overlap, so a statement is kept at most once, and the match is case-sensitive, so lower-case
    // reads such as "select * from user" are dropped.
    QStringList out;
    for (const QString &s : sent)
        for (const char *verb :
             {"CREATE USER", "RENAME USER", "DROP USER", "GRANT ", "REVOKE ", "ALTER USER"})
            if (s.startsWith(QLatin1String(verb)))
                out << s;
    return out;
}

} // namespace

// Adds a forwarding client API that can report a version other than the real server's, so one
// running server can be seen as a different kind.
class UsersAccountsTest : public UsersTest
{
protected:
    void ConnectAs(const char *reportedVersion)
    {
        // An empty string keeps the real server's own version; otherwise the fake's version is set
        // and installed before Connect, so the version read at connect time is the fake's, and a
        // test that installs it must remove it again with SetClientApi(nullptr).
        if (*reportedVersion) {
            fake.serverVersion = QByteArray(reportedVersion);
            main->MainServer().SetClientApi(&fake);
        }
        Connect();
    }
    QString PasswordHash(const QString &password)
    {
        // Hashes through the second connection, with the password escaped so a quote or backslash
        // in it stays inside the string literal; the result is compared with what Grants and
        // authentication_string show.
        return queryValue(other, "SELECT PASSWORD('" + other.EscapeString(password) + "')");
    }
    void ShowTab(TFBenutzer &w, TFBenutzer::Tab tab)
    {
        // The Tab values are used directly as page indexes of PageControl1.
        Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(tab);
    }

    ForwardingClientApi fake;
};

TEST_F(UsersAccountsTest, AnAccountMadeInTheWindowHoldsItsPasswordAndItsPrivilegesOnEveryLevel)
{
    // Two passes: first as the real server, then as MySQL 8.0.36; both versions take the
    // account-statement path, so both must send the same statements.
    for (const char *version : {"", "8.0.36"}) {
        SCOPED_TRACE(*version ? version : "this server");
        ConnectAs(version);
        // The password holds a quote and a backslash (pw'1\x), so it only arrives intact if it is
        // escaped.
        const QString user = "qzu new", password = "pw'1\\x";
        InWindow([&](TFBenutzer &w) {
            ::Click(w, "SpeedButton1");
            Type(w, "DB_User_host", "localhost");
            Type(w, "DB_User_user", user);
            Check(w, "DBCheckBox9"); // PROCESS
            // The password answer is queued before Post1, because posting a new account is what
            // opens the password dialog.
            AnswerPassword(password, password);
            ::Click(w, "Post1");

            ShowTab(w, TFBenutzer::Databases);
            ::Click(w, "SpeedButton3");
            Type(w, "DB_DB_Host", "localhost");
            Type(w, "DB_DB_DB", kDbB);
            Type(w, "DB_DB_User", user);
            Check(w, "DBCheckBox15"); // SELECT
            ::Click(w, "Post2");

            ShowTab(w, TFBenutzer::Tables);
            ::Click(w, "SpeedButton9");
            Type(w, "DB_Table_Host", "localhost");
            Type(w, "DB_Table_DB", kDbA);
            Type(w, "DB_Table_User", user);
            Type(w, "DBEdit1", "t2");
            Check(w, "GB_Table_priv_Select");
            Check(w, "GB_Table_priv_Insert");
            ::Click(w, "Post4");

            ShowTab(w, TFBenutzer::Columns);
            ::Click(w, "SpeedButton10");
            Type(w, "DB_Column_Host", "localhost");
            Type(w, "DB_Column_DB", kDbA);
            Type(w, "DB_Column_User", user);
            Type(w, "DBEdit2", "t1");
            Type(w, "DBEdit4", "name");
            Check(w, "GB_Column_priv_Select");
            ::Click(w, "Post5");
        });
        EXPECT_EQ(shell.prompts.messages(), QStringList());

        const QString account = "'qzu new'@'localhost'";
        // Each level the window touches (global, database, table, column) gives one GRANT, after
        // the CREATE USER; the password shows only as '***' in what was sent.
        EXPECT_EQ(accountStatements(Sent()),
                  (QStringList{"CREATE USER " + account + " IDENTIFIED BY '***'",
                               "GRANT PROCESS ON *.* TO " + account, "GRANT SELECT ON qzmw_b.* TO " + account,
                               "GRANT SELECT, INSERT ON qzmw_a.t2 TO " + account,
                               "GRANT SELECT (name) ON qzmw_a.t1 TO " + account}));
        // Neither the raw nor the escaped form of the password may reach the monitor.
        for (const QString &line : MonitorLines())
            EXPECT_FALSE(line.contains("pw'1") || line.contains("pw\\'1")) << line.toStdString();
        const QString shown = "`qzu new`@`localhost`";
        // SHOW GRANTS quotes names with backticks and puts the password hash on the global grant
        // line, which PasswordHash computes independently.
        EXPECT_EQ(sorted(Grants(account)),
                  sorted({"GRANT PROCESS ON *.* TO " + shown + " IDENTIFIED BY PASSWORD '" +
                              PasswordHash(password) + "'",
                          "GRANT SELECT ON `qzmw_b`.* TO " + shown,
                          "GRANT SELECT, INSERT ON `qzmw_a`.`t2` TO " + shown,
                          "GRANT SELECT (`name`) ON `qzmw_a`.`t1` TO " + shown}));

        TMySQLServer wrong;
        // A wrong password is refused, so the account really got the typed password rather than an
        // empty one.
        EXPECT_FALSE(LogIn(wrong, user, "pw"));
        TMySQLServer login;
        ASSERT_TRUE(LogIn(login, user, password));
        // Only what was granted is allowed: SELECT on column name only (so id is refused), SELECT
        // and INSERT on t2 only, SELECT only on qzmw_b, and nothing global beyond PROCESS.
        const std::pair<const char *, bool> statements[] = {
            {"SELECT * FROM qzmw_b.b1", true},          {"SELECT x FROM qzmw_a.t2", true},
            {"INSERT INTO qzmw_a.t2 VALUES (1)", true}, {"SELECT name FROM qzmw_a.t1", true},
            {"SELECT id FROM qzmw_a.t1", false},        {"DELETE FROM qzmw_b.b1", false},
            {"UPDATE qzmw_a.t2 SET x = 2", false},      {"CREATE DATABASE qzu_refused", false},
        };
        for (const auto &[sql, allowed] : statements)
            EXPECT_EQ(Allowed(login, sql), allowed) << sql;
        login.Close();

        // Resets for the next pass: the connection is closed and the fake removed before the test
        // accounts are dropped, and prompts and monitor are emptied so the second pass starts with
        // no messages and an empty monitor.
        main->MainServer().Close();
        main->MainServer().SetClientApi(nullptr);
        DropTestAccounts();
        shell.prompts.clear();
        Form().M_Monitor->clear();
    }
}

TEST_F(UsersAccountsTest, PasswordRenameRevokeAndDeleteOfAnExistingAccount)
{
    // The account starts with SELECT and INSERT globally and SELECT and UPDATE on qzmw_a, so that
    // one privilege can be taken away on each level.
    execOrFail(other,
               {"CREATE USER 'qzu_b'@'%' IDENTIFIED BY 'old'", "GRANT SELECT, INSERT ON *.* TO 'qzu_b'@'%'",
                "GRANT SELECT, UPDATE ON qzmw_a.* TO 'qzu_b'@'%'"});
    Connect();
    InWindow([&](TFBenutzer &w) {
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"%", "qzu_b"}));
        // Two entries that differ change nothing.
        AnswerPassword("new", "neu");
        ::Click(w, "SpeedButton7");
        // Only this matching pair sends ALTER USER; it goes to the old name because the rename has
        // not been posted yet.
        AnswerPassword("new", "new");
        ::Click(w, "SpeedButton7");
        // Rename and revoke are posted together: RENAME USER goes first, so the REVOKE below
        // already names qzu_c.
        Type(w, "DB_User_user", "qzu_c");
        Check(w, "DBCheckBox2", false); // INSERT
        ::Click(w, "Post1");

        ShowTab(w, TFBenutzer::Databases);
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Databases, {"%", "qzmw_a", "qzu_c"}));
        Check(w, "DBCheckBox17", false); // UPDATE
        ::Click(w, "Post2");
    });
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9273)});
    const QString account = "'qzu_c'@'%'";
    EXPECT_EQ(
        accountStatements(Sent()),
        (QStringList{"ALTER USER 'qzu_b'@'%' IDENTIFIED BY '***'", "RENAME USER 'qzu_b'@'%' TO " + account,
                     "REVOKE INSERT ON *.* FROM " + account, "REVOKE UPDATE ON qzmw_a.* FROM " + account}));
    EXPECT_EQ(sorted(Grants(account)), sorted({"GRANT SELECT ON *.* TO `qzu_c`@`%` IDENTIFIED BY PASSWORD '" +
                                                   PasswordHash("new") + "'",
                                               "GRANT SELECT ON `qzmw_a`.* TO `qzu_c`@`%`"}));
    // The rename moves the account rather than copying it: no row with the old name is left.
    EXPECT_EQ(queryValue(other, "SELECT COUNT(*) FROM mysql.user WHERE User = 'qzu_b'"), "0");
    TMySQLServer login;
    // The new name logs in with the new password, so the password change survived the rename.
    EXPECT_TRUE(LogIn(login, "qzu_c", "new"));

    // Deleting the database row revokes what it holds; deleting the account
    // asks first.
    InWindow([&](TFBenutzer &w) {
        ShowTab(w, TFBenutzer::Databases);
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Databases, {"%", "qzmw_a", "qzu_c"}));
        ::Click(w, "SpeedButton4");
        ShowTab(w, TFBenutzer::Users);
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"%", "qzu_c"}));
        // Returning 0 from the confirmation form declines, so the first click must leave the
        // account in place (count stays 1); returning 1 confirms the second click.
        shell.prompts.answerModal([](QObject *form) {
            EXPECT_STREQ(form->metaObject()->className(), "TFObjektLoeschen");
            return 0;
        });
        ::Click(w, "SpeedButton2");
        EXPECT_EQ(queryValue(other, "SELECT COUNT(*) FROM mysql.user WHERE User = 'qzu_c'"), "1");
        shell.prompts.answerModal([](QObject *) { return 1; });
        ::Click(w, "SpeedButton2");
    });
    // Sent() keeps everything from the whole test, so the first four statements, from the first
    // window, are skipped.
    EXPECT_EQ(accountStatements(Sent()).mid(4),
              (QStringList{"REVOKE SELECT ON qzmw_a.* FROM " + account, "DROP USER " + account}));
    EXPECT_EQ(queryValue(other, "SELECT COUNT(*) FROM mysql.user WHERE User = 'qzu_c'"), "0");
}

TEST_F(UsersAccountsTest, NamesAndPasswordsWithQuotesBlanksAndWildcardsStayValues)
{
    Connect();
    struct Case
    {
        const char *user, *host, *password;
    };
    // Quotes, backslashes, blanks, statement-like text and a host with a % wildcard must all be
    // stored as literal values and never run as SQL.
    const Case cases[] = {
        {"qzu o'b \"x", "%", "it's \\ \"quoted\""},
        {"qzu') OR 1=1 -- x", "%", "'; DROP USER 'quarzel'@'localhost'; -- "},
        {"qzu_wild", "127.0.0.%", "plain"},
    };
    // Snapshot of every account outside the qzu prefix; it must be unchanged at the end, so no
    // case dropped or altered another account.
    const QStringList othersBefore =
        allRows(other, "SELECT User, Host FROM mysql.user WHERE User NOT LIKE 'qzu%'");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        InWindow([&](TFBenutzer &w) {
            ::Click(w, "SpeedButton1");
            Type(w, "DB_User_host", c.host);
            Type(w, "DB_User_user", c.user);
            Check(w, "DBCheckBox1"); // SELECT
            AnswerPassword(c.password, c.password);
            ::Click(w, "Post1");
        });
        EXPECT_EQ(shell.prompts.messages(), QStringList());
        // Exactly one row, with the typed host and SELECT set: the % in the host is stored as
        // typed and the name matched exactly.
        EXPECT_EQ(allRows(other, "SELECT Host, Select_priv FROM mysql.user WHERE User = '" +
                                     other.EscapeString(c.user) + "'"),
                  QStringList{QString(c.host) + "|Y"});
        TMySQLServer login;
        EXPECT_TRUE(LogIn(login, c.user, c.password));
        // The global SELECT just granted is enough to read qzmw_a.t2.
        EXPECT_TRUE(Allowed(login, "SELECT * FROM qzmw_a.t2"));
    }
    EXPECT_EQ(allRows(other, "SELECT User, Host FROM mysql.user WHERE User NOT LIKE 'qzu%'"), othersBefore);
}

TEST_F(UsersAccountsTest, TheConnectedAccountIsDeletedOnlyWithTheTypedConfirmation)
{
    Connect();
    // CURRENT_USER() returns user@host, for example quarzel@localhost.
    const QString own = queryValue(other, "SELECT CURRENT_USER()");
    // The user is the part before the first '@' and the host is all after it, so quarzel@localhost
    // splits into quarzel and localhost.
    const QString user = own.section('@', 0, 0), host = own.section('@', 1);
    InWindow([&](TFBenutzer &w) {
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {host, user}));
        // Deleting the connected account opens TFSecureDelete instead of the plain confirmation;
        // returning 0 stands for no typed confirmation, so no statement is sent and the account
        // stays.
        shell.prompts.answerModal([](QObject *form) {
            EXPECT_STREQ(form->metaObject()->className(), "TFSecureDelete");
            return 0;
        });
        ::Click(w, "SpeedButton2");
    });
    EXPECT_EQ(accountStatements(Sent()), QStringList());
    EXPECT_EQ(
        queryValue(other, "SELECT COUNT(*) FROM mysql.user WHERE CONCAT(User, '@', Host) = '" + own + "'"),
        "1");
}

TEST_F(UsersAccountsTest, WhatTheWindowOffersOnThisServer)
{
    Connect();
    InWindow([&](TFBenutzer &w) {
        // The real server is version class 4 and is written to with account statements.
        EXPECT_EQ(w.VersionClass(), 4);
        EXPECT_EQ(w.WritePath(), UserGrants::Path::AccountStatements);
        auto *tabs = Child<QTabWidget>(w, "PageControl1");
        // This server has no host table, so the Hosts page is disabled and the label explains why.
        EXPECT_FALSE(tabs->isTabEnabled(TFBenutzer::Hosts));
        EXPECT_EQ(Child<QLabel>(w, "L_KeineHosttabelle")->text(), main->GetText(9277));
        // Only widgets that exist are checked, since some privileges exist only on some servers;
        // those that do exist must be usable.
        for (const char *name : {"CB1", "CB7", "CB10", "DB1", "DB4", "CB_Create_view_priv", "CB_Event_priv",
                                 "CB_Trigger_priv", "CB_Create_user_priv", "CB_Delete_history_priv",
                                 "GB_Table_priv_Trigger", "GB_Table_priv_Delete_versioning_rows"})
            if (QWidget *c = Child<QWidget>(w, name)) {
                EXPECT_TRUE(c->isEnabled()) << name;
            }
        // The server keeps tables_priv.Column_priv itself.
        EXPECT_FALSE(Child<QWidget>(w, "GB_Table_Column_priv_Select")->isEnabled());
        // Never the hash: only whether a password is set.
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"localhost", "quarzel"}));
        // The password field shows a fixed text in place of the hash.
        EXPECT_EQ(Child<QLineEdit>(w, "DBEdit3")->text(), main->GetText(9275));
    });
}

TEST_F(UsersAccountsTest, SortingByATitleReadsTheRowsAgainInThatOrder)
{
    // The user and host orders are opposite here, so sorting by user cannot pass by keeping the
    // host order.
    execOrFail(other, {"CREATE USER 'qzu_z'@'a.example'", "CREATE USER 'qzu_a'@'z.example'"});
    Connect();
    InWindow([&](TFBenutzer &w) {
        QTableWidget *grid = w.TabOf(TFBenutzer::Users).grid;
        // Each click on the user title must leave the rows in ascending order, compared by code
        // point, with only that title in bold.
        for (int click = 0; click < 2; ++click) {
            emit grid->horizontalHeader()->sectionClicked(1);
            QStringList users;
            for (int r = 0; r < grid->rowCount(); ++r)
                users << grid->item(r, 1)->text();
            EXPECT_TRUE(std::is_sorted(users.begin(), users.end(), [](const QString &a, const QString &b) {
                return a.compare(b) < 0;
            })) << users.join(',').toStdString();
            EXPECT_TRUE(grid->horizontalHeaderItem(1)->font().bold());
            EXPECT_FALSE(grid->horizontalHeaderItem(0)->font().bold());
        }
    });
    // Each click reads the rows again from the server with ORDER BY User, so two clicks give
    // exactly two such reads.
    int sorted = 0;
    for (const QString &s : Sent())
        sorted += s.startsWith("select * from user") && s.contains("ORDER BY User");
    EXPECT_EQ(sorted, 2);
}

TEST_F(UsersAccountsTest, SchliessenOffersToReloadTheGrantTablesTheCloseBoxDoesNot)
{
    Connect();
    struct Case
    {
        const char *closing;
        Prompts::Button answer;
        int flushes;
    };
    // Closing with BitBtn1 asks whether to reload the grant tables, and only Yes sends FLUSH
    // PRIVILEGES; the empty case closes the dialog without a button, so no question is asked and
    // nothing is flushed.
    const Case cases[] = {
        {"BitBtn1", Prompts::Button::Yes, 1}, {"BitBtn1", Prompts::Button::No, 0}, {"", {}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.closing);
        shell.prompts.clear();
        Form().M_Monitor->clear();
        if (*c.closing)
            shell.prompts.answerMessage(c.answer);
        // The window runs modally, so the test works inside the modal handler; it returns the
        // window's own result after the click, or 0 to close it at once.
        shell.prompts.answerModal([&](QObject *form) {
            auto &w = *qobject_cast<TFBenutzer *>(form);
            if (!*c.closing)
                return 0;
            ::Click(w, c.closing);
            return w.result();
        });
        // Opens the window through the menu command, so its closing path is the same as for a
        // user.
        Run("M_Rechte");
        EXPECT_EQ(shell.prompts.messages(), *c.closing ? QStringList{main->GetText(9118)} : QStringList());
        EXPECT_EQ(Logged("FLUSH PRIVILEGES"), c.flushes);
    }
}

TEST_F(UsersAccountsTest, RolesAreGrantedAndRevokedWithTheirCheckBoxes)
{
    execOrFail(other, {"CREATE ROLE qzu_role", "CREATE USER 'qzu_r'@'%'"});
    Connect();
    // The second pass sees the role granted by the first, so the box must start checked, and
    // unchecking it revokes.
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "grant" : "revoke");
        InWindow([&](TFBenutzer &w) {
            ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"%", "qzu_r"}));
            auto *box = Child<QCheckBox>(w, "GB_Rollen_qzu_role");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), !granted);
            box->setChecked(granted);
            ::Click(w, "Post1");
        });
        // Sent() keeps statements across passes, so the revoke is the second account statement;
        // value() yields an empty string if it is missing, and the check fails instead of
        // crashing.
        EXPECT_EQ(accountStatements(Sent()).value(granted ? 0 : 1),
                  granted ? "GRANT qzu_role TO 'qzu_r'@'%'" : "REVOKE qzu_role FROM 'qzu_r'@'%'");
        EXPECT_EQ(Grants("'qzu_r'@'%'").contains("GRANT `qzu_role` TO `qzu_r`@`%`"), granted);
    }
}

TEST_F(UsersAccountsTest, AFailedWriteIsReportedAndKeepsWhatWasTyped)
{
    execOrFail(other, {"CREATE USER 'qzu_f'@'%'", "CREATE USER 'qzu_taken'@'%'"});
    Connect();
    InWindow([&](TFBenutzer &w) {
        ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"%", "qzu_f"}));
        // A limit that is not a number is refused before anything is sent, and the typed text
        // stays in the field.
        Type(w, "DB2", "12x");
        ::Click(w, "Post1");
        EXPECT_EQ(Child<QLineEdit>(w, "DB2")->text(), "12x");
        Type(w, "DB2", "0");
        // Renaming to an existing name fails on the server with error 1396; the typed name stays
        // until Cancel1 brings back the stored one.
        Type(w, "DB_User_user", "qzu_taken");
        ::Click(w, "Post1");
        EXPECT_EQ(Child<QComboBox>(w, "DB_User_user")->currentText(), "qzu_taken");
        ::Click(w, "Cancel1");
        EXPECT_EQ(Child<QComboBox>(w, "DB_User_user")->currentText(), "qzu_f");
    });
    const QStringList messages = shell.prompts.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], Failure(main->GetText(9303).replace("%s", "12x")));
    EXPECT_TRUE(messages[1].startsWith(Failure("1396 - "))) << messages[1].toStdString();
    // Only the failed rename was sent: the non-numeric limit produced no statement.
    EXPECT_EQ(accountStatements(Sent()), QStringList{"RENAME USER 'qzu_f'@'%' TO 'qzu_taken'@'%'"});
    EXPECT_EQ(allRows(other, "SELECT User FROM mysql.user WHERE User LIKE 'qzu%' ORDER BY User"),
              (QStringList{"qzu_f", "qzu_taken"}));
}

// A new account never exists without the password the user confirmed: it is
// created in one statement with the password, its TLS requirement and its
// limits, and only once the password dialog is confirmed.
TEST_F(UsersAccountsTest, ANewAccountIsCreatedWithItsPasswordTlsAndLimitsInOneStatementOrNotAtAll)
{
    Connect();
    const QString account = "'qzu_n'@'localhost'";
    struct Case
    {
        const char *what;
        std::function<void()> answer;
        bool created;
        QStringList messages;
    };
    // Three ways of not creating the account: the password dialog is cancelled; the two entries
    // differ; or the password is empty and the question about it is answered No. Each leaves no
    // account and sends no account statement.
    const Case cases[] = {
        {"the password dialog cancelled",
         [&] { shell.prompts.answerModal([](QObject *) { return 0; }); },
         false,
         {}},
        {"entries that differ", [&] { AnswerPassword("pw1", "pw2"); }, false, {main->GetText(9487)}},
        {"no password, not confirmed",
         [&] {
             AnswerPassword("", "");
             shell.prompts.answerMessage(Prompts::Button::No);
         },
         false,
         {main->GetText(9488).replace("%s", account)}},
        {"a confirmed password", [&] { AnswerPassword("s3cret", "s3cret"); }, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shell.prompts.clear();
        Form().M_Monitor->clear();
        InWindow([&](TFBenutzer &w) {
            ::Click(w, "SpeedButton1");
            Type(w, "DB_User_host", "localhost");
            Type(w, "DB_User_user", "qzu_n");
            Check(w, "DBCheckBox1"); // SELECT
            auto *ssl = Child<QComboBox>(w, "DB1");
            // TLS ANY and a limit of 5 must become REQUIRE SSL and MAX_QUERIES_PER_HOUR 5 within
            // the same CREATE USER.
            ssl->setCurrentIndex(ssl->findText("ANY"));
            Type(w, "DB2", "5");
            c.answer();
            ::Click(w, "Post1");
            if (!c.created) {
                // Nothing was lost: the row is still being typed.
                EXPECT_EQ(Child<QComboBox>(w, "DB_User_user")->currentText(), "qzu_n");
                EXPECT_EQ(Child<QLineEdit>(w, "DB2")->text(), "5");
                ::Click(w, "Cancel1");
            }
        });
        EXPECT_EQ(shell.prompts.messages(), c.messages);
        EXPECT_EQ(queryValue(other, "SELECT COUNT(*) FROM mysql.user WHERE User = 'qzu_n'"),
                  c.created ? "1" : "0");
        // The cases that create nothing have been checked in full here, so the statement and row
        // checks below are skipped for them.
        if (!c.created) {
            EXPECT_EQ(accountStatements(Sent()), QStringList());
            continue;
        }
        EXPECT_EQ(accountStatements(Sent()),
                  (QStringList{"CREATE USER " + account +
                                   " IDENTIFIED BY '***' REQUIRE SSL WITH MAX_QUERIES_PER_HOUR 5",
                               "GRANT SELECT ON *.* TO " + account}));
        EXPECT_EQ(allRows(other, "SELECT ssl_type, max_questions FROM mysql.user WHERE User = 'qzu_n'"),
                  QStringList{"ANY|5"});
        // The stored hash equals PASSWORD() of the confirmed password, so what was typed is what
        // was stored.
        EXPECT_EQ(queryValue(other, "SELECT authentication_string FROM mysql.user WHERE User = 'qzu_n'"),
                  PasswordHash("s3cret"));
    }
}
