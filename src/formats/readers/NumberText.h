#pragma once

#include <QByteArray>
#include <charconv>

namespace formats {

// The shortest text that reads back as the same number (std::to_chars), as
// the database readers hand floating-point cells on.
template <typename T> QByteArray shortestNumberText(T value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QByteArray(buffer, end - buffer);
}

} // namespace formats
