/*
 * Converts a column's byte length into characters by dividing it by the widest character of the
 * column's character set.
 */
#include "access/FieldLength.h"

unsigned long LengthInCharacters(const MYSQL_FIELD &field)
{
    unsigned width = 1;
    if (field.charsetnr != 63) {
        if (const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(field.charsetnr))
            width = cs->char_maxlen ? cs->char_maxlen : 1;
    }
    return field.length / width;
}
