#pragma once

#include <QString>

// A text the client library hands out (names, messages: UTF-8 on our
// connections); null stays a null QString.
inline QString clientText(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}
