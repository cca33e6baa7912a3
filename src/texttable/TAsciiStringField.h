#pragma once

#include "dataset/TField.h"

struct TAsciiFieldInfo;

// The field class of every string column of a text table. While bound to a
// column it reports the column's kind (stEnum, stSet, stNormal) and member
// list; unbound it keeps what it was given, which is what a declared field
// writes into a new file's schema line.
class TAsciiStringField : public TStringField
{
public:
    explicit TAsciiStringField(int size = 20) : TStringField(size) {}

    TStringTypes StringType() const;
    void SetStringType(TStringTypes value) { m_stringType = value; }
    // The members of an ENUM or SET column: reloaded from the column's VALUES
    // text when that is not empty.
    QStringList StringValues() const;
    // Copies the list only when its text differs.
    void SetStringValues(const QStringList &values);

    TValueListKind ValueListKind() const override;
    QStringList ValueList() const override { return StringValues(); }

private:
    const TAsciiFieldInfo *BoundColumn() const;

    TStringTypes m_stringType = stNormal;
    mutable QStringList m_stringValues;
};
