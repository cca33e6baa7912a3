#pragma once

// How database, table, column, index and account names go into SQL text.

#include <QString>
#include <QStringList>

// Whether the word is reserved by a current server (MySQL 8 or MariaDB 11,
// in any SQL mode), compared without regard to case. Such a word cannot be
// a name unless it is backquoted.
bool IsReservedWord(const QString &word);

// Whether the word is "_" and the name of a character set ("_latin1",
// "_binary", "_utf8mb4"), compared without regard to case: the server reads
// it as a character-set introducer, so it cannot be a bare name either.
bool IsCharsetIntroducer(const QString &word);

// Whether the name can stand in SQL as it is: ASCII letters, digits and "_"
// only, starting with a letter or "_" (so never all digits and never
// numeric-looking like 1e5 or 0x1F).
bool IsPlainName(const QString &name);

// The name as it goes into SQL: unchanged when it is plain and neither a
// reserved word, a character-set introducer nor in extraReserved (compared without regard to case),
// otherwise wrapped in backquotes with every backquote inside doubled. The
// empty name stays empty.
QString QuoteName(const QString &name, const QStringList &extraReserved = {});
