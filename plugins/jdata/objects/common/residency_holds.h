// The residency hints of the groups that markers hang under. A visualiser that attaches markers below a group
// asks the store to keep the group resident while it shows them and lets the group's subtree go when it
// stops. The store keeps one hint an object, so several visualisers of a group share it: the first gives it,
// the last takes it back, and the groups below that some visualiser still shows keep theirs.
#pragma once

#include "jserver/group.h"

namespace JEditor {

class ResidencyHolds {
 public:
  // Keeps the group resident (advice 2 for the group alone) while anyone holds it.
  static void hold(const J::Group& group);
  // The last holder lets the group and its subtree go as needed (advice 1 with its descendants); the held
  // groups below are kept again.
  static void release(const J::Group& group);
  // How many hold the group now.
  static int holders(const J::Group& group);
};

}  // namespace JEditor
