/*
 * Reads the test server's environment once, on first use, and gives every caller that same result:
 * the server's address, or the reason there is none.
 */
#include "TestServer.h"

namespace {

struct Loaded
{
    bool ok = false;
    QString why;
    TestServerInfo info;
};

Loaded load()
{
    Loaded l;
    l.ok = ReadServerEnv(l.info, &l.why);
    if (!l.ok && l.why.contains(QLatin1String("did not start")))
        l.why += QStringLiteral("; see the output of the test_server_start test");
    return l;
}

const Loaded &loaded()
{
    static const Loaded l = load();
    return l;
}

} // namespace

bool testServerAvailable(QString *why)
{
    if (why)
        *why = loaded().why;
    return loaded().ok;
}

const TestServerInfo &testServer()
{
    return loaded().info;
}
