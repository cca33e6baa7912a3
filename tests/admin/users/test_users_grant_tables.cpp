// The users window on servers whose grant tables are plain tables (MySQL
// before 5.7.6): the test server is reported as such through the client-
// library seam, and the window works on grant tables of that layout in a
// database of their own.
#include "admin/users/UsersFixture.h"

#include "access/ForwardingClientApi.h"

#include <QTabWidget>

namespace {

// Database that holds the imitated grant tables; ConnectAs drops and recreates it on each call.
const QString kGrantDb = QStringLiteral("qzusers_old");

// Builds one ENUM column per privilege, each led by a comma, to follow the Password column;
// {"Select", "Insert"} gives ", Select_priv ENUM('N','Y') NOT NULL DEFAULT 'N', Insert_priv
// ENUM(...)".
QString privColumns(const QStringList &names)
{
    QString out;
    for (const QString &n : names)
        out += ", " + n + "_priv ENUM('N','Y') NOT NULL DEFAULT 'N'";
    return out;
}

// The grant tables of a server of that version class; newer adds the
// privileges of MySQL 5.0 to 5.5.
QStringList grantTables(int versionClass, bool newer)
{
    const QString key = "Host CHAR(60) BINARY NOT NULL DEFAULT '', ";
    // The list order is the column order, and the expected row at the end of the test depends on
    // it: 14 user privileges in class 3, 21 in class 4, 29 with the newer ones.
    QStringList user = {"Select",   "Insert",  "Update", "Delete", "Create", "Drop",       "Reload",
                        "Shutdown", "Process", "File",   "Grant",  "Index",  "References", "Alter"};
    QStringList db = {"Select", "Insert", "Update",     "Delete", "Create",
                      "Drop",   "Grant",  "References", "Index",  "Alter"};
    QStringList host = db;
    QString userExtra;
    // Class 4 adds seven user privileges, two for db and host, and the TLS and limit columns of
    // user.
    if (versionClass >= 4) {
        user << "Show_db"
             << "Super"
             << "Create_tmp_table"
             << "Lock_tables"
             << "Execute"
             << "Repl_slave"
             << "Repl_client";
        db << "Create_tmp_table"
           << "Lock_tables";
        host << "Create_tmp_table"
             << "Lock_tables";
        userExtra =
            ", ssl_type ENUM('','ANY','X509','SPECIFIED') NOT NULL DEFAULT '', ssl_cipher BLOB NOT NULL, "
            "x509_issuer BLOB NOT NULL, x509_subject BLOB NOT NULL, "
            "max_questions INT UNSIGNED NOT NULL DEFAULT 0, max_updates INT UNSIGNED NOT NULL DEFAULT 0, "
            "max_connections INT UNSIGNED NOT NULL DEFAULT 0";
    }
    // The newer privileges come after the class 4 privileges but before the TLS and limit columns,
    // because userExtra is appended after privColumns(user).
    if (newer) {
        user << "Create_view"
             << "Show_view"
             << "Create_routine"
             << "Alter_routine"
             << "Create_user"
             << "Event"
             << "Trigger"
             << "Create_tablespace";
        db << "Create_view"
           << "Show_view"
           << "Create_routine"
           << "Alter_routine"
           << "Execute"
           << "Event"
           << "Trigger";
    }
    const QString t = kGrantDb + ".";
    // Five grant tables and one account row, qzu_other, which must come through every write
    // unchanged; in class 4 its three BLOB columns are set to '' because they are NOT NULL without
    // a default.
    return {
        "CREATE TABLE " + t + "user (" + key + "User CHAR(16) BINARY NOT NULL DEFAULT '', " +
            "Password CHAR(41) BINARY NOT NULL DEFAULT ''" + privColumns(user) + userExtra +
            ", PRIMARY KEY (Host, User))",
        "CREATE TABLE " + t + "db (" + key + "Db CHAR(64) BINARY NOT NULL DEFAULT '', " +
            "User CHAR(16) BINARY NOT NULL DEFAULT ''" + privColumns(db) + ", PRIMARY KEY (Host, Db, User))",
        "CREATE TABLE " + t + "host (" + key + "Db CHAR(64) BINARY NOT NULL DEFAULT ''" + privColumns(host) +
            ", PRIMARY KEY (Host, Db))",
        "CREATE TABLE " + t + "tables_priv (" + key + "Db CHAR(64) BINARY NOT NULL DEFAULT '', " +
            "User CHAR(16) BINARY NOT NULL DEFAULT '', Table_name CHAR(64) BINARY NOT NULL DEFAULT '', " +
            "Grantor CHAR(77) NOT NULL DEFAULT '', Timestamp TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, " +
            "Table_priv SET('Select','Insert','Update','Delete','Create','Drop','Grant','References','Index',"
            "'Alter') NOT NULL DEFAULT '', " +
            "Column_priv SET('Select','Insert','Update','References') NOT NULL DEFAULT '', "
            "PRIMARY KEY (Host, Db, User, Table_name))",
        "CREATE TABLE " + t + "columns_priv (" + key + "Db CHAR(64) BINARY NOT NULL DEFAULT '', " +
            "User CHAR(16) BINARY NOT NULL DEFAULT '', Table_name CHAR(64) BINARY NOT NULL DEFAULT '', " +
            "Column_name CHAR(64) BINARY NOT NULL DEFAULT '', " +
            "Timestamp TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, " +
            "Column_priv SET('Select','Insert','Update','References') NOT NULL DEFAULT '', "
            "PRIMARY KEY (Host, Db, User, Table_name, Column_name))",
        "INSERT INTO " + t + "user SET Host = '%', User = 'qzu_other', Password = 'x', Select_priv = 'Y'" +
            (versionClass >= 4 ? ", ssl_cipher = '', x509_issuer = '', x509_subject = ''" : ""),
    };
}

} // namespace

