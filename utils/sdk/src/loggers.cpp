/*
 * Carries finished log lines to their destinations: nowhere, a standard stream, a file, standard
 * error or a message-box function. The file, debugger and message-box loggers expand the format
 * into a buffer on the stack through formatOutputLine, while StdLogger prints straight to its
 * stream without a length limit.
 */
#include "jutils/loggers.h"

#include <stdio.h>
#include <string.h>

#include "jsys/print.h"

namespace Utils {

namespace {

// Lines of the file, debugger and message-box loggers: at most 478 characters, then the line end.
constexpr size_t kLineCharacters = 478;

// A line of output on the printing thread's stack.
struct OutputLine {
  // 478 characters, two for the longest line end "\r\n" and one for the terminator make 481.
  char text[kLineCharacters + 3];
};

// Formats the line and appends the line end; returns the text.
const char* formatOutputLine(OutputLine& line, const char* format, va_list args, const char* lineEnd) {
  // The bound counts the terminator, so a longer line is cut at 478 characters and strcat still
  // has room for the line end.
  JIF_vsnprintf(line.text, kLineCharacters + 1, format, args);
  strcat(line.text, lineEnd);
  return line.text;
}

void writeDebuggerOutput(const char* text) {
  fputs(text, stderr);
  fflush(stderr);
}

void showOnStandardError(const char*, const char* text) { writeDebuggerOutput(text); }

// Not null at any time, because setMessageBox puts showOnStandardError in place of null; print
// therefore calls it untested.
DialogLogger::MessageBox messageBox = showOnStandardError;

char* copyText(const char* text) {
  const size_t size = strlen(text) + 1;
  char* const copy = new char[size];
  memcpy(copy, text, size);
  return copy;
}

}  // namespace

void NullLogger::print(MessageClass, const char*, va_list) {}

StdLogger::StdLogger(Channel channel) : channel_(channel) {}

void StdLogger::print(MessageClass, const char* format, va_list args) {
  FILE* const stream = channel_ == Output ? stdout : stderr;
  // Keeps the text and its newline together when other threads use the stream. The stream's lock
  // is recursive, so the calls inside do not block.
  flockfile(stream);
  vfprintf(stream, format, args);
  fputc('\n', stream);
  fflush(stream);
  funlockfile(stream);
}

// Open flags of the files: 2 empties the file, 4 keeps it; both create a missing file.
FileLogger::FileLogger(const char* fileName, OpenMode mode) : file_(JIF_Open(fileName, mode == Replace ? 2 : 4)) {
  if (valid() && mode != Replace) JIF_LSeek(file_, 0, 2);
}

FileLogger::~FileLogger() {
  if (valid()) JIF_Close(file_);
}

void FileLogger::print(MessageClass, const char* format, va_list args) {
  // A file that did not open turns the logger into one that drops its lines.
  if (!valid()) return;
  OutputLine output;
  const char* const line = formatOutputLine(output, format, args, "\r\n");
  JIF_Write(file_, line, static_cast<int32_t>(strlen(line)));
  JIF_Flush(file_);
}

// The prefix is copied, so the caller's text need not outlive the call. Without one, the start and
// finish lines and the ": " before each line are left out.
SystemLogger::SystemLogger(const char* prefix) : prefix_(prefix ? copyText(prefix) : nullptr) {
  if (!prefix_) return;
  writeDebuggerOutput(prefix_);
  writeDebuggerOutput(": Initialised\n");
}

SystemLogger::~SystemLogger() {
  if (!prefix_) return;
  writeDebuggerOutput(prefix_);
  writeDebuggerOutput(": Finish\n");
  delete[] prefix_;
}

void SystemLogger::print(MessageClass, const char* format, va_list args) {
  OutputLine output;
  const char* const line = formatOutputLine(output, format, args, "\n");
  if (prefix_) {
    writeDebuggerOutput(prefix_);
    writeDebuggerOutput(": ");
  }
  writeDebuggerOutput(line);
}

DialogLogger::MessageBox DialogLogger::setMessageBox(MessageBox box) {
  const MessageBox previous = messageBox;
  messageBox = box ? box : showOnStandardError;
  return previous;
}

void DialogLogger::print(MessageClass, const char* format, va_list args) {
  OutputLine output;
  messageBox("Error", formatOutputLine(output, format, args, "\n"));
}

}  // namespace Utils
