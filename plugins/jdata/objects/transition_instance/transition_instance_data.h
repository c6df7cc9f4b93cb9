// The property snapshot of a transition instance: the instance's. Transition instances are never made or
// deleted through undo: those steps do nothing.
#pragma once

#include "instance/instance_data.h"

namespace JEditor {

class TransitionInstanceData : public InstanceData {
 public:
  TransitionInstanceData();
  ~TransitionInstanceData() override;

  J::Object create() override;
  J::Object find() override;
  void destroy() override;
};

}  // namespace JEditor
