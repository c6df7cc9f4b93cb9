// The entity service: given an entity factory, it asks it for an entity of every engine object that an
// entity type read in this process names, shows each standing in that object's group (the object itself when
// it is a group), and hides them when it is given another factory or released. Operations are listed in their
// numbered order (see tool_interfaces.h).
#pragma once

#include "jcom/unknown.h"
#include "jgamedev/tool_interfaces.h"
#include "jserver/object.h"

namespace GameDev {

// What an entity stands for: an entity of a type, standing in a group.
class EntityInstance : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x9A47C2E5, 0x61D3, 0x4F8B, {0xB0, 0x2E, 0x5C, 0x17, 0x83, 0xD9, 0x46, 0xA0}};

  // 3: the name of the entity's type.
  virtual const char* typeName() = 0;
  // 4: 0 and the group the entity stands in, or a failure and an invalid handle when it has none.
  virtual Com::Result group(J::Object& group) = 0;
};

class EntityService : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x8DA08E2B, 0xC989, 0x40D6, {0xA5, 0xEC, 0xAA, 0x7E, 0xEB, 0x1E, 0x21, 0x14}};

  // 5: hides the entities of an earlier factory, then shows those that this one makes; null only hides. The
  // service keeps a reference to the factory.
  virtual Com::Result setEntityFactory(J::EntityFactory* factory) = 0;
};

}  // namespace GameDev
