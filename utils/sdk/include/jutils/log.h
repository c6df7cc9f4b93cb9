// The process-wide log, Log::theLog. A message has a class (error, warning, info, debug), a named category,
// a level, the source file and line, and a printf format with its arguments. Errors, warnings and information
// always print when their class has a logger; debug messages print only when their category is enabled and
// their level is not above the category's. Each class hands its lines to a logger of its own (loggers.h).
// The settings are read from the "JUtils.Log" keys of the configuration store when the log is made.
//
// By convention errors are logged at level -3, warnings at -2 and information at -1, so that their lines
// carry no level; debug messages use levels 0 and up.
//
// Any thread may log: a line is formatted, counted and handed to its logger under the log's lock, which the
// same thread may take again (a logger that logs), so lines are never torn or mixed. A message filtered out
// takes no lock.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "jutils/export.h"
#include "jutils/object.h"

namespace Utils {

enum class MessageClass : int { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// Turns a format and its arguments into one line of output.
class JUTILS_API Logger : public Object {
 public:
  ~Logger() override;
  virtual void print(MessageClass messageClass, const char* format, va_list args) = 0;
};

class JUTILS_API Log : public Object {
 public:
  // The log, made on first use; it lives until the process ends. Making it also routes the reports of the
  // system interface into it in category "utils": its notices as information, its details (library loads,
  // for one) as debug messages of level 0.
  static Log* theLog();
  // The shared logger on the standard error stream that every class starts with.
  static Ref<Logger> theDefaultLogger();

  // Every class on the default logger, level 0, disabled, verbosity 0; then the configuration.
  Log();
  ~Log() override;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Reads the "JUtils.Log" keys of the configuration store and applies them.
  void initialiseFromConfig();
  // Creates or updates the categories of a list of names separated by ":"; a name may end in "#" and a level.
  // A category gets that level (else the log's), the enable flag given and the log's verbosity.
  void enableCategories(const char* list, bool enabled);

  // The index of a category, made on first use with the log's level, enable flag and verbosity. Names are
  // compared exactly. The forms with more arguments set those values on the category, new or not.
  int getCategory(const char* name);
  int getCategory(const char* name, int level, bool enabled);
  int getCategory(const char* name, int level, bool enabled, unsigned int verbosity);
  // The category's name, or null for an index that is not a category.
  const char* getCategory(int index) const;

  bool willPrint(MessageClass messageClass, int category, int level) const;
  bool willPrint(MessageClass messageClass, const char* category, int level);

  void print(MessageClass messageClass, int category, int level, const char* file, int line, const char* format,
             ...) __attribute__((format(printf, 7, 8)));
  void print(MessageClass messageClass, const char* category, int level, const char* file, int line,
             const char* format, ...) __attribute__((format(printf, 7, 8)));
  void vprint(MessageClass messageClass, int category, int level, const char* file, int line, const char* format,
              va_list args) __attribute__((format(printf, 7, 0)));
  void vprint(MessageClass messageClass, const char* category, int level, const char* file, int line,
              const char* format, va_list args) __attribute__((format(printf, 7, 0)));

  // The log holds a reference to each class's logger.
  unsigned int setLogger(const Ref<Logger>& logger);
  unsigned int setLogger(MessageClass messageClass, const Ref<Logger>& logger);
  Ref<Logger> logger(MessageClass messageClass) const;

  // The log-wide values, which new categories take; setting one sets it on every existing category too.
  unsigned int setLevel(int level);
  unsigned int setEnabled(bool enabled);
  unsigned int setVerbosity(unsigned int verbosity);
  int level() const;
  bool enabled() const;
  unsigned int verbosity() const;

  unsigned int setLevel(int category, int level);
  unsigned int setEnabled(int category, bool enabled);
  unsigned int setVerbosity(int category, unsigned int verbosity);
  int level(int category) const;
  bool enabled(int category) const;
  unsigned int verbosity(int category) const;

  // The numbers of messages printed in the classes error, warning, info and debug.
  void logStats(unsigned int& errors, unsigned int& warnings, unsigned int& infos, unsigned int& debugs) const;
  void resetLogStats();

 private:
  struct Category;
  struct ClassEntry;
  class Impl;

  // Whether a message of a valid category and class prints.
  bool allows(MessageClass messageClass, int category, int level) const;
  const Category& category(int index) const;
  Category& category(int index);
  int findCategory(const char* name, uint32_t from) const;
  void printLine(MessageClass messageClass, int category, int level, const char* file, int line,
                 const char* format, va_list args);

  Impl* impl_;
};

// A recorded call site: the log (null for Log::theLog at print time), the line, the file and the class.
class JUTILS_API LineLog {
 public:
  LineLog(Log* log, int line, const char* file, MessageClass messageClass)
      : log_(log), line_(line), file_(file), class_(messageClass) {}

  // Prints when the log's willPrint allows it; tells whether it printed.
  bool print(int category, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
  bool print(const char* category, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));

  Log* log_;
  int line_;
  const char* file_;
  MessageClass class_;
};

// A recorded call site with its level.
class JUTILS_API LineLogLevel : public LineLog {
 public:
  LineLogLevel(Log* log, int line, const char* file, MessageClass messageClass, int level)
      : LineLog(log, line, file, messageClass), level_(level) {}

  bool print(int category, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool print(const char* category, const char* format, ...) __attribute__((format(printf, 3, 4)));

  int level_;
};

}  // namespace Utils
