/*
 * Keeps each profile's database password and SSH secret under a text key built from name, server,
 * port and user. Each one goes into the desktop keyring or, where that fails, into a session-only
 * MemoryKeyring. Reads look at the session store first, so a password kept for this run shadows
 * the keyring's. A profile with an empty name never touches the keyring. Lookup can also fall back
 * to a legacy name-only entry, a clear prof_pw, or the sandbox password taken from the environment
 * at construction.
 */
#include "app/profiles/ProfilePasswords.h"

#include "app/profiles/ProfileTable.h"

namespace {

QString escaped(QString part)
{
    // Backslashes are doubled before bars are escaped, so the backslash added for a bar is not
    // doubled again: "a|b\" becomes "a\|b\\".
    part.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    part.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return part;
}

// The SSH secret's entry: a fifth part no profile key text can end in.
QString sshText(const ProfileKey &key)
{
    return key.Text() + QLatin1String("|ssh");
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
    // The legacy entry is tried only when the keyring answered NotFound, not when it failed. The
    // legacy entry is removed only after the copy under the new key was written, and its password
    // is returned either way.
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
    // A profile without a name also lands here, because its stored result is set to NotFound: it
    // gets no password, but this is no keyring failure either.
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
    // After a keyring write the session copy is dropped, because Lookup reads the session first
    // and would keep returning the old password.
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
    // Session entries always move, but keyring entries move only when both keys have a name, since
    // nameless keys are never stored in the keyring.
    const bool keyringToo = !from.name.isEmpty() && !to.name.isEmpty();
    moveEntry(from.Text(), to.Text(), keyringToo);
    moveEntry(sshText(from), sshText(to), keyringToo);
}

void ProfilePasswords::moveEntry(const QString &from, const QString &to, bool toKeyring)
{
    QString password;
    if (m_session.Read(from, password) == Keyring::Result::Ok) {
        m_session.Write(to, password);
        m_session.Remove(from);
    }
    if (!toKeyring)
        return;
    // The old keyring entry is removed only when the new one was written, so a failed write never
    // loses the password.
    if (keyring().Read(from, password) == Keyring::Result::Ok &&
        keyring().Write(to, password) == Keyring::Result::Ok)
        keyring().Remove(from);
}

void ProfilePasswords::Forget(const ProfileKey &key)
{
    m_session.Remove(key.Text());
    if (!key.name.isEmpty())
        keyring().Remove(key.Text());
    ForgetSsh(key);
}

std::optional<QString> ProfilePasswords::LookupSsh(const ProfileKey &key)
{
    QString secret;
    if (m_session.Read(sshText(key), secret) == Keyring::Result::Ok)
        return secret;
    // Unlike Lookup, a nameless key without a session entry gives no value rather than an empty
    // one.
    if (key.name.isEmpty())
        return std::nullopt;
    switch (keyring().Read(sshText(key), secret)) {
    case Keyring::Result::Ok:
        return secret;
    case Keyring::Result::NotFound:
        return QString();
    default:
        return std::nullopt;
    }
}

bool ProfilePasswords::SaveSsh(const ProfileKey &key, const QString &secret)
{
    if (!key.name.isEmpty() && keyring().Write(sshText(key), secret) == Keyring::Result::Ok) {
        m_session.Remove(sshText(key));
        return true;
    }
    m_session.Write(sshText(key), secret);
    return false;
}

void ProfilePasswords::ForgetSsh(const ProfileKey &key)
{
    m_session.Remove(sshText(key));
    if (!key.name.isEmpty())
        keyring().Remove(sshText(key));
}

bool ProfilePasswords::Migrate(const ProfileKey &key, const QString &password)
{
    if (key.name.isEmpty())
        return false;
    QString held;
    const Keyring::Result existing = keyring().Read(key.Text(), held);
    // An existing entry is never overwritten; the result is true only when the entry already holds
    // this very password.
    if (existing == Keyring::Result::Ok)
        return held == password;
    return existing == Keyring::Result::NotFound &&
           keyring().Write(key.Text(), password) == Keyring::Result::Ok;
}
