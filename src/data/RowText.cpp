/*
 * Turns records into clipboard text: a blob becomes uppercase hex after 0x, and a row becomes its
 * fields quoted and joined by semicolons.
 */
#include "data/RowText.h"

#include "dataset/TDataSet.h"
#include "dataset/TField.h"

#include <QStringList>

QString FieldClipboardText(const TField &field)
{
    if (field.DataType() != ftBlob)
        return field.AsString();
    if (field.IsNull())
        return QString();
    return QStringLiteral("0x") + QString::fromLatin1(field.AsBytes().toHex().toUpper());
}

QString RowAsCsv(const TDataSet &dataSet)
{
    QStringList values;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField &field = *dataSet.Fields(i);
        // A null stays empty and unquoted, while an empty string becomes "" so the two can be told
        // apart.
        if (field.IsNull()) {
            values << QString();
            continue;
        }
        QString text = FieldClipboardText(field);
        // An embedded quote is doubled.
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        values << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return values.join(QLatin1Char(';'));
}
