// Animation targets: what an animation drives. The marker's target plays an animation of an entity marker's
// animated object; the heart's target is attached to an exported heart's cluster or bundle and collects its
// markups. Both keep what they are given. Operations are listed in their numbered order (see
// tool_interfaces.h).
#pragma once

#include "jcom/unknown.h"
#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver/object.h"

namespace GameDev {

class MarkerAnimationTarget : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xFCC2EDBB, 0x2A6E, 0x4B92, {0xA0, 0x2E, 0x9A, 0xEB, 0x24, 0x5E, 0x61, 0x66}};

  // 4: 0 and the animated object it was set up with, or a failure and an invalid handle before that.
  virtual Com::Result animated(J::Object& animated) = 0;
  // 5: the animation it plays; invalid when none was given.
  virtual J::Object animation() = 0;
  // 6: the clip that goes with the animation; invalid when none was given.
  virtual J::Clip clip() = 0;
  // 7: the segment it plays, 0 until one is given.
  virtual unsigned int segment() = 0;
  // 8: the segment of the animation to play.
  virtual Com::Result playSegment(unsigned int segment) = 0;
  // 9: sets the target up on the animated object (a bundle or a cluster instance) with the animation and clip
  // to play (either may be invalid). A failure when the animated object is invalid.
  virtual Com::Result setUp(const J::Object& animated, const J::Object& animation, const J::Clip& clip) = 0;
};

class HeartAnimationTarget : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x2F85CEE5, 0xA198, 0x41C5, {0xBD, 0x0C, 0x98, 0x29, 0x21, 0xD4, 0xE6, 0xA4}};

  // 3: the object it is attached to; invalid before that.
  virtual J::Object attachedTo() = 0;
  // 4: attaches it to the heart's cluster or bundle. A failure for an invalid object.
  virtual Com::Result attach(const J::Object& object) = 0;
  // 5: the number of markups.
  virtual unsigned int markupCount() = 0;
  // 6: markup `index`: its name and transform index; false out of range.
  virtual bool markup(unsigned int index, const char** name, int* transformIndex) = 0;
  // 8: adds a markup: a named point of the animation at the transform of that index.
  virtual Com::Result addMarkup(const char* name, int transformIndex) = 0;
};

}  // namespace GameDev
