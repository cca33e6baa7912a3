#pragma once

// Creates the application, the windows and runs the event loop.
int runQuarzel(int argc, char **argv);
