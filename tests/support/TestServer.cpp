#include "TestServer.h"

#include <QFile>
#include <QTextStream>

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
    const QByteArray path = qgetenv("QUARZEL_TEST_SERVER_ENV");
    if (path.isEmpty()) {
        l.why = "QUARZEL_TEST_SERVER_ENV is not set: run the tests through ctest, which starts "
                "the test server (scripts/test-server)";
        return l;
    }
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        l.why = "the test server did not start (no " + f.fileName() +
                "); see the output of the test_server_start test";
        return l;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == "QUARZEL_TEST_HOST") l.info.host = value;
        else if (key == "QUARZEL_TEST_PORT") l.info.port = quint16(value.toUInt());
        else if (key == "QUARZEL_TEST_USER") l.info.user = value;
        else if (key == "QUARZEL_TEST_PASSWORD") l.info.password = value;
        else if (key == "QUARZEL_TEST_SOCKET") l.info.socket = value;
    }
    l.ok = !l.info.host.isEmpty() && l.info.port != 0;
    if (!l.ok)
        l.why = "the test server file " + f.fileName() + " is incomplete";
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
