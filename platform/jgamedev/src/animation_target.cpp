// The animation targets keep what they are given: the stand-in plays nothing itself.
#include "jgamedev/animation_target.h"

#include <string>
#include <utility>
#include <vector>

#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jgamedev/library.h"

namespace GameDev {

namespace {

constexpr Com::Result kNotSetUp = static_cast<Com::Result>(0x80000000u);

class MarkerAnimationTargetObject : public Com::ComObject<MarkerAnimationTarget> {
 public:
  Com::Result animated(J::Object& animated) override {
    animated = animated_;
    return animated_.valid() ? Com::kOk : kNotSetUp;
  }

  J::Object animation() override { return animation_; }
  J::Clip clip() override { return clip_; }
  unsigned int segment() override { return segment_; }

  Com::Result playSegment(unsigned int segment) override {
    segment_ = segment;
    return Com::kOk;
  }

  Com::Result setUp(const J::Object& animated, const J::Object& animation, const J::Clip& clip) override {
    if (!animated.valid()) return Com::kInvalidArgument;
    animated_ = animated;
    animation_ = animation;
    clip_ = clip;
    return Com::kOk;
  }

 private:
  J::Object animated_;
  J::Object animation_;
  J::Clip clip_;
  unsigned int segment_ = 0;
};

class HeartAnimationTargetObject : public Com::ComObject<HeartAnimationTarget> {
 public:
  J::Object attachedTo() override { return attached_; }

  Com::Result attach(const J::Object& object) override {
    if (!object.valid()) return Com::kInvalidArgument;
    attached_ = object;
    return Com::kOk;
  }

  unsigned int markupCount() override { return static_cast<unsigned int>(markups_.size()); }

  bool markup(unsigned int index, const char** name, int* transformIndex) override {
    if (index >= markups_.size()) return false;
    *name = markups_[index].first.c_str();
    *transformIndex = markups_[index].second;
    return true;
  }

  Com::Result addMarkup(const char* name, int transformIndex) override {
    if (!name) return Com::kInvalidArgument;
    markups_.emplace_back(name, transformIndex);
    return Com::kOk;
  }

 private:
  J::Object attached_;
  std::vector<std::pair<std::string, int>> markups_;
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<MarkerAnimationTargetObject>> markerRegistrar(
    kMarkerAnimationTargetClassId);
const Com::ClassRegistrar<Com::NonAggregatableClassFactory<HeartAnimationTargetObject>> heartRegistrar(
    kHeartAnimationTargetClassId);

}  // namespace

}  // namespace GameDev
