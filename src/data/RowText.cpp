#include "data/RowText.h"

#include "dataset/TDataSet.h"
#include "dataset/TField.h"

#include <QStringList>

QString FieldClipboardText(const TField &field)
{
    return field.DataType() == ftBlob ? field.DisplayText() : field.AsString();
}

QString RowAsCsv(const TDataSet &dataSet)
{
    QStringList values;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        QString text = FieldClipboardText(*dataSet.Fields(i));
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        values << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return values.join(QLatin1Char(';'));
}
