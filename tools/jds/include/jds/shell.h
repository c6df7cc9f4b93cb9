// The data shell program: attaches the volumes named on its command line and carries out commands of its
// command language, given with -c, read from a script with -s, or read from the standard input.
#pragma once

#include <cstdio>

// The program: its exit code is 0 at a normal end, 1 when the command line, a volume or the script fails.
int runDataShell(int argc, char** argv);

// A word of the command line that says how the volume after it is opened, with the access given to
// J::Database::open and whether the file may be missing.
struct AccessWord {
  const char* word;
  unsigned int access;
  bool mayCreate;
};
// The access word that the argument is, in any case; null when it is none.
const AccessWord* findAccessWord(const char* argument);

// What readAndExecute tells its caller.
enum ReadResult : int { kQuitRead = -1, kLineRead = 0, kInputEnded = 1 };
// Reads one logical line and carries it out; the words "quit", "end" and "exit" end the run.
ReadResult readAndExecute(std::FILE* input);

// Whether commands print extra information (timings, success messages).
bool shellVerbose();
// Whether the file can be opened for reading.
bool fileExists(const char* path);
// The file's size in bytes; 0 when it cannot be opened.
unsigned int fileSize(const char* path);
