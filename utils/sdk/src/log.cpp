/*
 * Filters log messages, builds their lines and passes them to the logger of their message class. A
 * print call turns a category name into an index, tests class and category without a lock, and
 * then printLine builds the head and the caller's format under the log's lock and gives both
 * format and arguments to the logger. The process-wide log is made on first use and takes its
 * settings from the configuration. Categories are added on first mention and stay until the log is
 * destroyed, so an index remains good.
 */
#include "jutils/log.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>

#include "jsys/assertion.h"
#include "jsys/config.h"
#include "jsys/coop.h"
#include "jsys/print.h"
#include "jsys/report.h"
#include "jsys/task.h"
#include "jutils/c_locale.h"
#include "jutils/loggers.h"

namespace Utils {

// The values of a category are read without the lock by the filter of every thread; the name never changes.
struct Log::Category {
  // A copy owned by the category; the log's destructor frees it.
  char* name;
  std::atomic<bool> enabled;
  std::atomic<int> level;
  std::atomic<unsigned int> verbosity;
};

// A class's logger changes under the lock; whether it has one is read without it.
struct Log::ClassEntry {
  Ref<Logger> logger;
  std::atomic<bool> hasLogger{false};
  const char* name = nullptr;
  unsigned int count = 0;

  // Keeps the flag in step with the pointer. Apart from the log's constructor, callers hold the
  // lock, since readers of the pointer rely on it.
  void setLogger(const Ref<Logger>& chosen) {
    logger = chosen;
    hasLogger = static_cast<bool>(chosen);
  }
};

namespace {

// Entries that threads read while another adds one (the categories): slots in blocks that never move, block b
// holding 64 << b slots, and an entry published by the count after its slot is filled.
template <class Entry>
class PublishedTable {
 public:
  PublishedTable() : blocks_(), count_(0) {}
  // Frees the blocks of slots but not the entries; their owner must delete those first, as ~Log
  // does.
  ~PublishedTable() {
    for (Entry**& block : blocks_) delete[] block;
  }
  PublishedTable(const PublishedTable&) = delete;
  PublishedTable& operator=(const PublishedTable&) = delete;

  // The acquire pairs with the release in add: a thread that sees a count of n also sees the first
  // n slots filled and their blocks in place.
  uint32_t count() const { return count_.load(std::memory_order_acquire); }
  // A published entry, index below count().
  Entry* at(uint32_t index) const {
    const Slot slot = slotOf(index);
    return blocks_[slot.block][slot.offset];
  }
  // One writer at a time (the log's lock).
  uint32_t add(Entry* entry) {
    const uint32_t index = count_.load(std::memory_order_relaxed);
    const Slot slot = slotOf(index);
    // A block is allocated when its first slot is needed: index 64 brings in block 1 with its 128
    // slots.
    if (!blocks_[slot.block]) blocks_[slot.block] = new Entry*[kFirstBlock << slot.block];
    blocks_[slot.block][slot.offset] = entry;
    // Must come last, as it makes the entry visible to readers that hold no lock.
    count_.store(index + 1, std::memory_order_release);
    return index;
  }

 private:
  static constexpr uint32_t kFirstBlock = 64;
  struct Slot {
    uint32_t block;
    uint32_t offset;
  };
  // Blocks before b hold 64 * (2^b - 1) slots.
  static Slot slotOf(uint32_t index) {
    // Index 63 gives 63 / 64 + 1 = 1, so block 0, offset 63. Index 64 gives 2, so block 1, offset
    // 64 - 64 = 0. Index 192 gives 4, so block 2, offset 192 - 192 = 0. The added 1 also keeps
    // zero away from __builtin_clz, which is undefined for it.
    const uint32_t block = 31 - static_cast<uint32_t>(__builtin_clz(index / kFirstBlock + 1));
    return {block, index - kFirstBlock * ((uint32_t{1} << block) - 1)};
  }

