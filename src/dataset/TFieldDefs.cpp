/*
 * Keeps column definitions in the order they were added: Add numbers each one from the current
 * count, so the first is 1, and every lookup by name ignores case.
 */
#include "dataset/TFieldDefs.h"

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    def.FieldNo = Count() + 1;
    m_defs.push_back(def);
    return m_defs.back();
}

int TFieldDefs::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TFieldDef *TFieldDefs::Find(const QString &name) const
{
    const int i = IndexOf(name);
    // The pointer may dangle after the next Add or Clear, since both change the vector it points
    // into.
    return i < 0 ? nullptr : &m_defs[size_t(i)];
}

QStringList TFieldDefs::Names() const
{
    QStringList names;
    for (const auto &d : m_defs)
        names << d.Name;
    return names;
}
