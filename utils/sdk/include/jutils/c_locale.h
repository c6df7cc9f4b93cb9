// Numbers are formatted in the C locale whatever locale a GUI sets: a CLocaleScope switches the calling
// thread to the C locale for its life.
#pragma once

#include <locale.h>

namespace Utils {

class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(cLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  static locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
  }

  locale_t previous_;
};

}  // namespace Utils
