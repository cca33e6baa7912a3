#pragma once

// A shell with the shipped language file and an in-memory keyring, for the
// profile, connection and options tests.
#include "mainwindow/ShellFixture.h"

#include "app/profiles/Keyring.h"
#include "app/profiles/ProfileCommands.h"
#include "app/profiles/ProfilePasswords.h"
#include "app/profiles/ProfileTable.h"
#include "support/TestServer.h"
#include "texttable/TAsciiDataset.h"

#include <QFile>

// The schema line of the profile table, and the six items of the earlier layout.
inline const QByteArray kProfileSchema =
    "prof_name:TYPE=STR:SIZE=100,prof_server:TYPE=STR:SIZE=100,prof_user:TYPE=STR:SIZE=100,"
    "prof_pw:TYPE=STR:SIZE=100,prof_port:TYPE=INT:DEFAULT=3306,prof_db:TYPE=STR:SIZE=150,"
    "prof_kompress:TYPE=STR:SIZE=1:DEFAULT=J,prof_loginpw:TYPE=STR:SIZE=1:DEFAULT=N";
inline const QByteArray kOldProfileSchema = kProfileSchema.left(169);

class ProfileShell : public ShellTest
{
public:
    ProfileShell()
    {
        // The shipped texts, so messages can be compared with GetText.
        const QString shipped =
            QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) + QStringLiteral("/share/lan.ini");
        const QString here = Context().paths.ProgramFile(QStringLiteral("lan.ini"));
        QFile::remove(here);
        EXPECT_TRUE(QFile::copy(shipped, here)) << shipped.toStdString();
        m_previousKeyring = installKeyring(&keyring);
    }
    ~ProfileShell() { installKeyring(m_previousKeyring); }

    QString ProfilePath() { return Context().paths.DataFile(QStringLiteral("profile.dat")); }
    void WriteProfiles(const QByteArray &content)
    {
        QFile f(ProfilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray ProfileFile()
    {
        QFile f(ProfilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A record line for the test server: name, user, password column, port, database, compress, ask.
    static QByteArray ServerLine(const QByteArray &name, const QByteArray &db = {},
                                 const QByteArray &compress = "J", const QByteArray &ask = "N", int port = 0,
                                 const QByteArray &user = {})
    {
        const TestServerInfo &s = testServer();
        return name + ',' + s.host.toUtf8() + ',' + (user.isEmpty() ? s.user.toUtf8() : user) + ",," +
               QByteArray::number(port ? port : s.port) + ',' + db + ',' + compress + ',' + ask + "\r\n";
    }

    // The keyring entry of a profile for the test server (or the given account).
    static QString KeyOf(const QString &name, const QString &user = {}, int port = 0,
                         const QString &host = {})
    {
        const TestServerInfo &s = testServer();
        return ProfileKey{name, host.isEmpty() ? s.host : host, quint16(port ? port : s.port),
                          user.isEmpty() ? s.user : user}
            .Text();
    }

    ProfileCommands &Profiles() { return *Shell().Main().Feature<ProfileCommands>(); }
    TMySQLServer &Server() { return Shell().Main().MainServer(); }
    QString Text(int id) { return Context().GetText(id); }

    MemoryKeyring keyring;

private:
    Keyring *m_previousKeyring = nullptr;
};
