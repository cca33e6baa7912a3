// Password masking for the SQL monitor.
#include "access/MaskPasswords.h"

#include <gtest/gtest.h>

#include <utility>

TEST(MaskPasswords, PasswordLiteralsAreMaskedAndNothingElse)
{
    // Each pair is an input and its masked form. Only the content of the password literal becomes
    // ***, and its quote kind and any _utf8 prefix are kept. A backslash-escaped quote or a
    // doubled quote stays inside one literal.
    const std::pair<const char *, const char *> cases[] = {
        {"SET PASSWORD FOR 'bob'@'%' = PASSWORD('s3cret')", "SET PASSWORD FOR 'bob'@'%' = PASSWORD('***')"},
        {"set password = password(\"x'y\")", "set password = password(\"***\")"},
        // The mask keeps the quote, so it never merges with a literal right after it.
        {"CREATE USER a IDENTIFIED BY \"\"''", "CREATE USER a IDENTIFIED BY \"***\"''"},
        {"SET PASSWORD = 'plain'", "SET PASSWORD = '***'"},
        {"SET PASSWORD FOR u@h = 'plain'", "SET PASSWORD FOR u@h = '***'"},
        {"GRANT ALL ON *.* TO 'a'@'h' IDENTIFIED BY 'pw\\'x' WITH GRANT OPTION",
         "GRANT ALL ON *.* TO 'a'@'h' IDENTIFIED BY '***' WITH GRANT OPTION"},
        {"CREATE USER a IDENTIFIED BY PASSWORD '*ABC', b IDENTIFIED BY 'two''s'",
         "CREATE USER a IDENTIFIED BY PASSWORD '***', b IDENTIFIED BY '***'"},
        {"ALTER USER x IDENTIFIED WITH mysql_native_password BY 'p'",
         "ALTER USER x IDENTIFIED WITH mysql_native_password BY '***'"},
        {"CREATE USER x IDENTIFIED VIA ed25519 USING PASSWORD('p')",
         "CREATE USER x IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"INSERT INTO user (Host, User, Password) VALUES ('h', 'u', PASSWORD('p'))",
         "INSERT INTO user (Host, User, Password) VALUES ('h', 'u', PASSWORD('***'))"},
        {"UPDATE user SET Password = OLD_PASSWORD(_utf8'p') WHERE User = 'bob'",
         "UPDATE user SET Password = OLD_PASSWORD(_utf8'***') WHERE User = 'bob'"},
        {"UPDATE user SET Password='p' WHERE User='bob'", "UPDATE user SET Password='***' WHERE User='bob'"},
        {"CHANGE MASTER TO MASTER_PASSWORD = 'r'", "CHANGE MASTER TO MASTER_PASSWORD = '***'"},
        // Not passwords: literals elsewhere, names, comments.
        {"SELECT 'PASSWORD(', `identified` FROM t WHERE a = 'by'",
         "SELECT 'PASSWORD(', `identified` FROM t WHERE a = 'by'"},
        {"SELECT * FROM t /* IDENTIFIED BY 'x' */ WHERE b = 'y'",
         "SELECT * FROM t /* IDENTIFIED BY 'x' */ WHERE b = 'y'"},
        {"SET PASSWORD = PASSWORD('a'); SELECT 'b'", "SET PASSWORD = PASSWORD('***'); SELECT 'b'"},
        {"DESC t1", "DESC t1"},
    };
    // Literals outside password contexts, names in backquotes and text in comments pass through
    // unchanged.
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(MaskPasswords(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
        // Masking the masked text again changes nothing, since '***' in a password position is
        // masked to '***' again.
        EXPECT_EQ(MaskPasswords(QString::fromUtf8(out)), QString::fromUtf8(out)) << out;
    }
}
