// Seen by the generated parser before its own definitions: its two reports in the shell's words, and the
// report function that prints them.
#pragma once

struct JDSCommand;

// The parser's texts: its stack overflow is "parser stack overflow", as the shell has always said.
const char* parserMessage(const char* message);
#define YY_(message) parserMessage(message)

void jdserror(JDSCommand& record, void* scanner, const char* message);
