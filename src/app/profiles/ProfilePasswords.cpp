#include "app/profiles/ProfilePasswords.h"

#include "app/profiles/ProfileTable.h"

namespace {

QString escaped(QString part)
{
    part.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    part.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return part;
}

} // namespace

ProfileKey ProfileKey::Of(const ProfileRecord &profile)
{
    return {profile.name, profile.server, profile.port, profile.user};
}

QString ProfileKey::Text() const
{
    return escaped(name) + QLatin1Char('|') + escaped(server) + QLatin1Char('|') + QString::number(port) +
           QLatin1Char('|') + escaped(user);
}

ProfilePasswords::ProfilePasswords()
{
    if (qEnvironmentVariableIsSet(SandboxPasswordVariable)) {
        m_sandboxPassword = qEnvironmentVariable(SandboxPasswordVariable);
        qunsetenv(SandboxPasswordVariable);
    }
}

std::optional<QString> ProfilePasswords::Lookup(const ProfileRecord &profile, bool nameIsUnique)
{
    const QString key = ProfileKey::Of(profile).Text();
    QString password;
    if (m_session.Read(key, password) == Keyring::Result::Ok)
        return password;
    // A profile without a name has no entry of its own in the keyring.
    Keyring::Result stored =
        profile.name.isEmpty() ? Keyring::Result::NotFound : keyring().Read(key, password);
    if (stored == Keyring::Result::Ok)
        return password;
    if (stored == Keyring::Result::NotFound && nameIsUnique && !profile.name.isEmpty() &&
        keyring().Read(profile.name, password) == Keyring::Result::Ok) {
        if (keyring().Write(key, password) == Keyring::Result::Ok)
            keyring().Remove(profile.name);
        return password;
    }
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

ProfilePasswords::Place ProfilePasswords::PlaceOf(const ProfileRecord &profile)
{
    const QString key = ProfileKey::Of(profile).Text();
    if (m_session.Contains(key))
        return Place::ThisRun;
    QString password;
    const Keyring::Result stored =
        profile.name.isEmpty() ? Keyring::Result::Unavailable : keyring().Read(key, password);
    if (stored == Keyring::Result::Ok)
        return Place::Keyring;
    if (!profile.clearPassword.isEmpty())
        return Place::ClearInFile;
    return stored == Keyring::Result::NotFound ? Place::None : Place::NoKeyring;
}

bool ProfilePasswords::Save(const ProfileKey &key, const QString &password)
{
    if (!key.name.isEmpty() && keyring().Write(key.Text(), password) == Keyring::Result::Ok) {
        m_session.Remove(key.Text());
        return true;
    }
    m_session.Write(key.Text(), password);
    return false;
}

void ProfilePasswords::KeepForThisRun(const ProfileKey &key, const QString &password)
{
    m_session.Write(key.Text(), password);
}

void ProfilePasswords::Move(const ProfileKey &from, const ProfileKey &to)
{
    if (from == to)
        return;
    QString password;
    if (m_session.Read(from.Text(), password) == Keyring::Result::Ok) {
        m_session.Write(to.Text(), password);
        m_session.Remove(from.Text());
    }
    if (from.name.isEmpty() || to.name.isEmpty())
        return;
    if (keyring().Read(from.Text(), password) == Keyring::Result::Ok &&
        keyring().Write(to.Text(), password) == Keyring::Result::Ok)
        keyring().Remove(from.Text());
}

void ProfilePasswords::Forget(const ProfileKey &key)
{
    m_session.Remove(key.Text());
    if (!key.name.isEmpty())
        keyring().Remove(key.Text());
}

bool ProfilePasswords::Migrate(const ProfileKey &key, const QString &password)
{
    if (key.name.isEmpty())
        return false;
    QString held;
    const Keyring::Result existing = keyring().Read(key.Text(), held);
    if (existing == Keyring::Result::Ok)
        return held == password;
    return existing == Keyring::Result::NotFound &&
           keyring().Write(key.Text(), password) == Keyring::Result::Ok;
}
