#pragma once

// Every row a reader gives, NULL written as "<NULL>": as texts, or as the
// bytes themselves where binary values matter.
#include "formats/TableReader.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

inline const QByteArray kNull("<NULL>");

using Values = QList<QByteArray>;

inline std::vector<QStringList> ReadTexts(formats::TableReader &reader)
{
    std::vector<QStringList> rows;
    formats::Row row;
    while (reader.next(row)) {
        QStringList values;
        for (const formats::Cell &c : row)
            values << (c.null ? QString::fromLatin1(kNull) : QString::fromUtf8(c.bytes));
        rows.push_back(values);
    }
    return rows;
}

inline std::vector<Values> ReadBytes(formats::TableReader &reader)
{
    std::vector<Values> rows;
    formats::Row row;
    while (reader.next(row)) {
        Values values;
        for (const formats::Cell &c : row)
            values << (c.null ? kNull : c.bytes.toByteArray());
        rows.push_back(values);
    }
    return rows;
}
