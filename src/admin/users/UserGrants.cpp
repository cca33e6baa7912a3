/*
 * Turns edits of grant-table rows into account SQL for servers where grant tables are not written
 * directly. PathFor and VersionClass classify a server by its numeric version. AccountStatements
 * builds statement text with an injected escape function for literals and quote function for
 * names. Changes is the entry point: it compares a row before and after an edit at one grant level
 * and yields DROP, CREATE, RENAME, REVOKE, GRANT and ALTER USER statements in the order they must
 * run. The other members are helpers that Changes calls.
 */
#include "admin/users/UserGrants.h"

#include <QSet>
#include <stdexcept>

namespace UserGrants {

namespace {

const QString kUser = QStringLiteral("User");
const QString kHost = QStringLiteral("Host");
const QString kDb = QStringLiteral("Db");
const QString kTable = QStringLiteral("Table_name");
const QString kColumn = QStringLiteral("Column_name");
const QString kGrantPriv = QStringLiteral("Grant_priv");

// These columns identify a grant at each level; in Changes, a difference in any of them means the
// grant moved rather than changed.
QStringList keyColumns(Level level)
{
    switch (level) {
    case Level::Global:
        return {kUser, kHost};
    case Level::Database:
    case Level::Host:
        return {kUser, kHost, kDb};
    case Level::Table:
        return {kUser, kHost, kDb, kTable};
    case Level::Column:
        return {kUser, kHost, kDb, kTable, kColumn};
    }
    return {};
}

// Limits of the user row and their names in ALTER USER ... WITH.
struct Limit
{
    const char *column;
    const char *option;
};
// The order of this table is the order of the items after WITH.
const Limit kLimits[] = {
    {"max_questions", "MAX_QUERIES_PER_HOUR"},
    {"max_updates", "MAX_UPDATES_PER_HOUR"},
    {"max_connections", "MAX_CONNECTIONS_PER_HOUR"},
};

bool isWholeNumber(const QString &text)
{
    // Accepts 1 to 10 ASCII digits only, with no sign or spaces, so "" and "12345678901" are
    // rejected.
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Keeps the order and any duplicates of the first list.
QStringList without(const QStringList &list, const QStringList &remove)
{
    QStringList out;
    for (const QString &s : list)
        if (!remove.contains(s))
            out << s;
    return out;
}

} // namespace

int VersionClass(const ServerKind &server)
{
    // Example: 50706 / 10000 = 5, which gives 4; 32358 / 10000 = 3, which gives 3.
    return server.intVer / 10000 >= 4 ? 4 : 3;
}

Path PathFor(const ServerKind &server)
{
    // MariaDB 10.4 made mysql.user a view over mysql.global_priv; MySQL 5.7.6
    // dropped the Password column, and later versions PASSWORD() as well.
    const quint32 firstWithStatements = server.IsMariaDB() ? 100400 : 50706;
    // Example: MariaDB with intVer 100300 is below 100400 and gets GrantTables; MySQL 50706 is not
    // below 50706 and gets AccountStatements.
    return server.intVer >= firstWithStatements ? Path::AccountStatements : Path::GrantTables;
}

QString PrivilegeOfColumn(const QString &column)
{
    // Grant_priv yields no privilege name because Changes turns it into WITH GRANT OPTION.
    if (!column.endsWith(QLatin1String("_priv"), Qt::CaseInsensitive) ||
        column.compare(kGrantPriv, Qt::CaseInsensitive) == 0)
        return {};
    // Drops the five-character "_priv" suffix. Example: "Create_view_priv" gives "CREATE_VIEW" and
    // then "CREATE VIEW", while "Show_db_priv" gives "SHOW_DB", which the table maps to "SHOW
    // DATABASES".
    const QString base = column.left(column.size() - 5).toUpper();
    static const QHash<QString, QString> special = {
        {QStringLiteral("SHOW_DB"), QStringLiteral("SHOW DATABASES")},
        {QStringLiteral("CREATE_TMP_TABLE"), QStringLiteral("CREATE TEMPORARY TABLES")},
        {QStringLiteral("REPL_SLAVE"), QStringLiteral("REPLICATION SLAVE")},
        {QStringLiteral("REPL_CLIENT"), QStringLiteral("REPLICATION CLIENT")},
    };
    const auto it = special.find(base);
    if (it != special.end())
        return it.value();
    QString name = base;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name;
}

QString PrivilegeOfMember(const QString &member)
{
    if (member.compare(QLatin1String("Delete versioning rows"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DELETE HISTORY");
    // Example: the set member "Create View" gives "CREATE VIEW".
    return member.toUpper();
}

QStringList Members(const QString &setText)
{
    QStringList out;
    // Example: "Select, Insert" gives "Select" and "Insert".
    for (const QString &m : setText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << m.trimmed();
    return out;
}

AccountStatements::AccountStatements(Escape escape, QuoteName quoteName)
    : m_escape(std::move(escape)), m_quoteName(std::move(quoteName))
{}

QString AccountStatements::Literal(const QString &value) const
{
    return QLatin1Char('\'') + m_escape(value) + QLatin1Char('\'');
}

QString AccountStatements::Account(const QString &user, const QString &host) const
{
    return Literal(user) + QLatin1Char('@') + Literal(host);
}

QString AccountStatements::SetPassword(const QString &user, const QString &host,
                                       const QString &password) const
{
    return QStringLiteral("ALTER USER ") + Account(user, host) + QStringLiteral(" IDENTIFIED BY ") +
           Literal(password);
}

// The host level names the database the same way as the database level.
QString AccountStatements::target(Level level, const Row &row) const
{
    switch (level) {
    case Level::Global:
        return QStringLiteral("*.*");
    case Level::Database:
    case Level::Host:
        return m_quoteName(row.value(kDb)) + QStringLiteral(".*");
    case Level::Table:
    case Level::Column:
        return m_quoteName(row.value(kDb)) + QLatin1Char('.') + m_quoteName(row.value(kTable));
    }
    return {};
}

QStringList AccountStatements::privileges(Level level, const Row &row, const QStringList &columns,
                                          bool &grantOption) const
{
    // The flag is reset first, so it reflects only this row.
    grantOption = false;
    QStringList out;
    // Table and column grants keep their privileges as set text; the member "Grant" becomes the
    // grant option instead of a privilege.
    if (level == Level::Table || level == Level::Column) {
        const QString set =
            row.value(level == Level::Table ? QStringLiteral("Table_priv") : QStringLiteral("Column_priv"));
        for (const QString &member : Members(set)) {
            if (member.compare(QLatin1String("Grant"), Qt::CaseInsensitive) == 0)
                grantOption = true;
            else
                out << PrivilegeOfMember(member);
        }
        return out;
    }
    // Other levels have one column per privilege, and only the value Y, in either case, counts as
    // held.
    for (const QString &column : columns) {
        if (row.value(column).compare(QLatin1String("Y"), Qt::CaseInsensitive) != 0)
            continue;
        if (column.compare(kGrantPriv, Qt::CaseInsensitive) == 0)
            grantOption = true;
        else if (const QString p = PrivilegeOfColumn(column); !p.isEmpty())
            out << p;
    }
    return out;
}

QString AccountStatements::privilegeList(Level level, const Row &row, const QStringList &privileges) const
{
    if (level != Level::Column)
        return privileges.join(QStringLiteral(", "));
    QStringList items;
    // At column level, each privilege carries the quoted column name in parentheses, as in "SELECT
    // (c), UPDATE (c)".
    const QString column = QStringLiteral(" (") + m_quoteName(row.value(kColumn)) + QLatin1Char(')');
    for (const QString &p : privileges)
        items << p + column;
    return items.join(QStringLiteral(", "));
}

QStringList AccountStatements::grantStatements(Level level, const Row &row, const QStringList &added,
                                               bool grantOption) const
{
    if (added.isEmpty() && !grantOption)
        return {};
    // A grant option with no privileges becomes GRANT USAGE ... WITH GRANT OPTION.
    const QString list = added.isEmpty() ? QStringLiteral("USAGE") : privilegeList(level, row, added);
    return {QStringLiteral("GRANT ") + list + QStringLiteral(" ON ") + target(level, row) +
            QStringLiteral(" TO ") + Account(row.value(kUser), row.value(kHost)) +
            (grantOption ? QStringLiteral(" WITH GRANT OPTION") : QString())};
}

QStringList AccountStatements::revokeStatements(Level level, const Row &row, const QStringList &removed,
                                                bool grantOption) const
{
    if (removed.isEmpty() && !grantOption)
        return {};
    QString list = privilegeList(level, row, removed);
    // Example: with nothing removed and the option dropped, this gives REVOKE GRANT OPTION ON the
    // target FROM the account.
    if (grantOption)
        list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("GRANT OPTION");
    return {QStringLiteral("REVOKE ") + list + QStringLiteral(" ON ") + target(level, row) +
            QStringLiteral(" FROM ") + Account(row.value(kUser), row.value(kHost))};
}

QString AccountStatements::requireClause(const Row *before, const Row &after) const
{
    const QStringList ssl = {QStringLiteral("ssl_type"), QStringLiteral("ssl_cipher"),
                             QStringLiteral("x509_issuer"), QStringLiteral("x509_subject")};
    bool sslChanged = false;
    // Only columns present in after are compared, after trimming; with no before row, any
    // non-blank value counts as a change.
    for (const QString &c : ssl)
        if (after.contains(c) &&
            (before ? before->value(c) : QString()).trimmed() != after.value(c).trimmed())
            sslChanged = true;
    if (!sslChanged)
        return QString();
    // A blank type gives NONE, ANY gives SSL, X509 gives X509; any other type lists CIPHER, ISSUER
    // and SUBJECT for the non-blank columns joined by AND, or SSL if all three are blank.
    const QString type = after.value(ssl[0]).trimmed().toUpper();
    if (type.isEmpty())
        return QStringLiteral("NONE");
    if (type == QLatin1String("ANY"))
        return QStringLiteral("SSL");
    if (type == QLatin1String("X509"))
        return QStringLiteral("X509");
    const std::pair<QString, const char *> parts[] = {
        {ssl[1], "CIPHER"}, {ssl[2], "ISSUER"}, {ssl[3], "SUBJECT"}};
    QStringList items;
    for (const auto &[column, word] : parts)
        if (const QString v = after.value(column).trimmed(); !v.isEmpty())
            items << QLatin1String(word) + QLatin1Char(' ') + Literal(v);
    return items.isEmpty() ? QStringLiteral("SSL") : items.join(QStringLiteral(" AND "));
}

QStringList AccountStatements::limitItems(const Row *before, const Row &after) const
{
    QStringList limits;
    for (const Limit &l : kLimits) {
        const QString column = QLatin1String(l.column);
        if (!after.contains(column))
            continue;
        const QString value = after.value(column).trimmed();
        // A new account is compared with "0", so a zero limit emits nothing. Example:
        // max_questions "100" gives MAX_QUERIES_PER_HOUR 100.
        const QString old = before ? before->value(column).trimmed() : QStringLiteral("0");
        if (value == old)
            continue;
        // A changed value that is not a whole number throws invalid_argument carrying the column
        // name, so no statement is returned.
        if (!isWholeNumber(value))
            throw std::invalid_argument(l.column);
        limits << QLatin1String(l.option) + QLatin1Char(' ') + value;
    }
    return limits;
}

QStringList AccountStatements::accountOptions(const Row *before, const Row &after) const
{
    QStringList out;
    const QString account = Account(after.value(kUser), after.value(kHost));
    // REQUIRE and WITH go into separate ALTER USER statements.
    if (const QString require = requireClause(before, after); !require.isEmpty())
        out << QStringLiteral("ALTER USER ") + account + QStringLiteral(" REQUIRE ") + require;
    if (const QStringList limits = limitItems(before, after); !limits.isEmpty())
        out << QStringLiteral("ALTER USER ") + account + QStringLiteral(" WITH ") +
                   limits.join(QLatin1Char(' '));
    return out;
}

QString AccountStatements::CreateAccount(const Row &after, const QString &password) const
{
    QString sql = QStringLiteral("CREATE USER ") + Account(after.value(kUser), after.value(kHost));
    // An empty password leaves out IDENTIFIED BY.
    if (!password.isEmpty())
        sql += QStringLiteral(" IDENTIFIED BY ") + Literal(password);
    if (const QString require = requireClause(nullptr, after); !require.isEmpty())
        sql += QStringLiteral(" REQUIRE ") + require;
    if (const QStringList limits = limitItems(nullptr, after); !limits.isEmpty())
        sql += QStringLiteral(" WITH ") + limits.join(QLatin1Char(' '));
    return sql;
}

QStringList AccountStatements::roleStatements(const Row *before, const Row &after) const
{
    if (!after.contains(kRolesColumn))
        return {};
    const QString account = Account(after.value(kUser), after.value(kHost));
    const QStringList had = before ? Roles(before->value(kRolesColumn)) : QStringList();
    const QStringList has = Roles(after.value(kRolesColumn));
    QStringList out;
    // Roles no longer listed are revoked before newly listed ones are granted.
    for (const QString &role : without(had, has))
        out << QStringLiteral("REVOKE ") + m_quoteName(role) + QStringLiteral(" FROM ") + account;
    for (const QString &role : without(has, had))
        out << QStringLiteral("GRANT ") + m_quoteName(role) + QStringLiteral(" TO ") + account;
    return out;
}

QStringList AccountStatements::Changes(Level level, const Row *before, const Row *after,
                                       const QStringList &privilegeColumns, const QString &newPassword) const
{
    QStringList out;
    // Host-level rows never produce statements, and neither does a call with both rows missing.
    if (level == Level::Host || (!before && !after))
        return out;
    bool oldOption = false, newOption = false;
    // A deleted row drops the account at global level; at other levels it revokes everything the
    // row held, including the grant option.
    if (!after) {
        if (level == Level::Global)
            return {QStringLiteral("DROP USER ") + Account(before->value(kUser), before->value(kHost))};
        const QStringList held = privileges(level, *before, privilegeColumns, oldOption);
        return revokeStatements(level, *before, held, oldOption);
    }
    bool keyChanged = false;
    if (before)
        for (const QString &k : keyColumns(level))
            keyChanged = keyChanged || before->value(k) != after->value(k);

    if (level == Level::Global) {
        if (!before)
            out << CreateAccount(*after, newPassword);
        else if (keyChanged)
            out << QStringLiteral("RENAME USER ") + Account(before->value(kUser), before->value(kHost)) +
                       QStringLiteral(" TO ") + Account(after->value(kUser), after->value(kHost));
    } else if (keyChanged) {
        // A grant moves: everything held at the old place goes, then the
        // row's privileges are granted at the new one.
        const QStringList held = privileges(level, *before, privilegeColumns, oldOption);
        out << revokeStatements(level, *before, held, oldOption);
        // From here on the grant is treated as new at its new place, so all of its privileges are
        // granted.
        before = nullptr;
    }

    const QStringList had = before ? privileges(level, *before, privilegeColumns, oldOption) : QStringList();
    // oldOption may still hold the moved grant's old option, which was already revoked, so it is
    // cleared here.
    if (!before)
        oldOption = false;
    const QStringList has = privileges(level, *after, privilegeColumns, newOption);
    // Only the differences are sent. Example: had SELECT, INSERT and has SELECT, UPDATE gives
    // REVOKE INSERT then GRANT UPDATE. The grant option is revoked only when it was dropped and
    // granted only when it was added.
    out << revokeStatements(level, *after, without(had, has), oldOption && !newOption);
    out << grantStatements(level, *after, without(has, had), newOption && !oldOption);
    if (level == Level::Global) {
        if (before) // a new account got its options with CREATE USER
            out << accountOptions(before, *after);
        // Roles are compared against the before row, so a new account gets grants for every role
        // listed.
        out << roleStatements(before, *after);
    }
    return out;
}

} // namespace UserGrants
