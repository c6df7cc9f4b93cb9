/*
 * Holds three float tolerances and a flag, first filled from a table row picked by quality and
 * then open to change one by one. The stack keeps references to such sets above a bottom one given
 * at creation. Reading the top gives a copy, while popping hands out the stacked set itself.
 */
#include "jserverhelpers/anim_eps.h"

#include "jutils/vector.h"

namespace JServerHelpers {

namespace {

struct Tolerances {
  float position, rotation, scale;
};

// By quality, the coarsest first.
constexpr Tolerances kTable[AnimEps::kQualities] = {
    {0.001f, 0.00001f, 0.001f},
    {0.0001f, 0.000001f, 0.0001f},
    {0.00001f, 0.0000005f, 0.00001f},
    {0.000001f, 0.0000005f, 0.000001f},
    {0.0000005f, 0.0000005f, 0.0000005f},
};

}  // namespace

class AnimEpsImpl : public AnimEps {
 public:
  AnimEpsImpl(unsigned int quality, bool frameSample) : frameSample_(frameSample) { setQuality(quality); }

  Utils::Ref<AnimEps> clone() const override {
    // Quality 1 is only a placeholder here, since the three setters below overwrite every value it
    // fills in; the copy carries the current values, not the quality they came from.
    Utils::Ref<AnimEps> copy(new AnimEpsImpl(1, frameSample_));
    copy->setPositionEps(position_);
    copy->setRotationEps(rotation_);
    copy->setScaleEps(scale_);
    return copy;
  }
  unsigned int setPositionEps(float eps) override { return set(position_, eps); }
  float positionEps() const override { return position_; }
  unsigned int setRotationEps(float eps) override { return set(rotation_, eps); }
  float rotationEps() const override { return rotation_; }
  unsigned int setScaleEps(float eps) override { return set(scale_, eps); }
  float scaleEps() const override { return scale_; }
  bool frameSample() const override { return frameSample_; }
  // A quality beyond the table takes its finest row.
  unsigned int setQuality(unsigned int quality) override {
    // Replaces all three values, including those set singly before. With five rows, quality 2
    // takes the third and quality 9 the fifth.
    const Tolerances& row = kTable[quality < kQualities ? quality : kQualities - 1];
    position_ = row.position;
    rotation_ = row.rotation;
    scale_ = row.scale;
    return 0;
  }
  unsigned int setFrameSample(bool frameSample) override {
    frameSample_ = frameSample;
    return 0;
  }

 private:
  static unsigned int set(float& field, float value) {
    field = value;
    return 0;
  }

  float position_ = 0.0f;
  float rotation_ = 0.0f;
  float scale_ = 0.0f;
  bool frameSample_;
};

Utils::Ref<AnimEps> AnimEps::create(unsigned int quality, bool frameSample) {
  return new AnimEpsImpl(quality, frameSample);
}

class AnimEpsStackImpl : public AnimEpsStack {
 public:
  explicit AnimEpsStackImpl(const Utils::Ref<AnimEps>& bottom) { sets_.add(bottom); }

  unsigned int top(Utils::Ref<AnimEps>& out) const override {
    out = Utils::Ref<AnimEps>();
    // The bottom is stored without a check at creation, so it can be a null reference and has to
    // be tested before cloning.
    if (sets_.count() == 0 || !sets_[sets_.count() - 1]) return kAnimEpsMissing;
    out = sets_[sets_.count() - 1]->clone();
    return 0;
  }
  unsigned int push(const Utils::Ref<AnimEps>& eps) override {
    if (!eps || sets_.count() == 0) return kAnimEpsMissing;
    // Stores the caller's reference, so later changes to that set show in the tops read from here.
    sets_.add(eps);
    return 0;
  }
  unsigned int pop(Utils::Ref<AnimEps>& out) override {
    // The last set is never removed: the caller gets a copy of it, or kAnimEpsMissing when it is
    // null.
    if (sets_.count() <= 1) return top(out);
    out = sets_[sets_.count() - 1];
    sets_.removeAt(sets_.count() - 1);
    return 0;
  }

 private:
  // The top at the end.
  Utils::Vector<Utils::Ref<AnimEps>> sets_;
};

Utils::Ref<AnimEpsStack> AnimEpsStack::create(const Utils::Ref<AnimEps>& bottom) {
  return new AnimEpsStackImpl(bottom);
}

}  // namespace JServerHelpers
