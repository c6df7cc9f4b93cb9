// The command language of the data shell: one line of text is scanned into tokens, parsed into the current
// command record and handed to the routine of its kind.
#pragma once

#include "jds/command.h"
#include "jutils/string.h"

// Drops the previous record and parses the text into a new one. False after the parser's report, printed on
// the standard output as "## error: <message>" (with the line counter once it is not 0).
bool parseCommand(const char* text);
// The record of the last parse; routines that need it while they run reach it here.
JDSCommand& currentCommand();
// Runs the routine of the command's kind.
void executeCommand(JDSCommand& command);
// The word itself when it holds no "*"; else the files of its folder that match it, each with the folder as
// written and followed by a blank.
Utils::String expandWildcards(const char* word);
// Line feeds scanned since the process started.
int scannedLineCount();
