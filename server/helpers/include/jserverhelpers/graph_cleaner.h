// The graph cleaner removes, deepest first, the persistent groups below a group (and the group itself) that
// end up holding no child group and no instance, unless they are kept: by the caller, by a stored animation
// bundle that binds them, or as their zone's root group.
#pragma once

#include "jserver/group.h"
#include "jserverhelpers/export.h"
#include "jutils/object.h"

namespace JServerHelpers {

class JSERVERHELPERS_API GraphCleaner : public Utils::Object {
 public:
  // A cleaner of the tree below the root; null for an invalid root.
  static Utils::Ref<GraphCleaner> create(const J::Group& root);

  virtual J::Group root() const = 0;
  // Keeps the object from removal; false for an invalid handle or one kept already.
  virtual bool keep(const J::ObjectBase& object) = 0;
  // Removes the empty groups that nothing keeps.
  virtual void clean() = 0;
};

}  // namespace JServerHelpers
