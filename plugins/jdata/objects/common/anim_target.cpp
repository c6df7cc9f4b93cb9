/*
 * Makes the component through the factory and attaches it to the object or, failing that, the
 * bundle; a failure at any step gives an empty holder.
 */
#include "common/anim_target.h"

#include "jcom/factory_manager.h"
#include "jgamedev/library.h"

namespace JEditor {

AnimTarget::~AnimTarget() {
  if (target_) target_->release();
}

AnimTarget createAnimTarget(const J::AnimationBundle& bundle, const J::Object& object) {
  const J::Object attached = object.valid() ? object : J::Object(bundle);
  if (!attached.valid()) return AnimTarget();
  void* made = nullptr;
  if (Com::FactoryManager::createInstance(GameDev::kHeartAnimationTargetClassId, nullptr,
                                          GameDev::HeartAnimationTarget::iid, &made,
                                          GameDev::kLibraryName) != Com::kOk ||
      !made) {
    return AnimTarget();
  }
  // The holder takes the component before the attach, so the early return on failure releases it.
  AnimTarget target(static_cast<GameDev::HeartAnimationTarget*>(made));
  if (target->attach(attached) != Com::kOk) return AnimTarget();
  return target;
}

}  // namespace JEditor
