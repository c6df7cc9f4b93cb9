// Keeps counted objects alive for a while, such as the objects a context menu's entries act on while the
// menu shows. Objects are held by pointer, once for each time they were added.
#pragma once

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API RefHolder : public Utils::Object {
 public:
  // An empty holder, or one that holds `object` (empty for null).
  static Utils::Ref<RefHolder> create();
  static Utils::Ref<RefHolder> create(Utils::Object* object);

  RefHolder();
  ~RefHolder() override;
  // Holds one more reference to the object, also when it is held already; null is ignored.
  virtual void add(Utils::Object* object) = 0;
  // Lets go of one reference to the object; nothing when it is not held or null.
  virtual void remove(Utils::Object* object) = 0;
};

}  // namespace JEditor
