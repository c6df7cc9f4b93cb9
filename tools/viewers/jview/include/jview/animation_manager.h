// The animation manager: the animations that can be played on something in the open databases, each with
// the animation bundle or cluster instance that carries its name, and the player that starts one on its
// target.
#pragma once

#include "jcom/unknown.h"

namespace J {
class Object;
}  // namespace J

namespace JServerHelpers {

class AnimationManager : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xDE5EB7C5, 0x1C10, 0x4FE6, {0x8F, 0xA6, 0xFA, 0x61, 0x9B, 0x9C, 0x95, 0x22}};
  static constexpr Com::UUID clsid{0x84DE15A0, 0x95A4, 0x4AFF, {0xA2, 0xA5, 0xF5, 0x1E, 0x74, 0xAC, 0x53, 0x6B}};
  // The answer of `get` for an index not below the count.
  static constexpr Com::Result kInvalidIndex = static_cast<Com::Result>(0x80000003u);

  // Lists anew every animation named like a bundle (bundles first) or a cluster instance, in iteration order.
  virtual Com::Result scan() = 0;
  virtual unsigned int count() = 0;
  // The entry's animation and target; kInvalidIndex, the outputs untouched, past the end.
  virtual Com::Result get(unsigned int index, J::Object& animation, J::Object& target) = 0;
  // Plays the animation on a new playback bound to the target, from start to end; a negative speed plays
  // from end to start. A target that is neither a bundle nor a cluster instance gets no playback.
  virtual Com::Result play(const J::Object& target, const J::Object& animation, float speed, float start,
                           float end) = 0;
};

}  // namespace JServerHelpers
