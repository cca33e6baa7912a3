#pragma once

#include "access/ConnectSettings.h"

#include <QString>

struct ProfileKey;

// The way to a profile's server beyond host and port: TLS with its files and
// an SSH tunnel. The SSH password or key passphrase is not here: it lives
// with the passwords (ProfilePasswords::LookupSsh).
struct ProfileConnection
{
    TlsMode tlsMode = TlsMode::Off;
    QString tlsCa, tlsCert, tlsKey;
    QString sshHost; // empty: no tunnel
    quint16 sshPort = 22;
    QString sshUser, sshKeyFile;

    bool operator==(const ProfileConnection &) const = default;
    TlsSettings Tls() const;
};

// The profiles' connection settings, kept in an INI file of their own beside
// the profile table (profile.dat keeps its columns, so every release reads
// it), one section per profile key. A profile without a section connects
// plainly, as before. Every write goes to the file at once.
class ProfileConnectionFile
{
public:
    static constexpr char FileName[] = "profile-conn.ini";

    explicit ProfileConnectionFile(QString path) : m_path(std::move(path)) {}
    const QString &Path() const { return m_path; }

    ProfileConnection Read(const ProfileKey &key) const;
    // A plain connection removes the section's values. False (with the
    // reason in LastError) when the file could not be written.
    bool Write(const ProfileKey &key, const ProfileConnection &connection);
    bool Move(const ProfileKey &from, const ProfileKey &to);
    bool Remove(const ProfileKey &key) { return Write(key, ProfileConnection()); }
    const QString &LastError() const { return m_lastError; }

private:
    QString m_path;
    QString m_lastError;
};
