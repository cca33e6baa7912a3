// The keyring seam: the desktop keyring without a running secret store, and
// the in-memory keyring the other tests use.
#include "app/profiles/Keyring.h"

#include <gtest/gtest.h>

namespace {

// Points D-Bus at nothing for the scope, so no secret store can answer.
class NoSessionBus
{
public:
    NoSessionBus()
        : m_old(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
          m_had(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quarzel-test-bus");
    }
    ~NoSessionBus()
    {
        if (m_had)
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_old);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(Keyring, WithoutASecretStoreEveryCallIsUnavailableAndNothingHangs)
{
    NoSessionBus noBus;
    // A hang would end in the keyring's own timeout, far below the test's.
    DesktopKeyring keyring(5000);
    QString password = QStringLiteral("untouched");
    EXPECT_EQ(keyring.Read(QStringLiteral("profile"), password), Keyring::Result::Unavailable);
    EXPECT_EQ(password, QStringLiteral("untouched"));
    EXPECT_EQ(keyring.StoreRequests(), 1);

    // Once known to be missing, the store is not asked again.
    EXPECT_EQ(keyring.Write(QStringLiteral("profile"), QStringLiteral("pw")), Keyring::Result::Unavailable);
    EXPECT_EQ(keyring.Remove(QStringLiteral("profile")), Keyring::Result::Unavailable);
    EXPECT_EQ(keyring.StoreRequests(), 1);
}

TEST(Keyring, MemoryKeyringStoresByKeyAndCanPlayAMissingStore)
{
    MemoryKeyring k;
    QString pw;
    EXPECT_EQ(k.Read(QStringLiteral("a"), pw), Keyring::Result::NotFound);
    EXPECT_EQ(k.Write(QStringLiteral("a"), QStringLiteral("1")), Keyring::Result::Ok);
    EXPECT_EQ(k.Read(QStringLiteral("a"), pw), Keyring::Result::Ok);
    EXPECT_EQ(pw, QStringLiteral("1"));
    EXPECT_EQ(k.Read(QStringLiteral("A"), pw), Keyring::Result::NotFound); // keys keep their case
    k.SetAvailable(false);
    EXPECT_EQ(k.Read(QStringLiteral("a"), pw), Keyring::Result::Unavailable);
    EXPECT_EQ(k.Remove(QStringLiteral("a")), Keyring::Result::Unavailable);
    k.SetAvailable(true);
    EXPECT_EQ(k.Remove(QStringLiteral("a")), Keyring::Result::Ok);
    EXPECT_EQ(k.Remove(QStringLiteral("a")), Keyring::Result::NotFound);
}

TEST(Keyring, TheInstalledKeyringReplacesTheDesktopOne)
{
    MemoryKeyring fake;
    Keyring *previous = installKeyring(&fake);
    EXPECT_EQ(&keyring(), &fake);
    installKeyring(previous);
    EXPECT_NE(&keyring(), &fake);
}
