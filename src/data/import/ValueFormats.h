#pragma once

#include "formats/TableReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the import knows of a column it fills.
struct ImportTarget
{
    formats::ValueKind kind = formats::ValueKind::Text;
    bool bit = false; // a BIT column: its value goes as a number, never as quoted text
};

// How the values of a file are read.
struct ValueRules
{
    bool convertFormats = false; // numbers, dates and flags in the settings' formats
    formats::Settings formats;
    formats::BinaryForm binaryForm = formats::BinaryForm::AsRead;
    bool typedValues = false; // numbers come as number cells (a YEAR 0 is the year 0000)
};

// A value of a file as the server reads it.
struct ServerValue
{
    QByteArray bytes;
    bool bare = false; // a number literal sent as it stands (BIT, YEAR, a flag's 0/1), not quoted
    QString error;     // why the value cannot be read: its row fails with this message
};

// A value of a file in the rules' formats as the server reads it. Only a
// value that matches the format completely is rewritten. A number that
// reads either way (1.500 without a thousands separator chosen), one with
// points or commas that neither the format nor the machine form reads,
// and a binary value not spelled as the rules say are errors; anything
// else goes to the server unchanged, which judges it. No value is ever
// changed by guessing. column names the value in messages.
ServerValue ToServerValue(const ImportTarget &target, QByteArrayView value, const ValueRules &rules,
                          const QString &column);

// The number format the values of a file use: a point or comma that can
// only be a decimal separator (0.5, 1234,5, 1.5e300, both in one value)
// decides, and the other is then the thousands separator. found is false
// when no value tells (only whole numbers, or values like 1.500 that read
// either way): the machine form (decimal point, no grouping) is given
// then. Values that are no numbers are ignored.
struct NumberFormat
{
    QString thousands;
    QString decimal = QStringLiteral(".");
    bool found = false;
    bool conflict = false;  // values of both conventions
    bool eitherWay = false; // a value such as 1.500 that reads either way was seen
};
NumberFormat DetectNumberFormat(const QStringList &values);
