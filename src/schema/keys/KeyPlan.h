#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// A column of the table as DESC lists it.
struct KeyColumn
{
    QString name;
    bool nullable = false; // DESC's Null is "YES"
};

// One index of the table, gathered from the SHOW INDEX rows of its name.
struct KeyIndex
{
    QString name;
    bool unique = false;
    QStringList columns; // in key order
    bool prefix = false; // a column indexed by a prefix only
    QString type;        // BTREE, HASH, FULLTEXT, SPATIAL, ...
};

// What the key dialogs show and what they change. The dialog offers single
// columns; an index it cannot show as one of them (several columns, a prefix,
// FULLTEXT or SPATIAL, a column that allows NULL, one a foreign key needs) is
// never touched. The change is the difference between what was shown and
// what was chosen, as the clauses of one ALTER TABLE, so it is all or nothing.
class KeyPlan
{
public:
    enum class Kind { Primary, Unique, Plain };

    // foreignKeyColumns: the columns that start a foreign key of the table
    // or are referenced by one; their single-column indexes stay.
    KeyPlan(Kind kind, QList<KeyColumn> columns, QList<KeyIndex> indexes, QSet<QString> foreignKeyColumns);

    QStringList Available() const { return m_available; }
    QStringList Chosen() const { return m_chosen; }
    bool HasPrimaryKey() const;

    // The ALTER TABLE statement that makes the keys of this kind what chosen
    // says, or an empty text when nothing changes. quote puts a name into SQL.
    QString Statement(const QString &table, const QStringList &chosen,
                      const std::function<QString(const QString &)> &quote) const;

    // An index the dialog of its kind shows as a single column.
    bool Shown(const KeyIndex &index) const;

private:
    bool nullable(const QString &column) const;
    bool startsIndex(const QString &column, bool unique) const;

    Kind m_kind;
    QList<KeyColumn> m_columns;
    QList<KeyIndex> m_indexes;
    QSet<QString> m_foreignKeyColumns;
    QStringList m_available, m_chosen;
};
