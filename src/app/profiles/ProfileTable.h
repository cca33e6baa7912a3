#pragma once

#include <QString>

class TAsciiDataset;
class TDataSet;

// The server profile table "profile" (profile.dat): its columns, the upgrade
// of files of the earlier six-column layout, and a profile read into a plain
// value.
namespace ProfileTable {

inline const QString TableName = QStringLiteral("profile");
inline const QString FileName = QStringLiteral("profile.dat");

inline const QString Name = QStringLiteral("prof_name");
inline const QString Server = QStringLiteral("prof_server");
inline const QString User = QStringLiteral("prof_user");
inline const QString Password = QStringLiteral("prof_pw"); // kept empty: passwords live in the keyring
inline const QString Port = QStringLiteral("prof_port");
inline const QString Database = QStringLiteral("prof_db");
inline const QString Compress = QStringLiteral("prof_kompress");
inline const QString LoginPrompt = QStringLiteral("prof_loginpw");
inline const QString Yes = QStringLiteral("J");
inline const QString No = QStringLiteral("N");

// The schema line of the earlier six-column layout, character for character.
inline constexpr char OldSchemaLine[] =
    "prof_name:TYPE=STR:SIZE=100,prof_server:TYPE=STR:SIZE=100,prof_user:TYPE=STR:SIZE=100,"
    "prof_pw:TYPE=STR:SIZE=100,prof_port:TYPE=INT:DEFAULT=3306,prof_db:TYPE=STR:SIZE=150";
// The copy of the file as it was before an upgrade.
inline const QString BackupSuffix = QStringLiteral(".bak");

// What the earlier layout lacks: appended to its schema line and, as
// ",J,N", to every record line.
inline constexpr char UpgradeSchemaSuffix[] =
    ",prof_kompress:TYPE=STR:DEFAULT=J:SIZE=1,prof_loginpw:TYPE=STR:DEFAULT=N:SIZE=1";
inline constexpr char UpgradeRecordSuffix[] = ",J,N";

// Declares the eight columns (with their defaults) on a closed table, so a
// missing file is created with the table's schema line.
void DeclareFields(TAsciiDataset &table);

// Upgrades a file of the earlier layout in place: only when its first line is
// exactly OldSchemaLine (anything else is either the current layout or a
// file the open will refuse). The file as it was is copied to path + ".bak"
// first; the lines are written back with CR LF, atomically. Returns whether
// the file was rewritten; a file that cannot be read, copied or written
// raises EDatabaseError and is left as it was.
bool UpgradeFile(const QString &path);

// Posts the table when an edit or insert is pending.
void PostPending(TDataSet &table);

} // namespace ProfileTable

// One profile as the connection needs it, read from the current record.
struct ProfileRecord
{
    QString name;
    QString server;
    QString user;
    QString clearPassword; // prof_pw: empty unless an old file held one and no keyring took it
    quint16 port = 3306;
    QString database;
    bool compress = true;
    bool loginPrompt = false;
    // The port column's text when it is no port number (port is then 0), as
    // a hand-edited file may hold; empty for a valid port.
    QString badPort;

    bool PortValid() const { return badPort.isEmpty(); }
    // The profile of the current record; never raises for the port.
    static ProfileRecord FromCurrent(const TDataSet &table);
    // The profile of a row, without moving the cursor.
    static ProfileRecord AtRow(const TDataSet &table, qint64 row);
};
