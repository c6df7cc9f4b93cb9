// The interface of a class factory: makes the objects of one component class.
#pragma once

#include "jcom/unknown.h"

namespace Com {

class ClassFactory : public Unknown {
 public:
  static constexpr UUID iid{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

  // A new object asked for `interfaceId` into `out`. `outer` must be null: no class aggregates.
  virtual Result createInstance(Unknown* outer, const UUID& interfaceId, void** out) = 0;
  virtual Result lockServer(bool lock) = 0;
};

}  // namespace Com
