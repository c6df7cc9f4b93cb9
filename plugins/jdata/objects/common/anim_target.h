// The animation target of jgamedev that holds the markups of an animation heart: the named points of its
// animation, each at the entry of the heart's bundle (or the transform of its cluster) given by its index.
// The component is made through jcom from the library "jgamedev"; without it there is no target.
#pragma once

#include "jgamedev/animation_target.h"
#include "jserver/object.h"
#include "jserver/playback.h"

namespace JEditor {

// Releases the target it holds.
class AnimTarget {
 public:
  explicit AnimTarget(GameDev::HeartAnimationTarget* target = nullptr) : target_(target) {}
  ~AnimTarget();
  AnimTarget(AnimTarget&& other) noexcept : target_(other.target_) { other.target_ = nullptr; }
  AnimTarget& operator=(AnimTarget&&) = delete;
  AnimTarget(const AnimTarget&) = delete;
  AnimTarget& operator=(const AnimTarget&) = delete;

  GameDev::HeartAnimationTarget* get() const { return target_; }
  GameDev::HeartAnimationTarget* operator->() const { return target_; }
  explicit operator bool() const { return target_ != nullptr; }

 private:
  GameDev::HeartAnimationTarget* target_;
};

// The target attached to the object when it is valid, else to the bundle; empty when jgamedev cannot make one
// or neither is valid.
AnimTarget createAnimTarget(const J::AnimationBundle& bundle, const J::Object& object);

}  // namespace JEditor