  // 27 blocks cover every 32-bit index: the largest, 4294967295, gives 2^26 in slotOf and so block
  // 26.
  Entry** blocks_[27];
  std::atomic<uint32_t> count_;
};

}  // namespace

class Log::Impl {
 public:
  // Serialises the printing of lines and every change of the log's settings. Recursive, so that a logger
  // whose output logs does not stop its own thread.
  mutable std::recursive_mutex lock;
  PublishedTable<Category> categories;
  ClassEntry classes[4];
  std::atomic<bool> enabled{false};
  std::atomic<int> level{0};
  std::atomic<unsigned int> verbosity{0};
};

namespace {

using LogLock = std::lock_guard<std::recursive_mutex>;

constexpr size_t kLineCharacters = 480;

// In the order of the MessageClass values, since the class number is the index here, in
// Impl::classes and in logStats.
const char* const kClassNames[] = {"error", "warning", "info", "debug"};

// Builds the format handed to a logger, cut at the buffer's size. Texts of the head are taken literally:
// each "%" in them is written as "%%", and never cut in half.
class LineFormat {
 public:
  LineFormat(char* buffer, size_t characters) : buffer_(buffer), characters_(characters), used_(0), full_(false) {
    buffer_[0] = '\0';
  }

  void literal(const char* text) {
    for (; *text && !full_; ++text) {
      if (*text == '%') {
        put("%%", 2);
      } else {
        put(text, 1);
      }
    }
  }

  void number(const char* format, int value) {
    // The longest text, "[-2147483648]", takes 13 characters and the terminator.
    char text[16];
    JIF_snprintf(text, sizeof text, format, value);
    literal(text);
  }

  // Seconds 12.5, task 3 and cooperative task 4 give "|12.500000|3|4|", which also closes the head
  // of the line.
  void times(double seconds, int task, int coopTask) {
    char text[64];
    JIF_snprintf(text, sizeof text, "|%lf|%d|%d|", seconds, task, coopTask);
    literal(text);
  }

  // The caller's format, whose directives the logger expands.
  void format(const char* text) {
    for (; *text && !full_; ++text) put(text, 1);
  }

 private:
  // Adds the piece whole or not at all. Once one does not fit, full_ stops the callers' loops;
  // otherwise a shorter piece after a refused "%%" could still fit and the text would have a hole.
  void put(const char* text, size_t size) {
    if (used_ + size > characters_) {
      full_ = true;
      return;
    }
    memcpy(buffer_ + used_, text, size);
    used_ += size;
    buffer_[used_] = '\0';
  }

