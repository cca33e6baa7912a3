#include "app/profiles/ProfilePasswords.h"

#include "app/profiles/ProfileTable.h"

ProfilePasswords::ProfilePasswords()
{
    if (qEnvironmentVariableIsSet(SandboxPasswordVariable)) {
        m_sandboxPassword = qEnvironmentVariable(SandboxPasswordVariable);
        qunsetenv(SandboxPasswordVariable);
    }
}

std::optional<QString> ProfilePasswords::Lookup(const ProfileRecord &profile)
{
    QString password;
    if (m_session.Read(profile.name, password) == Keyring::Result::Ok)
        return password;
    // A profile without a name has no entry of its own in the keyring.
    const Keyring::Result stored =
        profile.name.isEmpty() ? Keyring::Result::NotFound : keyring().Read(profile.name, password);
    if (stored == Keyring::Result::Ok)
        return password;
    if (!profile.clearPassword.isEmpty())
        return profile.clearPassword;
    // Only towards this machine: a "Sandbox" profile pointed elsewhere never
    // sends the sandbox's password there.
    const bool loopback = profile.server == QLatin1String("127.0.0.1") ||
                          profile.server == QLatin1String("localhost") ||
                          profile.server == QLatin1String("::1");
    if (profile.name == QLatin1String(SandboxProfile) && loopback && m_sandboxPassword)
        return *m_sandboxPassword;
    if (stored == Keyring::Result::NotFound)
        return QString();
    return std::nullopt;
}

bool ProfilePasswords::Save(const QString &name, const QString &password)
{
    if (!name.isEmpty() && keyring().Write(name, password) == Keyring::Result::Ok) {
        m_session.Remove(name);
        return true;
    }
    m_session.Write(name, password);
    return false;
}

void ProfilePasswords::Rename(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    QString password;
    if (m_session.Read(oldName, password) == Keyring::Result::Ok) {
        m_session.Write(newName, password);
        m_session.Remove(oldName);
    }
    if (oldName.isEmpty() || newName.isEmpty())
        return;
    if (keyring().Read(oldName, password) == Keyring::Result::Ok &&
        keyring().Write(newName, password) == Keyring::Result::Ok)
        keyring().Remove(oldName);
}

void ProfilePasswords::Forget(const QString &name)
{
    m_session.Remove(name);
    if (!name.isEmpty())
        keyring().Remove(name);
}

bool ProfilePasswords::Migrate(const QString &name, const QString &password)
{
    return !name.isEmpty() && keyring().Write(name, password) == Keyring::Result::Ok;
}
