#pragma once

#include <QHash>
#include <QString>
#include <memory>

// Where saved passwords live: a secret store keyed by a name (the profile
// name). Calls block until the store answers or gives up, but never longer
// than the implementation's timeout, and never let user input through while
// they wait. GUI thread only.
class Keyring
{
public:
    enum class Result {
        Ok,         // done; for Read the password is filled in
        NotFound,   // no entry under that key (Remove: nothing to remove)
        Unavailable // no store, locked and not opened, or no answer in time
    };

    virtual ~Keyring() = default;

    virtual Result Read(const QString &key, QString &password) = 0;
    virtual Result Write(const QString &key, const QString &password) = 0;
    virtual Result Remove(const QString &key) = 0;
};

// The desktop keyring (Secret Service and the like) through QtKeychain, under
// the service name "Quarzel". Never falls back to a file. Once the store has
// shown that it is missing or does not answer, later calls report Unavailable
// at once, so a machine without a keyring is asked only once per run.
class DesktopKeyring : public Keyring
{
public:
    explicit DesktopKeyring(int timeoutMs = 30000) : m_timeoutMs(timeoutMs) {}

    Result Read(const QString &key, QString &password) override;
    Result Write(const QString &key, const QString &password) override;
    Result Remove(const QString &key) override;
    // How often the desktop's store was asked (once it is known to be
    // missing, it is not asked again).
    int StoreRequests() const { return m_storeRequests; }

private:
    bool m_gone = false;
    int m_timeoutMs;
    int m_storeRequests = 0;
};

// A keyring in memory: the session store for passwords that could not be
// saved, and the stand-in for the desktop keyring in tests (which can also
// play a machine without a keyring).
class MemoryKeyring : public Keyring
{
public:
    Result Read(const QString &key, QString &password) override;
    Result Write(const QString &key, const QString &password) override;
    Result Remove(const QString &key) override;

    void SetAvailable(bool available) { m_available = available; }
    bool Contains(const QString &key) const { return m_entries.contains(key); }
    const QHash<QString, QString> &Entries() const { return m_entries; }
    int Calls() const { return m_calls; }

private:
    QHash<QString, QString> m_entries;
    bool m_available = true;
    int m_calls = 0;
};

// The installed keyring. Without one installed, a DesktopKeyring made on
// first use. Tests install a MemoryKeyring.
Keyring &keyring();
// Installs k (not owned; nullptr restores the default). Returns the previous one.
Keyring *installKeyring(Keyring *k);
