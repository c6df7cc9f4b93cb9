// The collected animation of one heart: the sampled anims of its hierarchy written into one engine
// animation named after the heart, addressed through an animation bundle or through the transform indices of
// the heart's cluster; the heart node's own motion in a separate animation; segments; markups, bind points
// and control points given to the heart's animation target; and the heart's bone display settings.
#pragma once

#include <stdint.h>

#include "anim/pending_anim.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/group.h"
#include "jserver/playback.h"
#include "jserverhelpers/cluster_converter.h"
#include "jutils/object.h"
#include "jutils/string.h"
#include "jutils/vector.h"

class INode;

namespace GameDev {
class HeartAnimationTarget;
}

struct MarkupRecord {
  Utils::String markupName;
  Utils::String groupName;
  bool isControlPoint = false;
  bool operator==(const MarkupRecord& other) const {
    return markupName == other.markupName && groupName == other.groupName && isControlPoint == other.isControlPoint;
  }
};

// The first child of the group, as a group: for a control point, the "_controlpoint" group that reading the
// markups made.
J::Group firstChildGroup(const J::Group& group);

class HeartInfo : public Utils::Object {
 public:
  // Reads the heart node's bone display settings.
  HeartInfo(INode* heartNode, const J::Group& heartGroup);
  ~HeartInfo() override;
  HeartInfo(const HeartInfo&) = delete;
  HeartInfo& operator=(const HeartInfo&) = delete;

  // A group under the heart that stays a transform of its own when the heart becomes a cluster.
  void addGroup(const J::Group& kept) { groups.add(kept); }
  // Converts the heart's hierarchy into a cluster, once.
  void makeCluster();
  // The heart node's "markup", "bindpoint" and "controlpoint" properties.
  void readMarkups();
  bool isControlPointGroup(const char* groupName) const;
  // The heart's animation, bundle, target, segments, tracks and markups.
  void finish();

  INode* node;
  Utils::String name;
  J::Group group;
  Utils::Vector<Utils::Ref<PendingAnim>> anims;
  Utils::Vector<J::Group> groups;
  J::Animation animation;
  J::AnimationBundle bundle;
  Utils::Ref<JServerHelpers::ClusterConverter> converter;
  J::Cluster cluster;
  GameDev::HeartAnimationTarget* target = nullptr;
  int32_t heartAnimIndex = -1;
  bool heartSeparate = true;
  J::Animation heartAnim;
  Utils::Vector<MarkupRecord> markups;
  bool showBones = false;
  float boneRadius = 0.02f;

 private:
  void addAsset(const J::Object& asset);
  void createTarget();
  void releaseTarget();
  void readSegments();
  void decideHeartAnim();
  void writeAnimations();
  void applyMarkups();
};
