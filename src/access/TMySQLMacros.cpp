/*
 * Keeps the named macros of a record set in a vector, in the order they were added, and looks
 * names up with a linear search that ignores case. ParseSQL scans a text for macro tokens and can
 * add the missing names. ClearValues and AssignValues change only values, never the set of names.
 */
#include "access/TMySQLMacros.h"

#include "access/MySQLStrUtils.h"
#include "dataset/DatabaseError.h"

QStringList TMySQLMacros::Names() const
{
    QStringList names;
    for (const TMySQLMacro &m : m_items)
        names << m.Name();
    return names;
}

TMySQLMacro *TMySQLMacros::FindMacro(const QString &name)
{
    for (TMySQLMacro &m : m_items)
        if (m.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const TMySQLMacro *TMySQLMacros::FindMacro(const QString &name) const
{
    // Reuses the non-const search; nothing is changed through the cast.
    return const_cast<TMySQLMacros *>(this)->FindMacro(name);
}

TMySQLMacro &TMySQLMacros::MacroByName(const QString &name)
{
    if (TMySQLMacro *m = FindMacro(name))
        return *m;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TMySQLMacro &TMySQLMacros::Add(const QString &name)
{
    // Duplicates are not checked; growth of the vector can move it, making pointers or references
    // from earlier FindMacro, MacroByName or Add calls invalid.
    m_items.emplace_back(name);
    return m_items.back();
}

void TMySQLMacros::ClearValues()
{
    for (TMySQLMacro &m : m_items)
        m.Clear();
}

void TMySQLMacros::AssignValues(const TMySQLMacros &other)
{
    // Names found only in other are skipped; no item is added.
    for (const TMySQLMacro &m : other.m_items)
        if (TMySQLMacro *mine = FindMacro(m.Name()))
            mine->SetValue(m.Value());
}

QStringList TMySQLMacros::ParseSQL(const QString &text, const QString &delimiters, bool create)
{
    QStringList found;
    TBasicParser parser(text);
    // The macro markers here are always "[" and "]", whatever MacroDel says.
    parser.ConfigureForSql(QStringLiteral("["), QStringLiteral("]"));
    for (;;) {
        const int kind = parser.NextToken(false);
        if (kind == tkEnd)
            break;
        if (kind != tkMacro)
            continue;
        // An empty name is still returned in found, but no item is created for it.
        const QString name = ExtractToken(1, parser.TokenText(), delimiters);
        found << name;
        if (create && !name.isEmpty() && !FindMacro(name))
            Add(name);
    }
    return found;
}
