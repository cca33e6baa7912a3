/*
 * Starts the program with its subsystems and returns the run's exit code.
 */
#include "app/Program.h"
#include "shell/Application.h"

int main(int argc, char **argv)
{
    return runQuarzel(argc, argv, ProgramSubsystems());
}
