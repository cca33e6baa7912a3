/*
 * Reads the test server's connection settings from a file of KEY=value lines whose path comes from
 * an environment variable. ReadServerEnv returns false and, if asked, a reason when the variable
 * is unset, the file cannot be opened, or host or port is missing. RequireServerEnv turns any such
 * failure into a message on stderr prefixed with the program name and exit code 2.
 */
#include "ServerEnv.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

bool ReadServerEnv(ServerEnv &env, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString path = qEnvironmentVariable("QUARZEL_TEST_SERVER_ENV");
    if (path.isEmpty())
        return fail(QStringLiteral("QUARZEL_TEST_SERVER_ENV is not set: run through ctest or scripts/bench, "
                                   "which start the test server (scripts/test-server)"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the test server did not start (no %1)").arg(path));
    // env is reset first, so a key the file leaves out keeps its default and nothing from an
    // earlier call survives.
    env = {};
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without "=" are skipped and unknown keys are ignored; when a key repeats, the
        // later line wins.
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (key == "QUARZEL_TEST_HOST")
            env.host = value;
        else if (key == "QUARZEL_TEST_PORT")
            env.port = quint16(value.toUInt());
        else if (key == "QUARZEL_TEST_USER")
            env.user = value;
        else if (key == "QUARZEL_TEST_PASSWORD")
            env.password = value;
        else if (key == "QUARZEL_TEST_SOCKET")
            env.socket = value;
    }
    // Only host and port are required; user, password and socket may stay empty.
    if (env.host.isEmpty() || env.port == 0)
        return fail(QStringLiteral("the test server file %1 is incomplete").arg(path));
    return true;
}

ServerEnv RequireServerEnv(const char *program)
{
    ServerEnv env;
    QString why;
    if (!ReadServerEnv(env, &why)) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(why));
        std::exit(2);
    }
    return env;
}
