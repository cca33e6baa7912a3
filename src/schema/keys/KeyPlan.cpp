/*
 * Works out, for one kind of key, which single columns the key dialog lists as chosen and which as
 * available, and turns the user's new choice into one ALTER TABLE. The constructor fills m_chosen
 * and m_available once from the given columns and indexes. Shown decides which existing indexes
 * count as a dialog entry, and Statement compares a new list with m_chosen, so the plan must
 * reflect the table's current state. The primary key is dropped and re-added as a whole; unique
 * and plain indexes change column by column.
 */
#include "schema/keys/KeyPlan.h"

namespace {

const QString kPrimary = QStringLiteral("PRIMARY");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0; // column names ignore case
}

} // namespace

KeyPlan::KeyPlan(Kind kind, QList<KeyColumn> columns, QList<KeyIndex> indexes,
                 QSet<QString> foreignKeyColumns)
    : m_kind(kind), m_columns(std::move(columns)), m_indexes(std::move(indexes)),
      m_foreignKeyColumns(std::move(foreignKeyColumns))
{
    // The primary key's columns in key order, left empty when no index is named PRIMARY.
    QStringList primary;
    for (const KeyIndex &i : m_indexes)
        if (i.name == kPrimary)
            primary = i.columns;

    if (m_kind == Kind::Primary) {
        m_chosen = primary; // in key order, so an unchanged OK changes nothing
        // Only NOT NULL columns outside the key are offered, since a primary key column cannot
        // hold NULL.
        for (const KeyColumn &c : m_columns)
            if (!c.nullable && !primary.contains(c.name, Qt::CaseInsensitive))
                m_available << c.name;
        return;
    }
    const bool unique = m_kind == Kind::Unique;
    for (const KeyColumn &c : m_columns) {
        // Passed over: columns that allow NULL, primary-key columns, and the
        // columns that start a key of the other kind.
        if (c.nullable || primary.contains(c.name, Qt::CaseInsensitive) || startsIndex(c.name, !unique))
            continue;
        // shown marks a single-column index of this kind that the dialog can present; kept marks
        // one it cannot, such as a prefix, FULLTEXT or SPATIAL index or one on a foreign key
        // column. A NOT NULL column email with a plain unique index lands in m_chosen, but with
        // only a prefix index on it, it is not offered at all.
        bool shown = false, kept = false;
        for (const KeyIndex &i : m_indexes) {
            if (i.name == kPrimary || i.unique != unique || i.columns.size() != 1 ||
                !sameName(i.columns[0], c.name))
                continue;
            if (Shown(i))
                shown = true;
            else
                kept = true;
        }
        if (kept && !shown)
            continue; // its index stays whatever the user chose: not offered
        (shown ? m_chosen : m_available) << c.name;
    }
}

bool KeyPlan::HasPrimaryKey() const
{
    for (const KeyIndex &i : m_indexes)
        if (i.name == kPrimary)
            return true;
    return false;
}

bool KeyPlan::nullable(const QString &column) const
{
    for (const KeyColumn &c : m_columns)
        if (sameName(c.name, column))
            return c.nullable;
    return true; // unknown: treat as the cautious case
}

// The constructor passes the other kind, so a column that leads a unique key is not offered in the
// plain dialog, and the other way round.
bool KeyPlan::startsIndex(const QString &column, bool unique) const
{
    for (const KeyIndex &i : m_indexes)
        if (i.name != kPrimary && i.unique == unique && !i.columns.isEmpty() &&
            sameName(i.columns[0], column))
            return true;
    return false;
}

bool KeyPlan::Shown(const KeyIndex &index) const
{
    if (index.name == kPrimary || index.unique != (m_kind == Kind::Unique) || index.columns.size() != 1 ||
        index.prefix)
        return false;
    if (index.type.compare(QLatin1String("FULLTEXT"), Qt::CaseInsensitive) == 0 ||
        index.type.compare(QLatin1String("SPATIAL"), Qt::CaseInsensitive) == 0)
        return false;
    const QString &column = index.columns[0];
    for (const QString &fk : m_foreignKeyColumns)
        if (sameName(fk, column))
            return false;
    return !nullable(column);
}

QString KeyPlan::Statement(const QString &table, const QStringList &chosen,
                           const std::function<QString(const QString &)> &quote) const
{
    QStringList clauses;
    if (m_kind == Kind::Primary) {
        // The same list in the same order sends nothing, while a new order counts as a change and
        // rebuilds the key.
        if (chosen == m_chosen)
            return QString();
        if (HasPrimaryKey())
            clauses << QStringLiteral("DROP PRIMARY KEY");
        if (!chosen.isEmpty()) {
            QStringList names;
            for (const QString &c : chosen)
                names << quote(c);
            clauses << QStringLiteral("ADD PRIMARY KEY (") + names.join(QStringLiteral(", ")) +
                           QLatin1Char(')');
        }
        if (clauses.isEmpty())
            return QString();
        // With backquoting, table t and chosen a, b give ALTER TABLE `t` DROP PRIMARY KEY, ADD
        // PRIMARY KEY (`a`, `b`); an empty choice only drops the key and has no semicolon.
        return QStringLiteral("ALTER TABLE ") + quote(table) + QLatin1Char(' ') +
               clauses.join(QStringLiteral(", ")) + (chosen.isEmpty() ? QString() : QStringLiteral(";"));
    }
    // Each index name once, even when the server lists it in several rows.
    QStringList dropped;
    // Drops each shown index whose column was chosen before and is no longer chosen.
    for (const KeyIndex &i : m_indexes)
        if (Shown(i) && m_chosen.contains(i.columns[0], Qt::CaseInsensitive) &&
            !chosen.contains(i.columns[0], Qt::CaseInsensitive) && !dropped.contains(i.name)) {
            dropped << i.name;
            clauses << QStringLiteral("DROP INDEX ") + quote(i.name);
        }
    for (const QString &c : chosen) {
        if (m_chosen.contains(c, Qt::CaseInsensitive))
            continue;
        // A new unique key is named after its column, so with m_chosen a and chosen b the clauses
        // are DROP INDEX on a's index, then ADD UNIQUE `b` (`b`).
        if (m_kind == Kind::Unique)
            clauses << QStringLiteral("ADD UNIQUE ") + quote(c) + QStringLiteral(" (") + quote(c) +
                           QLatin1Char(')');
        else
            clauses << QStringLiteral("ADD INDEX (") + quote(c) + QLatin1Char(')');
    }
    if (clauses.isEmpty())
        return QString();
    return QStringLiteral("ALTER TABLE ") + quote(table) + QLatin1Char(' ') +
           clauses.join(QStringLiteral(", "));
}
