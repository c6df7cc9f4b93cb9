// A heart: an animated hierarchy of the scene, opened by the first animated or heart-named transform of a
// top-level hierarchy, with the animated transforms that join it, its engine animation and bundle (or the
// cluster of its skins), its animation target, its separate animation and its markups; and each animated
// transform with its key times and the raw samples taken at them.
#pragma once

#include <map>
#include <vector>

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/group.h"
#include "jserver/playback.h"
#include "jserver/text.h"
#include "jserverhelpers/cluster_converter.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MTime.h"
#include "parameter_file.h"

namespace GameDev {
class HeartAnimationTarget;
}

struct SampledTransform {
  J::Text name;
  J::Group group;
  MDagPath path;
  // 1 when the name marks a relative heart (it ends in "heart").
  int relative = 0;
  // Sorted, without duplicates.
  std::vector<MTime> translateKeyTimes;
  std::vector<MTime> rotateKeyTimes;
  std::vector<MTime> scaleKeyTimes;
  std::vector<MTime> positionTimes;
  std::vector<Maths::Vec3<float>> positions;
  std::vector<MTime> rotationTimes;
  std::vector<Maths::Quat4f> rotations;
  std::vector<MTime> scaleTimes;
  std::vector<Maths::Vec3<float>> scales;
  unsigned int nextTranslateKey = 0;
  unsigned int nextRotateKey = 0;
  unsigned int nextScaleKey = 0;
};

// Replaces the times by every frame (one unit of the first time's unit) from the first time to the last.
void expandToFrames(std::vector<MTime>& times);

// A counted hold on a heart's animation target: a copy holds it too, and the last hold releases it.
class TargetHold {
 public:
  TargetHold() = default;
  TargetHold(const TargetHold& other);
  TargetHold& operator=(const TargetHold& other);
  ~TargetHold();

  // Holds the target given (already counted for this hold) in place of the one before.
  void reset(GameDev::HeartAnimationTarget* made);
  GameDev::HeartAnimationTarget* get() const { return target_; }
  operator GameDev::HeartAnimationTarget*() const { return target_; }
  GameDev::HeartAnimationTarget* operator->() const { return target_; }

 private:
  GameDev::HeartAnimationTarget* target_ = nullptr;
};

struct HeartRecord {
  J::Group group;
  J::Animation animation;
  J::AnimationBundle bundle;
  MDagPath path;
  // Every segment start and end time with the frame number the file gives it; a time is entered once.
  std::map<MTime, float> segmentTimes;
  std::vector<SampledTransform> transforms;
  Utils::Ref<JServerHelpers::ClusterConverter> converter;
  J::Cluster cluster;
  std::vector<J::Group> groups;
  TargetHold target;
  // The index in `transforms` of the heart's own transform; -1 for none or without a separate animation.
  int ownRecord = -1;
  bool separateHeartAnimation = true;
  J::Animation heartAnimation;
  std::vector<MarkupEntry> markups;
};
