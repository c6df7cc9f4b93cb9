// The loggers a message class of the log can hand its lines to: nothing, the standard streams, a file, the
// debugger output and a message box. This system has no debugger output and no message box of its own: both
// write to the standard error stream, and a GUI replaces the message box through its hook.
#pragma once

#include <stdarg.h>

#include "jsys/file.h"
#include "jutils/export.h"
#include "jutils/log.h"

namespace Utils {

class JUTILS_API NullLogger : public Logger {
 public:
  void print(MessageClass messageClass, const char* format, va_list args) override;
};

// Writes each line and a newline to its stream and flushes it.
class JUTILS_API StdLogger : public Logger {
 public:
  // 0 is the standard output stream; any other value the standard error stream.
  enum Channel : int { Output = 0, Error = 1 };

  explicit StdLogger(Channel channel = Error);
  void print(MessageClass messageClass, const char* format, va_list args) override;

  Channel channel_;
};

// Writes each line of at most 478 characters and CR LF to a file and flushes it. A logger whose file could
// not be opened prints nothing.
class JUTILS_API FileLogger : public Logger {
 public:
  // Replace empties the file when it is opened; Keep keeps its lines and writes after them.
  enum OpenMode : int { Replace = 0, Keep = 1 };

  FileLogger(const char* fileName, OpenMode mode);
  ~FileLogger() override;
  FileLogger(const FileLogger&) = delete;
  FileLogger& operator=(const FileLogger&) = delete;

  void print(MessageClass messageClass, const char* format, va_list args) override;
  bool valid() const { return file_ != JIF_INVALID_FILE; }

  JIF_FileHandle* file_;
};

// Writes each line of at most 478 characters and a newline to the debugger output, after the prefix and ": "
// when there is one. With a prefix it also writes "Initialised" when made and "Finish" when destroyed.
class JUTILS_API SystemLogger : public Logger {
 public:
  explicit SystemLogger(const char* prefix = nullptr);
  ~SystemLogger() override;
  SystemLogger(const SystemLogger&) = delete;
  SystemLogger& operator=(const SystemLogger&) = delete;

  void print(MessageClass messageClass, const char* format, va_list args) override;

  char* prefix_;
};

// Shows each line of at most 478 characters and a newline in a message box titled "Error" with an OK button.
class JUTILS_API DialogLogger : public Logger {
 public:
  // Shows a message box and returns when it is closed.
  typedef void (*MessageBox)(const char* title, const char* text);

  // Installs the message box (null restores the standard error stream) and returns the previous one.
  static MessageBox setMessageBox(MessageBox messageBox);

  void print(MessageClass messageClass, const char* format, va_list args) override;
};

}  // namespace Utils
