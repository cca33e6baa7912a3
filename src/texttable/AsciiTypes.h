#pragma once

#include <QString>
#include <QtGlobal>

// Column kinds of a text table. They are recorded with the MySQL client
// library's column type codes and flag bits, so a text table column and a
// server result column describe themselves the same way. The numbers are the
// client library's; they are repeated here so the text tables do not depend on
// the access layer.
namespace AsciiType {
constexpr quint8 Unknown = 0; // any unrecognised keyword; presented as a double
constexpr quint8 Tiny = 1;
constexpr quint8 Long = 3;
constexpr quint8 Float = 4;
constexpr quint8 LongLong = 8;
constexpr quint8 Date = 10;
constexpr quint8 Time = 11;
constexpr quint8 DateTime = 12;
constexpr quint8 Enum = 247;
constexpr quint8 Set = 248;
constexpr quint8 Blob = 252;
constexpr quint8 VarString = 253;
} // namespace AsciiType

namespace AsciiFlag {
constexpr quint32 NotNull = 1;
constexpr quint32 Blob = 16;
constexpr quint32 Unsigned = 32;
constexpr quint32 Binary = 128;
constexpr quint32 Enum = 256;
constexpr quint32 AutoIncrement = 512;
constexpr quint32 Set = 2048;
} // namespace AsciiFlag

// How a column is presented to the record-set layer, derived from its type
// code, flags and size.
enum class AsciiKind {
    String,   // string of SIZE characters
    Enum,     // string with a member list
    Set,      // string with a member list
    Memo,     // text blob (also a string column wider than 2048)
    Blob,     // binary blob, stored as hexadecimal
    SmallInt, // 16-bit signed
    Word,     // 16-bit unsigned
    Integer,  // 32-bit signed
    LargeInt, // 64-bit signed
    AutoInc,  // read-only auto-increment integer
    Float,    // double precision
    Date,
    Time,
    DateTime,
};

// One column descriptor of a text table (its TFieldInfo; named apart
// from the server record sets' descriptor so both layers can be linked into
// one program).
struct TAsciiFieldInfo
{
    QString name;
    QString tableName;   // the dataset's TableName when the file was read
    QString defaultText; // given to the column in a new record; empty = none
    QString format;      // read, never used, not written back
    QString values;      // member list of ENUM/SET columns, itself a comma list
    quint8 type = AsciiType::VarString;
    qint64 autoInc = 1; // next value an auto-increment column hands out
    qint32 size = 20;
    qint32 maxSize = 0; // read, never used, not written back
    quint32 flags = 0;

    bool isAutoInc() const { return flags & AsciiFlag::AutoIncrement; }
    // Blob and memo columns hold bytes rather than a value text.
    bool isBlob() const { return type == AsciiType::Blob; }
    bool isBinary() const { return type == AsciiType::Blob && (flags & AsciiFlag::Binary); }
    AsciiKind kind() const;
};
