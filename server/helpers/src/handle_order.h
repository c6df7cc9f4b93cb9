// The total order of engine handles (J::ObjectBase's <=) as the strict order that ordered sets and maps take.
#pragma once

#include "jserver/object.h"

namespace JServerHelpers {

struct HandleOrder {
  bool operator()(const J::ObjectBase& a, const J::ObjectBase& b) const { return !(b <= a); }
};

}  // namespace JServerHelpers
