// The face of a component that animates engine objects, such as a puppet bound to an animated hierarchy: the
// group it drives and the objects it plays besides, which the 3-D screen's animation entries offer to play.
// Operations are listed in their numbered order, Com::Unknown's three being 0 to 2; a comment opens with the
// number.
#pragma once

#include "jcom/unknown.h"
#include "jserver/group.h"
#include "jserver/object.h"

namespace JEditor {

class AnimatedComponent : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xC21D0ABA, 0x15B8, 0x416A, {0xBB, 0xCF, 0x9D, 0x7B, 0x27, 0xAC, 0x3E, 0xA8}};

  // 3: the group the component drives (an invalid handle for none).
  virtual Com::Result setGroup(const J::Group& group) = 0;
  // 4: that group; invalid before one was set.
  virtual J::Group group() = 0;
  // 5: one more object the component plays, such as a cluster instance. A failure for an invalid handle.
  virtual Com::Result addObject(const J::Object& object) = 0;
  // 6: the number of those objects.
  virtual unsigned int objectCount() = 0;
  // 7: object `index` of them; invalid out of range.
  virtual J::Object object(unsigned int index) = 0;
};

}  // namespace JEditor
