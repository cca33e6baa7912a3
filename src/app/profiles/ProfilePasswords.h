#pragma once

#include "app/profiles/Keyring.h"

#include <QString>
#include <optional>

struct ProfileRecord;

// The saved passwords of the profiles, by profile name: in the keyring, or,
// where no keyring takes them, in memory for this run only. The profile
// table itself keeps no password.
class ProfilePasswords
{
public:
    // The profile named so, on this machine, gets its password from this
    // environment variable when nothing else knows it (the sandbox the run
    // script starts).
    static constexpr char SandboxProfile[] = "Sandbox";
    static constexpr char SandboxPasswordVariable[] = "QUARZEL_SANDBOX_PASSWORD";

    // Takes the sandbox password out of the environment, so that programs
    // started from here (a web browser, say) do not inherit it.
    ProfilePasswords();

    // The password a connection with the profile uses, in this order: one
    // typed in this run and not saved, the keyring's, a clear prof_pw of an
    // old file, the sandbox's. Empty when the keyring has none. No value when
    // no keyring could be asked: the user must be asked.
    std::optional<QString> Lookup(const ProfileRecord &profile);

    // Saves a typed password; returns false when it went to memory only.
    bool Save(const QString &name, const QString &password);
    // Moves a saved password to the profile's new name.
    void Rename(const QString &oldName, const QString &newName);
    // Forgets the saved password of a profile.
    void Forget(const QString &name);
    // Moves a clear prof_pw into the keyring; true when the keyring took it
    // (the caller then blanks the column). Memory does not count here.
    bool Migrate(const QString &name, const QString &password);

private:
    MemoryKeyring m_session;
    std::optional<QString> m_sandboxPassword;
};
