#pragma once

#include <mysql.h>

// The library reports column lengths in bytes of the connection's character
// set; field sizes are in characters.
unsigned long LengthInCharacters(const MYSQL_FIELD &field);
