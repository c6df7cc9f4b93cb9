/*
 * Keeps one process-wide list of drivers behind a mutex and searches it in the order of
 * registration. A lookup that misses may load the kit's driver libraries, whose static objects
 * call back into add, and then searches once more. The mutex is held only around the list itself
 * and not while a library loads, so those registrations can take it.
 */
#include "jdevices/driver_manager.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "jsys/config.h"
#include "jsys/library.h"
#include "jsys/sync.h"
#include "jutils/log.h"

namespace J {

namespace {

const char kSourceFile[] = "platform/jdevices/driver_manager";

struct Entry {
  std::string kind;
  Driver* driver;
};

class Registry {
 public:
  Registry() : mutex_(JIF_CreateMutex()) {}
  ~Registry() { JIF_DestroyMutex(mutex_); }

  void add(const char* kind, Driver* driver) {
    JIF_EnterMutex(mutex_);
    entries_.push_back({kind, driver});
    JIF_ExitMutex(mutex_);
  }

  Driver* lookup(const char* kind, const char* name) const {
    Driver* found = nullptr;
    JIF_EnterMutex(mutex_);
    for (const Entry& entry : entries_) {
      // The name is read through the driver on each search, so a registered driver must stay
      // alive. The first match wins over later duplicates.
      if (entry.kind == kind && std::strcmp(entry.driver->name(), name) == 0) {
        found = entry.driver;
        break;
      }
    }
    JIF_ExitMutex(mutex_);
    return found;
  }

 private:
  JIF_Mutex* mutex_;
  std::vector<Entry> entries_;
};

// Made on first use: drivers of other libraries register from their static objects, whatever the order in
// which the libraries' static objects are built.
Registry& registry() {
  static Registry drivers;
  return drivers;
}

// The kit's driver libraries, loaded beside the kit's libraries on the first lookup that misses.
const char* const kKitDriverLibraries[] = {"jdeviceswin32", "JDisplayDX8", "JSoundDX8"};

bool kitDriverLoadingOn() {
  int32_t on = 1;
  // Only a setting that is read successfully and is 0 turns loading off; a failed read leaves it
  // on.
  return JIF_GetConfigNumber("JDevices.LoadDriverLibraries", &on) != 0 || on != 0;
}

// True when this call loaded them; a library the kit lacks is skipped with a note in the log.
bool loadKitDriversOnce() {
  static std::atomic<bool> loaded{false};
  // The flag is set last, so a miss while the setting is off does not use up the single load. The
  // exchange lets one thread through when several miss together.
  if (loaded.load() || !kitDriverLoadingOn() || loaded.exchange(true)) return false;
  for (const char* name : kKitDriverLibraries) {
    JIF_Library library = nullptr;
    const std::string baseName = std::string("lib") + name;
    if (JIF_ImportExternal(baseName.c_str(), &library) != 0) {
      Utils::Log::theLog()->print(Utils::MessageClass::Info, "jdevices", -1, kSourceFile, __LINE__,
                                  "DriverManager: no driver library %s: %s", name, JIF_ImportError());
    }
  }
  return true;
}

// Refuses both kinds of slash; the caller must have ruled out null.
bool isPlainName(const char* name) {
  return *name != '\0' && std::strpbrk(name, "/\\") == nullptr;
}

}  // namespace

void DriverManager::add(const char* kind, Driver* driver) {
  // A null here would break the std::string built from the kind or the strcmp on the name.
  if (kind && driver && driver->name()) registry().add(kind, driver);
}

Driver* DriverManager::lookup(const char* kind, const char* name) {
  if (!kind || !name) return nullptr;
  Driver* found = registry().lookup(kind, name);
  if (found || !loadKitDriversOnce()) return found;
  return registry().lookup(kind, name);
}

bool DriverManager::loadLibrary(const char* name) {
  if (!name || !isPlainName(name)) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "jdevices", -3, kSourceFile, __LINE__,
                                "DriverManager: refused driver library name '%s'", name ? name : "(null)");
    return false;
  }
  // "jdevicesprobe" becomes "libjdevicesprobe".
  const std::string baseName = std::string("lib") + name;
  JIF_Library library = nullptr;
  if (JIF_ImportExternal(baseName.c_str(), &library) != 0) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "jdevices", -3, kSourceFile, __LINE__,
                                "DriverManager: can't load driver library %s: %s", name, JIF_ImportError());
    return false;
  }
  return true;
}

}  // namespace J
