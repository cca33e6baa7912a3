#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A text the client library hands out (names, messages: UTF-8 on our
// connections); null stays a null QString.
inline QString clientText(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Bytes that go to the server as they are (a script read from a file, a
// value read from a column) travel through the QString statement paths
// losslessly: UTF-8 is decoded as usual, and each byte that is not part of
// valid UTF-8 becomes the lone surrogate U+DC00 + byte, which no decoded
// text holds otherwise. LosslessBytes turns such a text back into the exact
// bytes; for any other text it is toUtf8(). The surrogates show as marks
// where the text is displayed.
QString LosslessText(QByteArrayView bytes);
QByteArray LosslessBytes(const QString &text);
// Whether the text holds bytes that are no UTF-8 (escaped as above).
bool HoldsRawBytes(const QString &text);
