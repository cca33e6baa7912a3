/*
 * Checks names against a table of characters; each character has its own settings key, which the
 * user can switch off.
 */
#include "schema/NameCheck.h"

#include "core/IniFile.h"
#include "core/Settings.h"

namespace {

// Key n forbids kCharacters[n - 1] (code page 1252 = Latin-1 for these).
constexpr char16_t kCharacters[] = {
    0x20, 0xC4, 0xE4, 0xD6, 0xF6, 0xDC,  0xFC, 0xDF, u'&', u'%', u'$', 0xA7, u'"',
    u'!', u'*', u'+', u'~', u'#', u'\'', u'>', u'<', u'|', u'.', u':', u';', u',',
    0xB0, u'^', 0xB4, u'`', u'/', u'(',  u')', u'=', u'{', u'}', u'[', u']',
};
static_assert(std::size(kCharacters) == 38);

} // namespace

QChar ForbiddenCharacter(int key)
{
    // A key outside 1 to 38 gives a null QChar.
    return key >= 1 && key <= 38 ? QChar(kCharacters[key - 1]) : QChar();
}

bool IsAValidName(const IniFile &settings, const QString &name)
{
    if (name.isEmpty())
        return false;
    // A character refuses the name only while its key is true; a missing key counts as true.
    for (int key = 1; key <= 38; ++key)
        if (name.contains(ForbiddenCharacter(key)) &&
            settings.ReadBool(Settings::CheckNames, QString::number(key), true))
            return false;
    return true;
}
