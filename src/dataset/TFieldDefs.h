#pragma once

#include "dataset/DataSetTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

// The description of one column of a record set's rows, from which a default
// field is created at open. FieldNo is the 1-based column number in the rows.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    bool ReadOnly = false;          // the field created from it is read-only
    bool InternalCalcField = false; // created as fkInternalCalc (still read from the rows)
    int FieldNo = 0;
};

// The field definitions of a record set, in column order. A subclass fills
// them in InternalOpen (or InternalInitFieldDefs); Add numbers them.
class TFieldDefs
{
public:
    // Appends a definition numbered Count() + 1; returns it.
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_defs.clear(); }
    int Count() const { return int(m_defs.size()); }
    TFieldDef &operator[](int index) { return m_defs.at(size_t(index)); }
    const TFieldDef &operator[](int index) const { return m_defs.at(size_t(index)); }
    // Index of the definition with that name (case-insensitive), -1 when none.
    int IndexOf(const QString &name) const;
    // nullptr when none.
    const TFieldDef *Find(const QString &name) const;
    QStringList Names() const;

    auto begin() const { return m_defs.begin(); }
    auto end() const { return m_defs.end(); }

private:
    std::vector<TFieldDef> m_defs;
};
