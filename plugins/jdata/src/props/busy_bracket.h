// The manager's engine-access mark held for the life of a scope.
#pragma once

#include "jemanager/manager.h"

namespace JEditor {

class BusyBracket {
 public:
  BusyBracket() : manager_(Manager::instance()) {
    if (manager_) manager_->beginBusy();
  }
  ~BusyBracket() {
    if (manager_) manager_->endBusy();
  }
  BusyBracket(const BusyBracket&) = delete;
  BusyBracket& operator=(const BusyBracket&) = delete;

 private:
  Manager* manager_;
};

}  // namespace JEditor
