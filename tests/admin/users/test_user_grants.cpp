// How the users window tells servers apart: by the numeric version and
// whether the server names itself MariaDB, never by the first character.
#include "admin/users/UserGrants.h"

#include <gtest/gtest.h>

using UserGrants::Path;

TEST(UserGrants, VersionClassAndWayOfWritingByServer)
{
    struct Case
    {
        const char *version;
        quint32 intVer;
        int versionClass;
        Path path;
    };
    const Case cases[] = {
        {"3.23.58", 32358, 3, Path::GrantTables},
        {"4.1.22", 40122, 4, Path::GrantTables},
        {"5.5.62", 50562, 4, Path::GrantTables},
        {"5.7.5-m15", 50705, 4, Path::GrantTables},
        {"5.7.6", 50706, 4, Path::AccountStatements},
        {"8.0.36", 80036, 4, Path::AccountStatements},
        {"10.3.39-MariaDB", 100339, 4, Path::GrantTables},
        {"10.4.0-MariaDB", 100400, 4, Path::AccountStatements},
        {"10.11.19-MariaDB-0+deb12u1", 101119, 4, Path::AccountStatements},
        {"11.4.2-MariaDB", 110402, 4, Path::AccountStatements},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const UserGrants::ServerKind server{QString::fromLatin1(c.version), c.intVer};
        EXPECT_EQ(UserGrants::VersionClass(server), c.versionClass);
        EXPECT_EQ(UserGrants::PathFor(server), c.path);
    }
}
