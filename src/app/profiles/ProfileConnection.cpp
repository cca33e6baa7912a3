/*
 * Reads and writes each profile's TLS and SSH tunnel settings in an INI file, one section per
 * profile key, with the section named from the key's text after percent-encoding. Write first
 * reads the section and stops when it already matches. Otherwise it writes each non-empty value
 * and deletes each empty one, so a connection holding only default values leaves no keys behind.
 * Remove is Write with a default connection, and Move is a Read, a Write under the new key and
 * then a Remove of the old key. The first failing INI step stops Write and leaves its message in
 * LastError.
 */
#include "app/profiles/ProfileConnection.h"

#include "app/profiles/ProfilePasswords.h"
#include "core/IniFile.h"

#include <QFile>
#include <QUrl>

namespace {

// A section name the INI format keeps intact whatever the profile's name.
QString sectionOf(const ProfileKey &key)
{
    // Every character except unreserved ones and space, "|", "@" and ":" is percent-encoded. For
    // example, the key text "a=b|db|3306|u" gives the section "profile a%3Db|db|3306|u".
    return QStringLiteral("profile ") +
           QString::fromLatin1(QUrl::toPercentEncoding(key.Text(), QByteArrayLiteral(" |@:")));
}

namespace Key {
const QString TlsMode = QStringLiteral("TlsMode");
const QString TlsCa = QStringLiteral("TlsCa");
const QString TlsCert = QStringLiteral("TlsCert");
const QString TlsKey = QStringLiteral("TlsKey");
const QString SshHost = QStringLiteral("SshHost");
const QString SshPort = QStringLiteral("SshPort");
const QString SshUser = QStringLiteral("SshUser");
const QString SshKeyFile = QStringLiteral("SshKeyFile");
} // namespace Key

} // namespace

TlsSettings ProfileConnection::Tls() const
{
    return {tlsMode, QFile::encodeName(tlsCa), QFile::encodeName(tlsCert), QFile::encodeName(tlsKey)};
}

ProfileConnection ProfileConnectionFile::Read(const ProfileKey &key) const
{
    const IniFile ini(m_path);
    const QString section = sectionOf(key);
    ProfileConnection c;
    const int mode = ini.ReadInteger(section, Key::TlsMode, 0);
    // A stored mode outside the enum's range reads as Required rather than as a weaker mode, and
    // an absent key reads as mode 0.
    c.tlsMode = mode >= 0 && mode <= int(TlsMode::VerifyIdentity) ? TlsMode(mode) : TlsMode::Required;
    c.tlsCa = ini.ReadString(section, Key::TlsCa, QString());
    c.tlsCert = ini.ReadString(section, Key::TlsCert, QString());
    c.tlsKey = ini.ReadString(section, Key::TlsKey, QString());
    c.sshHost = ini.ReadString(section, Key::SshHost, QString());
    c.sshPort = quint16(ini.ReadInteger(section, Key::SshPort, 22));
    c.sshUser = ini.ReadString(section, Key::SshUser, QString());
    c.sshKeyFile = ini.ReadString(section, Key::SshKeyFile, QString());
    return c;
}

bool ProfileConnectionFile::Write(const ProfileKey &key, const ProfileConnection &c)
{
    // An unchanged connection returns at once, without writing the file or setting its
    // permissions.
    if (Read(key) == c)
        return true;
    IniFile ini(m_path);
    const QString section = sectionOf(key);
    const std::pair<const QString &, QString> values[] = {
        {Key::TlsMode, c.tlsMode == TlsMode::Off ? QString() : QString::number(int(c.tlsMode))},
        {Key::TlsCa, c.tlsCa},
        {Key::TlsCert, c.tlsCert},
        {Key::TlsKey, c.tlsKey},
        {Key::SshHost, c.sshHost},
        {Key::SshPort, c.sshPort == 22 ? QString() : QString::number(c.sshPort)},
        {Key::SshUser, c.sshUser},
        {Key::SshKeyFile, c.sshKeyFile},
    };
    for (const auto &[name, value] : values) {
        // An empty value deletes the key, and only when the key exists, so a key that is already
        // missing is no failure.
        const bool ok = value.isEmpty() ? (!ini.ValueExists(section, name) || ini.DeleteKey(section, name))
                                        : ini.WriteString(section, name, value);
        if (!ok) {
            m_lastError = ini.LastError();
            return false;
        }
    }
    // Paths of key files are no secret, but no one else needs to read them.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool ProfileConnectionFile::Move(const ProfileKey &from, const ProfileKey &to)
{
    if (from == to)
        return true;
    const ProfileConnection c = Read(from);
    return Write(to, c) && Remove(from);
}
