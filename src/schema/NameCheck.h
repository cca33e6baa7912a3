#pragma once

#include <QString>

class IniFile;

// Whether a name may be used for a new database, table or column: not empty,
// and without any character the user has forbidden in the options (section
// CHECKNAMES, keys "1" to "38", each true by default). The settings are read
// at every call, so a change in the options applies at once. Only
// characters are checked: no length limit, no reserved words (names are
// quoted where they go into SQL).
bool IsAValidName(const IniFile &settings, const QString &name);

// The character each CHECKNAMES key forbids, key 1 to 38.
QChar ForbiddenCharacter(int key);
