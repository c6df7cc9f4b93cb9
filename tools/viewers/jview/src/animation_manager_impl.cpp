/*
 * Pairs animations with the engine objects that share their name, and plays an animation on such
 * an object. A scan rebuilds the list of pairs, bundles before cluster instances, and the pairs
 * are then read by index. Playing does not consult the list, so its target and animation need not
 * come from a scan.
 */
#include "jview/animation_manager_impl.h"

#include <utility>

#include "jserver/animation.h"
#include "jserver/cluster_instance.h"
#include "jserver/object_iterator.h"
#include "jserver/playback.h"

namespace JServerHelpers {

Com::Result AnimationManagerImpl::scan() {
  // The list is built afresh, so an index obtained before a scan may stand for another pair after
  // it.
  entries_.clear();
  addNamesakes(J::AnimationBundle::classType());
  addNamesakes(J::ClusterInstance::classType());
  return Com::kOk;
}

void AnimationManagerImpl::addNamesakes(unsigned int classType) {
  for (J::ObjectIterator it = J::ObjectIterator::create(classType); it.valid(); it.next()) {
    const J::Object target = it.current();
    const J::Animation animation = J::Animation::find(target.name());
    if (animation.valid()) entries_.push_back(Entry{animation, target});
  }
}

Com::Result AnimationManagerImpl::get(unsigned int index, J::Object& animation, J::Object& target) {
  if (index >= entries_.size()) return kInvalidIndex;
  animation = entries_[index].animation;
  target = entries_[index].target;
  return Com::kOk;
}

Com::Result AnimationManagerImpl::play(const J::Object& target, const J::Object& animation, float speed,
                                       float start, float end) {
  J::Playback playback = J::Playback::create();
  // Backward play is expressed by the range and not by the speed: speed -2 from 0 to 5 becomes
  // speed 2 from 5 to 0.
  if (speed < 0.0f) {
    std::swap(start, end);
    speed = -speed;
  }
  const unsigned int kind = target.type();
  if (kind == J::ClusterInstance::classType()) {
    J::ClusterInstance::cast(target).setPlayback(playback);
  } else if (kind == J::AnimationBundle::classType()) {
    J::AnimationBundle::cast(target).setPlayback(playback);
  }
  const J::Animation played = J::Animation::cast(animation);
  if (played.valid() && playback.valid()) {
    playback.playAnimation(J::Playback::kPlayNow, played, speed, 0.0f, start, end);
  }
  return Com::kOk;
}

}  // namespace JServerHelpers
