#pragma once

#include "app/profiles/Keyring.h"

#include <QString>
#include <optional>

struct ProfileRecord;

// Whose password an entry holds: the profile name together with the account
// (server, port, user), so two profiles of the same name never share one.
struct ProfileKey
{
    QString name;
    QString server;
    quint16 port = 0;
    QString user;

    static ProfileKey Of(const ProfileRecord &profile);
    // The keyring entry's name: the four parts joined by "|", each with "\"
    // and "|" escaped by "\", so different keys never give the same text.
    QString Text() const;
    bool operator==(const ProfileKey &other) const = default;
};

// The saved passwords of the profiles: in the keyring, or, where no keyring
// takes them, in memory for this run only. The profile table itself keeps no
// password, except a clear prof_pw of an old file where no keyring took it.
class ProfilePasswords
{
public:
    // The profile named so, on this machine, gets its password from this
    // environment variable when nothing else knows it (the sandbox the run
    // script starts).
    static constexpr char SandboxProfile[] = "Sandbox";
    static constexpr char SandboxPasswordVariable[] = "QUARZEL_SANDBOX_PASSWORD";

    // Where the password a connection would use is kept.
    enum class Place {
        Keyring,     // in the desktop keyring
        ThisRun,     // in memory, for this run only (no keyring took it)
        ClearInFile, // prof_pw of an old file, in clear text (no keyring took it)
        None,        // nothing saved, and a keyring is there to save one
        NoKeyring    // nothing saved, and none could be saved beyond this run
    };

    // Takes the sandbox password out of the environment, so that programs
    // started from here (a web browser, say) do not inherit it.
    ProfilePasswords();

    // The password a connection with the profile uses, in this order: one
    // kept for this run, the keyring's, a clear prof_pw of an old file, the
    // sandbox's. Empty when the keyring has none. No value when no keyring
    // could be asked: the user must be asked. An entry of an earlier release
    // (under the name alone) is used, and moved to the profile's key, only
    // when nameIsUnique says no other profile has that name.
    std::optional<QString> Lookup(const ProfileRecord &profile, bool nameIsUnique = false);
    Place PlaceOf(const ProfileRecord &profile);

    // Saves a typed password; returns false when it went to memory only.
    bool Save(const ProfileKey &key, const QString &password);
    // Keeps a password for this run only.
    void KeepForThisRun(const ProfileKey &key, const QString &password);
    // Moves a saved password (and the SSH secret) to the profile's new key
    // (renamed, or another account).
    void Move(const ProfileKey &from, const ProfileKey &to);
    // Forgets the saved password of a profile (and its SSH secret).
    void Forget(const ProfileKey &key);

    // The SSH password or key passphrase of a profile's tunnel, kept like
    // the database password under the profile's key with "|ssh" appended.
    // Lookup: one kept for this run or the keyring's; empty when none is
    // saved; no value when no keyring could be asked.
    std::optional<QString> LookupSsh(const ProfileKey &key);
    bool SaveSsh(const ProfileKey &key, const QString &secret);
    void ForgetSsh(const ProfileKey &key);
    // Moves a clear prof_pw into the keyring; true when the keyring holds it
    // now (the caller then blanks the column). False without a keyring, and
    // when the entry already holds a different password (of an identical
    // profile): the clear one is then never lost. Memory does not count here.
    bool Migrate(const ProfileKey &key, const QString &password);

private:
    void moveEntry(const QString &from, const QString &to, bool toKeyring);
    MemoryKeyring m_session;
    std::optional<QString> m_sandboxPassword;
};
