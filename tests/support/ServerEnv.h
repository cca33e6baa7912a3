#pragma once

#include <QString>

// Where the throwaway server of scripts/test-server can be reached: the
// server.env file it writes (KEY=value lines). Shared by the tests and the
// benchmarks; needs no test framework.
struct ServerEnv
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString socket;
};

// Reads the file named by QUARZEL_TEST_SERVER_ENV. False, with the reason in
// why, when the variable is unset or the file is missing or incomplete.
bool ReadServerEnv(ServerEnv &env, QString *why);

// For programs without a test framework (the benchmarks): the server, or the
// reason on stderr, prefixed by program, and exit code 2.
ServerEnv RequireServerEnv(const char *program);
