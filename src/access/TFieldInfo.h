#pragma once

#include <QString>

// Descriptor of one result column of a TMySQLDatasetBase, filled from the
// client library's column description when a query is executed.
struct TFieldInfo
{
    // Type codes that the record set gives ENUM and SET columns (the library
    // reports them as strings with a flag).
    static constexpr int EnumType = 247;
    static constexpr int SetType = 248;

    // Client library flag bits used by the record set.
    static constexpr unsigned NotNullFlag = 1;
    static constexpr unsigned PriKeyFlag = 2;
    static constexpr unsigned UniqueKeyFlag = 4;
    static constexpr unsigned MultipleKeyFlag = 8;
    static constexpr unsigned UnsignedFlag = 32;
    static constexpr unsigned BinaryFlag = 128;
    static constexpr unsigned EnumFlag = 256;
    static constexpr unsigned AutoIncrementFlag = 512;
    static constexpr unsigned SetFlag = 2048;

    QString key;                       // the field name: the column name, or table.name where needed
    QString name;                      // the column name as the server reports it
    QString tableName;                 // source table; empty for computed columns and temporary tables
    QString defaultValue;              // server default, or the master's value for a detail column
    bool defaultIsMasterValue = false; // defaultValue is the master's value
    QString valueList;                 // ENUM/SET values as comma text of double-quoted items
    // The server computes the default (CURRENT_TIMESTAMP, (uuid()), ...): a
    // new record leaves the column to the server instead of copying the text.
    bool defaultIsExpression = false;
    int fieldType = 0;      // library type code; 247 ENUM, 248 SET
    unsigned charsetNr = 0; // 63: binary (bytes, no character set)
    unsigned long length = 0;
    unsigned long maxLength = 0;
    unsigned flags = 0;
    unsigned decimals = 0;
    // The modified marks of the columns are the record-set framework's
    // (TDataSet::ColumnModified), kept beside the edit buffer.

    bool hasFlag(unsigned flag) const { return (flags & flag) != 0; }
    bool isBlobType() const { return fieldType >= 249 && fieldType <= 252; }
    // Whether the column's field is a blob or memo field, whose values are
    // byte strings: decided from the descriptor alone.
    bool isByteColumn(bool rawData) const
    {
        if (isBlobType() || fieldType == 255)
            return true;
        return (!rawData || isBinaryString()) && (fieldType == 253 || fieldType == 254) && length > 2048;
    }
    bool isTimestamp() const { return fieldType == 7; }
    bool isBit() const { return fieldType == 16; }
    // BINARY/VARBINARY (and BIT): values are bytes, never text.
    bool isBinaryString() const
    {
        return isBit() || ((fieldType == 15 || fieldType == 253 || fieldType == 254) && charsetNr == 63);
    }
    // Whether the column's values are bytes without a character set (BLOB,
    // BINARY, VARBINARY, BIT, geometry) rather than text in one, which the
    // server converts from and to the connection's character set. Servers
    // before 4.1 name no character set; their binary flag tells.
    bool holdsBytes() const
    {
        if (isBit() || fieldType == 255)
            return true;
        if (fieldType == 245) // JSON: text, whatever character set MySQL reports
            return false;
        if (charsetNr != 0)
            return charsetNr == 63;
        return hasFlag(BinaryFlag);
    }
    bool isDecimal() const { return fieldType == 0 || fieldType == 246; }
};
