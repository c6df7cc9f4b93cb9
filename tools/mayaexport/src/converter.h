// The converter program maya65ToJ: its command line and batch files, the start of the Maya library, the
// conversion of each Maya file through a new translator, and the summary with the exit code.
#pragma once

// Runs the program; its exit code: 0 when every file was exported (and for -h and -?), 1 for a command-line
// error or a failed file, 99 when the Maya library cannot be started.
int runConverter(int argc, char** argv);
