// The edits of the server's CREATE TABLE text that the table copies make.
#include "schema/operations/TableSql.h"

#include <gtest/gtest.h>

namespace {

// One input text and the text expected back; a null expected means the input must come back
// unchanged.
struct Case
{
    const char *input;
    const char *expected;
};

// Only the name right after CREATE TABLE is replaced, whether backtick-quoted with a doubled
// backtick and a parenthesis inside, bare or double-quoted, even where a column or the comment
// repeats it; a view's text gives an empty string.
TEST(TableCopyText, OnlyTheNameAfterCreateTableIsReplaced)
{
    const Case cases[] = {
        {"CREATE TABLE `T` (\n  `T` int\n) COMMENT='T'", "CREATE TABLE `x y` (\n  `T` int\n) COMMENT='T'"},
        {"CREATE TABLE `a``b (c` (\n  `a``b` int\n)", "CREATE TABLE `x y` (\n  `a``b` int\n)"},
        {"CREATE TABLE t1 (\n  id int\n)", "CREATE TABLE `x y` (\n  id int\n)"},
        {"CREATE TABLE \"CREATE\" (\n  \"a\" int\n)", "CREATE TABLE `x y` (\n  \"a\" int\n)"},
        {"CREATE VIEW `v` AS select 1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TableSql::WithTableName(QString::fromUtf8(c.input), QStringLiteral("`x y`")),
                  QString::fromUtf8(c.expected));
    }
}

TEST(TableCopyText, ForeignKeysLoseTheirNamesAndNothingElseChanges)
{
    // In the first case both constraint names go, one of them with a doubled backtick, while the
    // index KEY `fk` keeps its name.
    const Case cases[] = {
        {"CREATE TABLE `c` (\n  `id` int,\n  KEY `fk` (`id`),\n  CONSTRAINT `fk` FOREIGN KEY (`id`) "
         "REFERENCES "
         "`p` (`id`),\n  CONSTRAINT `a``b` FOREIGN KEY (`id`) REFERENCES `p` (`id`) ON DELETE CASCADE\n)",
         "CREATE TABLE `c` (\n  `id` int,\n  KEY `fk` (`id`),\n  FOREIGN KEY (`id`) REFERENCES `p` (`id`),\n "
         " "
         "FOREIGN KEY (`id`) REFERENCES `p` (`id`) ON DELETE CASCADE\n)"},
        // Check constraints are named per table; text inside names, defaults
        // and comments is never edited.
        {"CREATE TABLE `c` (\n  `x\n  CONSTRAINT y FOREIGN KEY` int DEFAULT 'it''s\n  CONSTRAINT z FOREIGN "
         "KEY',\n"
         "  CONSTRAINT `ck` CHECK (`id` > 0)\n) COMMENT='\\'\n  CONSTRAINT w FOREIGN KEY'",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(TableSql::WithoutForeignKeyNames(input),
                  c.expected ? QString::fromUtf8(c.expected) : input);
    }
}

} // namespace