  char* buffer_;
  size_t characters_;
  size_t used_;
  bool full_;
};

// The copy belongs to the caller, who frees it with delete[].
char* copyText(const char* text, size_t length) {
  char* const copy = new char[length + 1];
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// A level written after "#": decimal, as atoi reads it, kept within the range of int.
int parseLevel(const char* text) {
  // Text without leading digits gives 0, and "12ab" gives 12. The clamps matter where long is
  // wider than int.
  const long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

[[noreturn]] void failAssertion(const char* expression, int line) { JfAssert__(expression, "utils/sdk/log", line); }

// The text goes through "%s", so a percent sign in it is not read as a directive. A level of -1
// leaves the "[level]" part out of the line.
void logReport(const char* text) {
  Log::theLog()->print(MessageClass::Info, "utils", -1, "utils/sdk/log", __LINE__, "%s", text);
}

// As a Debug message at level 0, it prints only if the category "utils" is enabled and its level
// is 0 or more.
void logReportDetail(const char* text) {
  Log::theLog()->print(MessageClass::Debug, "utils", 0, "utils/sdk/log", __LINE__, "%s", text);
}

// The hooks go in after the log is built because they call theLog(): a report from the constructor
// would otherwise enter the initialisation of its static a second time. The extra reference keeps
// the log alive however often others take and drop theirs.
Log* makeTheLog() {
  Log* const log = new Log;
  log->incRef();
  JIF_SetReportHook(logReport);
  JIF_SetDetailHook(logReportDetail);
  return log;
}

Logger* makeDefaultLogger() {
  Logger* const logger = new StdLogger(StdLogger::Error);
  logger->incRef();
  return logger;
}

// The logger the "JUtils.Log.Logger" key names, or null to keep the default.
Ref<Logger> configuredLogger() {
  char kind[256];
  JIF_GetConfigString("JUtils.Log.Logger", kind, sizeof kind);
  if (strcmp(kind, "file") == 0) {
    char fileName[1024];
    // Without a file name the default logger stays, just as it does for a kind not listed here.
    if (JIF_GetConfigString("JUtils.Log.Filename", fileName, sizeof fileName) != 0) return Ref<Logger>();
    char mode[256];
    JIF_GetConfigString("JUtils.Log.FileOpenMode", mode, sizeof mode);
    return Ref<Logger>(
        new FileLogger(fileName, strcmp(mode, "replace") == 0 ? FileLogger::Replace : FileLogger::Keep));
  }
  if (strcmp(kind, "windebug") == 0) return Ref<Logger>(new SystemLogger);
  if (strcmp(kind, "null") == 0) return Ref<Logger>(new NullLogger);
  return Ref<Logger>();
}

}  // namespace

Logger::~Logger() = default;

// The lookups and the filter are inline.
inline const Log::Category& Log::category(int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= impl_->categories.count()) {
    failAssertion("i < size()", __LINE__);
  }
  return *impl_->categories.at(static_cast<uint32_t>(index));
}

inline Log::Category& Log::category(int index) {
  return const_cast<Category&>(static_cast<const Log*>(this)->category(index));
}

namespace {

inline int classIndex(MessageClass messageClass) {
  const int index = static_cast<int>(messageClass);
  if (index < 0 || index >= 4) failAssertion("i < size()", __LINE__);
  return index;
}

}  // namespace

// Takes no lock, so that a message filtered out costs only these tests.
inline bool Log::allows(MessageClass messageClass, int index, int level) const {
  const Category& checked = category(index);
  if (!impl_->classes[classIndex(messageClass)].hasLogger.load(std::memory_order_relaxed)) return false;
  return messageClass != MessageClass::Debug ||
         (checked.enabled.load(std::memory_order_relaxed) && level <= checked.level.load(std::memory_order_relaxed));
}

Log* Log::theLog() {
  static Log* const log = makeTheLog();
  return log;
}

Ref<Logger> Log::theDefaultLogger() {
  static Logger* const logger = makeDefaultLogger();
  return Ref<Logger>(logger);
}

// Loggers and class names are set before the configuration is read, so that the log is complete
// without any keys and a configured logger can replace the default one.
Log::Log() : impl_(new Impl) {
  const Ref<Logger> defaultLogger = theDefaultLogger();
  for (int i = 0; i < 4; ++i) {
    impl_->classes[i].setLogger(defaultLogger);
    impl_->classes[i].name = kClassNames[i];
  }
  initialiseFromConfig();
}

Log::~Log() {
  for (uint32_t i = 0; i < impl_->categories.count(); ++i) {
    delete[] impl_->categories.at(i)->name;
    delete impl_->categories.at(i);
  }
  delete impl_;
}

// The order matters: setLevel, setVerbosity and setEnabled overwrite the values of existing
// categories, and listed categories take the log's level and verbosity as their defaults. The list
// is therefore handled after them.
void Log::initialiseFromConfig() {
  int32_t number;
  if (JIF_GetConfigNumber("JUtils.Log.Level", &number) == 0) setLevel(number);
  if (JIF_GetConfigNumber("JUtils.Log.Verbosity", &number) == 0) setVerbosity(static_cast<unsigned int>(number));

  int32_t enabledValue = 0;
  const bool enabledSet = JIF_GetConfigNumber("JUtils.Log.Enabled", &enabledValue) == 0;
  // With the key unset or 1, the log starts disabled and just the listed categories are enabled. 2
  // enables both. 0, 3 and above disable both.
  setEnabled(enabledSet && enabledValue == 2);
  const bool listedEnabled = !enabledSet || (enabledValue != 0 && enabledValue < 3);

  char list[1024];
  if (JIF_GetConfigString("JUtils.Log.Categories", list, sizeof list) == 0) enableCategories(list, listedEnabled);

  const Ref<Logger> chosen = configuredLogger();
  if (chosen) setLogger(chosen);
}

// Names are separated by ":" and may carry a level: "net#3:disk" sets net to level 3 and disk to
// the log's level. Empty names are skipped. The last "#" counts, so "a#b#2" is category "a#b" at
// level 2, and a "#" with nothing after it stays part of the name.
void Log::enableCategories(const char* list, bool enabled) {
  for (const char* start = list; *start;) {
    const char* end = strchr(start, ':');
    if (!end) end = start + strlen(start);
    if (end > start) {
      char* const name = copyText(start, static_cast<size_t>(end - start));
      char* const hash = strrchr(name, '#');
      int level = this->level();
      if (hash && hash[1]) {
        *hash = '\0';
        level = parseLevel(hash + 1);
      }
      getCategory(name, level, enabled, verbosity());
      delete[] name;
    }
    start = *end ? end + 1 : end;
  }
}

// The first category of that name from the index `from` on, among those published; -1 when there is none.
int Log::findCategory(const char* name, uint32_t from) const {
  const uint32_t count = impl_->categories.count();
  for (uint32_t i = from; i < count; ++i) {
    if (strcmp(impl_->categories.at(i)->name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

int Log::getCategory(const char* name) {
  const int found = findCategory(name, 0);
  if (found >= 0) return found;
  const LogLock locked(impl_->lock);
  // Another thread may have added the name between the first search and the lock. Without this
  // second search the same name could get two entries.
  const int addedMeanwhile = findCategory(name, 0);
  if (addedMeanwhile >= 0) return addedMeanwhile;
  // Filled completely before add publishes it. The log's values are read under the lock, so a
  // setLevel running at the same time either comes first or finds the new category in its loop.
  Category* const added = new Category{copyText(name, strlen(name)), {enabled()}, {level()}, {verbosity()}};
  return static_cast<int>(impl_->categories.add(added));
}

int Log::getCategory(const char* name, int level, bool enabled) {
  return getCategory(name, level, enabled, verbosity());
}

int Log::getCategory(const char* name, int level, bool enabled, unsigned int verbosity) {
  // The inner getCategory takes the lock again, which the recursive mutex allows. Holding it
  // throughout keeps the values of two callers from mixing.
  const LogLock locked(impl_->lock);
  const int index = getCategory(name);
  Category& found = category(index);
  found.level = level;
  found.enabled = enabled;
  found.verbosity = verbosity;
  return index;
}

// The text returned lives as long as the log. An unknown index gives null instead of the
// assertion.
const char* Log::getCategory(int index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= impl_->categories.count()) return nullptr;
  return impl_->categories.at(static_cast<uint32_t>(index))->name;
}

bool Log::willPrint(MessageClass messageClass, int index, int level) const {
  if (index < 0 || static_cast<uint32_t>(index) >= impl_->categories.count()) return false;
  return allows(messageClass, index, level);
}

// Adds the category if the name is new, so even asking has an effect.
bool Log::willPrint(MessageClass messageClass, const char* name, int level) {
  return willPrint(messageClass, getCategory(name), level);
}

void Log::print(MessageClass messageClass, int index, int level, const char* file, int line, const char* format,
                ...) {
  if (!allows(messageClass, index, level)) return;
  va_list args;
  va_start(args, format);
  printLine(messageClass, index, level, file, line, format, args);
  va_end(args);
}

void Log::print(MessageClass messageClass, const char* name, int level, const char* file, int line,
                const char* format, ...) {
  const int index = getCategory(name);
  if (!allows(messageClass, index, level)) return;
  va_list args;
  va_start(args, format);
  printLine(messageClass, index, level, file, line, format, args);
  va_end(args);
}

void Log::vprint(MessageClass messageClass, int index, int level, const char* file, int line, const char* format,
                 va_list args) {
  if (allows(messageClass, index, level)) printLine(messageClass, index, level, file, line, format, args);
}

void Log::vprint(MessageClass messageClass, const char* name, int level, const char* file, int line,
                 const char* format, va_list args) {
  vprint(messageClass, getCategory(name), level, file, line, format, args);
}

// The line is built on the caller's stack, so that a logger that logs again builds its own.
void Log::printLine(MessageClass messageClass, int index, int level, const char* file, int line,
                    const char* format, va_list args) {
  const CLocaleScope cLocale;
  const unsigned int verbosity = this->verbosity();
  char lineBuffer[kLineCharacters + 1];
  LineFormat built(lineBuffer, kLineCharacters);
  // Held until the logger returns, so lines of different threads reach it one at a time.
  const LogLock locked(impl_->lock);
  ClassEntry& entry = impl_->classes[classIndex(messageClass)];
  // Counts messages that passed the filter; those filtered out do not appear in logStats.
  ++entry.count;
  built.literal(entry.name);
  if (level >= 0) built.number("[%d]", level);
  built.literal("|");
  built.literal(category(index).name);
  if (verbosity >= 1) {
    built.literal("|");
    built.literal(file);
    built.number(":%d", line);
  }
  if (verbosity >= 2) {
    built.times(JIF_ZeroBasedTime(), static_cast<int>(JIF_CurrentTaskId()), JIF_CurrentTaskIdCoop());
  } else {
    built.literal("|");
  }
  built.format(format);
  // The copy holds a reference, so the logger survives its own print even if that call installs
  // another logger on this thread. The test for null is needed because the filter looked without
  // the lock.
  const Ref<Logger> logger = entry.logger;
  if (logger) logger->print(messageClass, lineBuffer, args);
}

// A null logger switches the classes off, since allows then refuses their messages.
unsigned int Log::setLogger(const Ref<Logger>& logger) {
  const LogLock locked(impl_->lock);
  for (ClassEntry& entry : impl_->classes) entry.setLogger(logger);
  return 0;
}

unsigned int Log::setLogger(MessageClass messageClass, const Ref<Logger>& logger) {
  const LogLock locked(impl_->lock);
  impl_->classes[classIndex(messageClass)].setLogger(logger);
  return 0;
}

// The reference is copied under the lock, so a setLogger on another thread cannot release the
// logger halfway through.
Ref<Logger> Log::logger(MessageClass messageClass) const {
  const LogLock locked(impl_->lock);
  return impl_->classes[classIndex(messageClass)].logger;
}

int Log::level() const { return impl_->level.load(std::memory_order_relaxed); }

bool Log::enabled() const { return impl_->enabled.load(std::memory_order_relaxed); }

unsigned int Log::verbosity() const { return impl_->verbosity.load(std::memory_order_relaxed); }

// Also overwrites levels set for single categories, so those must be set again afterwards.
// Categories added later start with this level.
unsigned int Log::setLevel(int level) {
  const LogLock locked(impl_->lock);
  impl_->level = level;
  for (uint32_t i = 0; i < impl_->categories.count(); ++i) impl_->categories.at(i)->level = level;
  return 0;
}

unsigned int Log::setEnabled(bool enabled) {
  const LogLock locked(impl_->lock);
  impl_->enabled = enabled;
  for (uint32_t i = 0; i < impl_->categories.count(); ++i) impl_->categories.at(i)->enabled = enabled;
  return 0;
}

unsigned int Log::setVerbosity(unsigned int verbosity) {
  const LogLock locked(impl_->lock);
  impl_->verbosity = verbosity;
  for (uint32_t i = 0; i < impl_->categories.count(); ++i) impl_->categories.at(i)->verbosity = verbosity;
  return 0;
}

// Needs no lock: the value is atomic and the category stays in place. An unknown index fails the
// assertion.
unsigned int Log::setLevel(int index, int level) {
  category(index).level = level;
  return 0;
}

unsigned int Log::setEnabled(int index, bool enabled) {
  category(index).enabled = enabled;
  return 0;
}

unsigned int Log::setVerbosity(int index, unsigned int verbosity) {
  category(index).verbosity = verbosity;
  return 0;
}

int Log::level(int index) const { return category(index).level; }

bool Log::enabled(int index) const { return category(index).enabled; }

unsigned int Log::verbosity(int index) const { return category(index).verbosity; }

void Log::logStats(unsigned int& errors, unsigned int& warnings, unsigned int& infos, unsigned int& debugs) const {
  const LogLock locked(impl_->lock);
  errors = impl_->classes[0].count;
  warnings = impl_->classes[1].count;
  infos = impl_->classes[2].count;
  debugs = impl_->classes[3].count;
}

void Log::resetLogStats() {
  const LogLock locked(impl_->lock);
  for (ClassEntry& entry : impl_->classes) entry.count = 0;
}

// A null log_ means the process-wide log. Testing with willPrint first gives the return value, and
// makes an unknown category return false where vprint alone would fail its assertion.
bool LineLog::print(int category, int level, const char* format, ...) {
  Log* const log = log_ ? log_ : Log::theLog();
  if (!log->willPrint(class_, category, level)) return false;
  va_list args;
  va_start(args, format);
  log->vprint(class_, category, level, file_, line_, format, args);
  va_end(args);
  return true;
}

bool LineLog::print(const char* category, int level, const char* format, ...) {
  Log* const log = log_ ? log_ : Log::theLog();
  // Resolved once, so the name is searched for a single time and both calls below use the same
  // index.
  const int index = log->getCategory(category);
  if (!log->willPrint(class_, index, level)) return false;
  va_list args;
  va_start(args, format);
  log->vprint(class_, index, level, file_, line_, format, args);
  va_end(args);
  return true;
}

bool LineLogLevel::print(int category, const char* format, ...) {
  Log* const log = log_ ? log_ : Log::theLog();
  if (!log->willPrint(class_, category, level_)) return false;
  va_list args;
  va_start(args, format);
  log->vprint(class_, category, level_, file_, line_, format, args);
  va_end(args);
  return true;
}

bool LineLogLevel::print(const char* category, const char* format, ...) {
  Log* const log = log_ ? log_ : Log::theLog();
  const int index = log->getCategory(category);
  if (!log->willPrint(class_, index, level_)) return false;
  va_list args;
  va_start(args, format);
  log->vprint(class_, index, level_, file_, line_, format, args);
  va_end(args);
  return true;
}

}  // namespace Utils
