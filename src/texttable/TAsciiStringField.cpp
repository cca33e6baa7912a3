/*
 * Reports a text-table string field's kind and member list from its bound column while the table
 * is open, and otherwise what was set on the field; ValueListKind maps that kind to a value-list
 * kind.
 */
#include "texttable/TAsciiStringField.h"

#include "texttable/AsciiFormat.h"
#include "texttable/TAsciiDataset.h"

const TAsciiFieldInfo *TAsciiStringField::BoundColumn() const
{
    const auto *dataSet = dynamic_cast<const TAsciiDataset *>(DataSet());
    // FieldNo counts from 1: field 1 reads descriptor 0.
    if (!dataSet || !dataSet->Active() || FieldNo() <= 0 || FieldNo() > dataSet->FieldInfos().size())
        return nullptr;
    return &dataSet->FieldInfos()[FieldNo() - 1];
}

TStringTypes TAsciiStringField::StringType() const
{
    const TAsciiFieldInfo *column = BoundColumn();
    if (!column)
        return m_stringType;
    if (column->type == AsciiType::Set)
        return stSet;
    if (column->type == AsciiType::Enum)
        return stEnum;
    return stNormal;
}

QStringList TAsciiStringField::StringValues() const
{
    const TAsciiFieldInfo *column = BoundColumn();
    // The cache keeps the column's last members for later unbound reads.
    if (column && !column->values.isEmpty())
        m_stringValues = AsciiFormat::splitList(column->values);
    return m_stringValues;
}

void TAsciiStringField::SetStringValues(const QStringList &values)
{
    // Compares joined text, so lists that join to equal text leave the stored list as it is.
    if (AsciiFormat::joinList(values) != AsciiFormat::joinList(m_stringValues))
        m_stringValues = values;
}

TValueListKind TAsciiStringField::ValueListKind() const
{
    switch (StringType()) {
    case stEnum:
        return vlEnum;
    case stSet:
        return vlSet;
    default:
        return vlNone;
    }
}
