// The tolerances under which the exporters turn a 3-D package's animation into engine keys: one for
// positions, one for rotations, one for scales, and whether every frame is sampled. Five quality levels,
// 0 the coarsest, give ready sets; a stack keeps sets as the exporters' scene markup nests them.
#pragma once

#include "jserverhelpers/export.h"
#include "jutils/object.h"

namespace JServerHelpers {

// The answer of the stack for a missing set.
constexpr unsigned int kAnimEpsMissing = 0x80040503u;

class JSERVERHELPERS_API AnimEps : public Utils::Object {
 public:
  // The qualities are 0 to 4; one beyond takes the finest tolerances.
  static constexpr unsigned int kQualities = 5;

  // The tolerances of the quality, and the frame-sample flag.
  static Utils::Ref<AnimEps> create(unsigned int quality, bool frameSample);

  // A new set of the same values.
  virtual Utils::Ref<AnimEps> clone() const = 0;
  // Every setter gives 0.
  virtual unsigned int setPositionEps(float eps) = 0;
  virtual float positionEps() const = 0;
  virtual unsigned int setRotationEps(float eps) = 0;
  virtual float rotationEps() const = 0;
  virtual unsigned int setScaleEps(float eps) = 0;
  virtual float scaleEps() const = 0;
  virtual bool frameSample() const = 0;
  // The quality's three tolerances; the flag stays.
  virtual unsigned int setQuality(unsigned int quality) = 0;
  virtual unsigned int setFrameSample(bool frameSample) = 0;
};

// A stack of sets that never drops below its bottom set.
class JSERVERHELPERS_API AnimEpsStack : public Utils::Object {
 public:
  // A stack of the one set.
  static Utils::Ref<AnimEpsStack> create(const Utils::Ref<AnimEps>& bottom);

  // A clone of the top set: 0, or kAnimEpsMissing and null when the stack is empty.
  virtual unsigned int top(Utils::Ref<AnimEps>& out) const = 0;
  // 0, or kAnimEpsMissing, pushing nothing, for a null set or an empty stack.
  virtual unsigned int push(const Utils::Ref<AnimEps>& eps) = 0;
  // Removes the top set and gives it; the bottom set is not removed, and a clone of it is given: 0, or
  // kAnimEpsMissing and null when the stack is empty.
  virtual unsigned int pop(Utils::Ref<AnimEps>& out) = 0;
};

}  // namespace JServerHelpers
