/*
 * Passes the command line to shell::programEntry, whose result becomes the exit status.
 */
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    return shell::programEntry(argc, argv);
}
