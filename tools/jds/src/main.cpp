/*
 * Hands the program's arguments to runDataShell and exits with its result.
 */
#include "jds/shell.h"

int main(int argc, char** argv) { return runDataShell(argc, argv); }
