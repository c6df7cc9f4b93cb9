// For the tests of numbers read and written under a process locale that writes decimals with a comma: the
// German locale, made with localedef into a folder of the test's own when the system has none installed.
#pragma once

#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace JkitTesting {

// Sets the categories to "de_DE.UTF-8", made in `folder` (which LOCPATH then names) when the system has no
// such locale: false when it can be neither found nor made. `restoreLocale` takes the settings back.
inline bool useCommaLocale(int category, const std::string& folder) {
  if (setlocale(category, "de_DE.UTF-8")) return true;
  const std::string locales = folder + "/locales";
  mkdir(locales.c_str(), 0700);
  const std::string command = "localedef -c -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", locales.c_str(), 1);
  if (setlocale(category, "de_DE.UTF-8")) return true;
  unsetenv("LOCPATH");
  return false;
}

inline void restoreLocale(int category) {
  setlocale(category, "C");
  unsetenv("LOCPATH");
}

}  // namespace JkitTesting
