// Marks the editor busy for as long as it lives, so that no engine tick runs in the middle of an engine-side
// scan or change; nothing without a manager.
#pragma once

#include "jemanager/manager.h"

namespace JEditor {

class BusyMark {
 public:
  BusyMark() : manager_(Manager::instance()) {
    if (manager_) manager_->beginBusy();
  }
  ~BusyMark() {
    if (manager_) manager_->endBusy();
  }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  Manager* manager_;
};

}  // namespace JEditor
