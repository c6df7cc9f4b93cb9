// The process's registry of drivers by kind and exact name, and the loading of driver libraries by name.
// Drivers register from static objects while their library loads, so the registry is made on first use; a
// registered driver is never removed, and a loaded driver library stays loaded. Safe from any thread.
#pragma once

#include "jdevices/driver.h"
#include "jdevices/export.h"

namespace J {

class JDEVICES_API DriverManager {
 public:
  // Files the driver under the kind and its name. The driver is not owned: it must outlive every lookup.
  static void add(const char* kind, Driver* driver);
  // The first driver filed under exactly that kind and name, or null. The first lookup that finds none loads
  // the kit's driver libraries (unless the setting "JDevices.LoadDriverLibraries" is 0) and looks again.
  static Driver* lookup(const char* kind, const char* name);
  // Loads the driver library lib<name>.so from the kit's library folders (by the full path found, as every
  // library of the kit is loaded), which registers its drivers. False, with a log line, for a name that holds
  // a path separator or is empty, or when the library cannot be loaded.
  static bool loadLibrary(const char* name);
};

}  // namespace J
