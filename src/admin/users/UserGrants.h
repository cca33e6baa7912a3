#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// What the users window needs to know about the server's accounts, and the
// account statements that carry a change of one grant row to servers whose
// grant tables may not be written directly. No widgets, no connection: the
// caller escapes literals and quotes names on the connection it sends on.
namespace UserGrants {

// The server as the client library reports it.
struct ServerKind
{
    QString version; // MariaDB names itself here
    quint32 intVer = 0;

    bool IsMariaDB() const { return version.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive); }
};

// 4 from major version 4 on (MariaDB 10 and 11 included), else 3.
int VersionClass(const ServerKind &server);

// How a change reaches the server: rows of the grant tables written through
// the record sets (MySQL before 5.7.6, MariaDB before 10.4, where they are
// plain tables), or account statements (CREATE USER, GRANT, ALTER USER, ...)
// where the grant tables are views or lack the old columns.
enum class Path { GrantTables, AccountStatements };
Path PathFor(const ServerKind &server);

// The grant level of a tab.
enum class Level { Global, Database, Host, Table, Column };

// A grant row as the window holds it: column name -> text ("Y"/"N" for the
// *_priv columns, member lists joined by "," for Table_priv/Column_priv).
using Row = QHash<QString, QString>;

// The privilege a *_priv column stands for in GRANT ("SHOW DATABASES" for
// Show_db_priv), or an empty text for one without a GRANT name. Grant_priv
// is the GRANT OPTION, which the statements handle apart.
QString PrivilegeOfColumn(const QString &column);
// The privilege a member of the Table_priv/Column_priv sets stands for
// ("DELETE HISTORY" for "Delete versioning rows"); "Grant" is GRANT OPTION.
QString PrivilegeOfMember(const QString &member);
// The members of a SET text (empty text: none).
QStringList Members(const QString &setText);

// The roles granted to an account, held in a row of the Global level under
// this name (no grant table has it), one role per line.
inline const QString kRolesColumn = QStringLiteral("#roles");
inline QStringList Roles(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds the account statements. Values go through escape (the client
// library's escaping on the sending connection) between single quotes, names
// of databases, tables and columns through quoteName.
class AccountStatements
{
public:
    using Escape = std::function<QString(const QString &)>;
    using QuoteName = std::function<QString(const QString &)>;

    AccountStatements(Escape escape, QuoteName quoteName);

    // 'user'@'host'
    QString Account(const QString &user, const QString &host) const;
    QString Literal(const QString &value) const;
    // ALTER USER ... IDENTIFIED BY '...'
    QString SetPassword(const QString &user, const QString &host, const QString &password) const;

    // The statements that turn before into after on the server (roles are
    // granted and revoked by name where the row holds kRolesColumn). before is
    // null for a new row, after null for a deleted one. privilegeColumns are
    // the *_priv columns the tab edits (Global, Database); the Table and
    // Column levels edit Table_priv and Column_priv. A limit that is not a
    // whole number fails with std::invalid_argument naming the column.
    // A new account (Global level, before null) is created in one statement
    // with newPassword (none when empty), its TLS requirement and its limits
    // (CreateAccount), so it never exists without them.
    QStringList Changes(Level level, const Row *before, const Row *after, const QStringList &privilegeColumns,
                        const QString &newPassword = QString()) const;
    // CREATE USER 'user'@'host' [IDENTIFIED BY '...'] [REQUIRE ...] [WITH limits]
    QString CreateAccount(const Row &after, const QString &password) const;

private:
    QString target(Level level, const Row &row) const;
    QStringList privileges(Level level, const Row &row, const QStringList &columns, bool &grantOption) const;
    QStringList grantStatements(Level level, const Row &row, const QStringList &added,
                                bool grantOption) const;
    QStringList revokeStatements(Level level, const Row &row, const QStringList &removed,
                                 bool grantOption) const;
    QString privilegeList(Level level, const Row &row, const QStringList &privileges) const;
    QStringList accountOptions(const Row *before, const Row &after) const;
    // What REQUIRE takes when the TLS columns changed; empty when they did not.
    QString requireClause(const Row *before, const Row &after) const;
    // "MAX_... n" for each limit that changed.
    QStringList limitItems(const Row *before, const Row &after) const;
    QStringList roleStatements(const Row *before, const Row &after) const;

    Escape m_escape;
    QuoteName m_quoteName;
};

} // namespace UserGrants