class UsersGrantTablesTest : public UsersTest
{
protected:
    // Closes any open connection first, rebuilds the grant tables for this version class, installs
    // the fake version and the grant database before Connect, then clears prompts and monitor so
    // the connection's own statements are not counted.
    void ConnectAs(const char *version, int versionClass, bool newer)
    {
        if (main->MainServer().Connected())
            main->MainServer().Close();
        execOrFail(other, {"DROP DATABASE IF EXISTS " + kGrantDb, "CREATE DATABASE " + kGrantDb});
        execOrFail(other, grantTables(versionClass, newer));
        extraDatabases << kGrantDb;
        fake.serverVersion = QByteArray(version);
        main->MainServer().SetClientApi(&fake);
        Commands().SetGrantDatabase(kGrantDb);
        Connect();
        shell.prompts.clear();
        Form().M_Monitor->clear();
    }
    // The fake is removed before the base teardown, and only if main still exists.
    void TearDown() override
    {
        if (main)
            main->MainServer().SetClientApi(nullptr);
        UsersTest::TearDown();
    }
    QStringList Row(const QString &table, const QString &where)
    {
        return allRows(other, "SELECT * FROM " + kGrantDb + "." + table + " WHERE " + where);
    }

    ForwardingClientApi fake;
};

TEST_F(UsersGrantTablesTest, RowsOfTheGrantTablesAreWrittenAsTheServerStoresThem)
{
    struct Case
    {
        const char *version;
        int versionClass;
        bool newer;
    };
    // One case for each layout: class 3, class 4 without the newer privileges, and class 4 with
    // them.
    const Case cases[] = {{"3.23.58", 3, false}, {"4.1.22", 4, false}, {"5.5.62", 4, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        ConnectAs(c.version, c.versionClass, c.newer);
        const QString user = "qzu o'k";
        // The same name as user, escaped for an SQL literal.
        const QString where = "User = 'qzu o\\'k'";
        InWindow([&](TFBenutzer &w) {
            EXPECT_EQ(w.VersionClass(), c.versionClass);
            EXPECT_EQ(w.WritePath(), UserGrants::Path::GrantTables);
            EXPECT_TRUE(Child<QTabWidget>(w, "PageControl1")->isTabEnabled(TFBenutzer::Hosts));
            // The TLS and limit widgets work only at class 4, and the newer-privilege check boxes
            // exist only when the tables have those columns.
            for (const char *name : {"CB1", "CB7", "CB8", "CB12", "DB1", "DB4"})
                EXPECT_EQ(Child<QWidget>(w, name)->isEnabled(), c.versionClass == 4) << name;
            EXPECT_EQ(w.findChild<QWidget *>("CB_Create_view_priv") != nullptr, c.newer);

            ::Click(w, "SpeedButton1");
            Type(w, "DB_User_host", "localhost");
            Type(w, "DB_User_user", user);
            Check(w, "DBCheckBox1");
            // CB1 (Show_db) and the DB2 limit exist only at class 4.
            if (c.versionClass == 4) {
                Check(w, "CB1");
                Type(w, "DB2", "5");
            }
            // The row is written with the password's hash, confirmed first.
            AnswerPassword("pw'x", "pw'x");
            ::Click(w, "Post1");

            Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(TFBenutzer::Tables);
            ::Click(w, "SpeedButton9");
            Type(w, "DB_Table_Host", "localhost");
            Type(w, "DB_Table_DB", kDbA);
            Type(w, "DB_Table_User", user);
            Type(w, "DBEdit1", "t1");
            Check(w, "GB_Table_priv_Select");
            Check(w, "GB_Table_priv_Grant");
            Check(w, "GB_Table_Column_priv_Update");
            ::Click(w, "Post4");
        });
        EXPECT_EQ(shell.prompts.messages(), QStringList());
        const QString hash = queryValue(other, "SELECT PASSWORD('pw\\'x')");
        // SELECT, and SHOW DB where the server has it.
        const QString privileges = "Y" + QString("|N").repeated(13) +
                                   (c.versionClass == 4 ? "|Y" + QString("|N").repeated(6) : QString());
        // The eight newer privileges stay N.
        const QString newer = c.newer ? QString("|N").repeated(8) : QString();
        // The limit of 5 lands in max_questions, with max_updates and max_connections left at 0.
        const QString class4 = c.versionClass == 4 ? "|| | | |5|0|0" : "";
        EXPECT_EQ(allRows(other, "SELECT * FROM " + kGrantDb + ".user WHERE " + where),
                  QStringList{"localhost|qzu o'k|" + hash + "|" + privileges + newer + class4})
            << "ssl_type is empty, ssl_cipher, x509_issuer and x509_subject one blank";
        // The table grant becomes the SET value Select,Grant, and the column check box becomes
        // Update in Column_priv.
        EXPECT_EQ(allRows(other, "SELECT Host, Db, User, Table_name, Table_priv, Column_priv FROM " +
                                     kGrantDb + ".tables_priv"),
                  QStringList{"localhost|qzmw_a|qzu o'k|t1|Select,Grant|Update"});
        const QStringList sent = Sent();
        // The hash is computed by the server with the password masked in what was sent, and the
        // new rows are written without any UPDATE statement.
        EXPECT_TRUE(sent.contains("SELECT PASSWORD('***') AS h")) << sent.join('\n').toStdString();
        for (const QString &statement : sent)
            EXPECT_FALSE(statement.startsWith("UPDATE ")) << statement.toStdString();
        for (const QString &line : MonitorLines())
            EXPECT_FALSE(line.contains("pw")) << line.toStdString();

        // Renaming writes the row back; every other value comes back as it was.
        const QStringList before = allRows(other, "SELECT * FROM " + kGrantDb + ".user WHERE " + where);
        // Every other row, qzu_other included, must be the same after the rename.
        const QStringList others =
            allRows(other, "SELECT * FROM " + kGrantDb + ".user WHERE User <> 'qzu o\\'k'");
        InWindow([&](TFBenutzer &w) {
            ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"localhost", user}));
            Type(w, "DB_User_user", "qzu_renamed");
            ::Click(w, "Post1");
        });
        // Writing the whole row back sends the stored hash too, masked.
        for (const QString &line : MonitorLines())
            EXPECT_FALSE(line.contains(hash)) << line.toStdString();
        QStringList after = allRows(other, "SELECT * FROM " + kGrantDb + ".user WHERE User = 'qzu_renamed'");
        ASSERT_EQ(after.size(), 1);
        // After the old name is put back, the renamed row equals the earlier one in every column,
        // hash and privileges included.
        EXPECT_EQ(after[0].replace("qzu_renamed", user), before.value(0));
        EXPECT_EQ(allRows(other, "SELECT * FROM " + kGrantDb + ".user WHERE User <> 'qzu_renamed'"), others);

        // An unchanged row sends nothing when the window closes.
        Form().M_Monitor->clear();
        InWindow(
            [&](TFBenutzer &w) {
                // Selecting every row of all five pages and then closing must send only reads,
                // since no row was changed.
                for (int tab = 0; tab < 5; ++tab)
                    for (int row = 0; row < w.TabOf(TFBenutzer::Tab(tab)).grid->rowCount(); ++row)
                        w.SelectRow(TFBenutzer::Tab(tab), row);
                ::Click(w, "BitBtn1");
            },
            0);
        for (const QString &s : Sent())
            EXPECT_TRUE(s.startsWith("select ") || s.startsWith("SELECT ") || s.startsWith("SHOW "))
                << s.toStdString();

        InWindow([&](TFBenutzer &w) {
            ASSERT_TRUE(SelectRow(w, TFBenutzer::Users, {"localhost", "qzu_renamed"}));
            shell.prompts.answerModal([](QObject *) { return 1; });
            ::Click(w, "SpeedButton2");
        });
        // The delete names the row by its key columns Host and User.
        EXPECT_TRUE(
            Sent().contains("delete from qzusers_old.user where (Host='localhost') AND (User='qzu_renamed')"))
            << Sent().join('\n').toStdString();
        // Only the qzu_other row is left, so the row written in this pass is gone.
        EXPECT_EQ(allRows(other, "SELECT COUNT(*) FROM " + kGrantDb + ".user"), QStringList{"1"});
        main->MainServer().Close();
    }
}
