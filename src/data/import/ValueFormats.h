#pragma once

#include "formats/TableFormat.h"

#include <QByteArray>

// A value of a file in the settings' formats (thousands and decimal
// separators, currency, date separator, boolean texts) as the server reads
// it. Only a value that matches the format completely is rewritten;
// anything else goes to the server unchanged, which judges it, so no value
// is ever changed by guessing.
QByteArray ServerValue(formats::ValueKind kind, QByteArrayView value, const formats::Settings &settings);
