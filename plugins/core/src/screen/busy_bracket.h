// Engine access from the user interface waits for no tick: the manager's busy count brackets it while this
// lives.
#pragma once

#include "jemanager/manager.h"

namespace JEditor {

class BusyBracket {
 public:
  BusyBracket() {
    if (Manager* manager = Manager::instance()) manager->beginBusy();
  }
  ~BusyBracket() {
    if (Manager* manager = Manager::instance()) manager->endBusy();
  }
  BusyBracket(const BusyBracket&) = delete;
  BusyBracket& operator=(const BusyBracket&) = delete;
};

}  // namespace JEditor
