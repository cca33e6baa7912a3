#pragma once

#include "ServerEnv.h"

#include <QString>

// Where the throwaway test server (scripts/test-server, started by CTest as a
// fixture) can be reached. Tests that need the server call testServer(); when
// none was started it fails the test with a clear message instead of skipping.
using TestServerInfo = ServerEnv;

// Fails the current test (GoogleTest fatal failure) when no server is known;
// check with ASSERT_NO_FATAL_FAILURE or use the macro below.
const TestServerInfo &testServer();
bool testServerAvailable(QString *why = nullptr);

#define REQUIRE_TEST_SERVER()                                                                                \
    do {                                                                                                     \
        QString why_;                                                                                        \
        ASSERT_TRUE(testServerAvailable(&why_)) << why_.toStdString();                                       \
    } while (0)
