#include "jserver/playback.h"

#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

Playback Playback::create() {
  const JtProtector<JtPlayback> playback(new JtPlayback);
  return handleOf<Playback>(playback->self());
}

unsigned int Playback::playAnimation(Mode mode, const Animation& animation, float speed, float blend, float start,
                                     float end) {
  if (mode != kPlayNow && mode != kQueue) return kRefused;
  const JtOIDRef<JtAnimation> played = referenceAs<JtAnimation>(animation);
  if (animation.valid() && !played.valid()) return kRefused;
  return writeTo<JtPlayback>(*this, [&](JtPlayback& playback) {
    return playback.playAnimation(static_cast<JtPlayback::PlaybackMode>(mode), played, speed, blend, start, end);
  });
}

AnimationBundle AnimationBundle::create(const char* name, const Database& database) {
  return AnimationBundle(recordOfNew(new JtAnimationBundle, name, database));
}

unsigned int AnimationBundle::addEntry(const Group& group, unsigned int firstTrack) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return kRefused;
  return writeTo<JtAnimationBundle>(*this,
                                    [&](JtAnimationBundle& bundle) { return bundle.addEntry(mover, firstTrack); });
}

unsigned int AnimationBundle::entryCount() const {
  return readFrom<JtAnimationBundle>(*this, 0u, [](JtAnimationBundle& bundle) { return bundle.entryCount(); });
}

unsigned int AnimationBundle::getEntry(unsigned int entry, Group& group, unsigned int& firstTrack) const {
  return readFrom<JtAnimationBundle>(*this, J::kRefused, [&](JtAnimationBundle& bundle) {
    if (entry >= bundle.entryCount()) return J::kRefused;
    JtOIDRef<JtMover> mover;
    const unsigned int result = bundle.getEntry(entry, mover, firstTrack);
    group = handleOf<Group>(mover);
    return result;
  });
}

unsigned int AnimationBundle::setPlayback(const Playback& playback) {
  const JtOIDRef<JtPlayback> player = referenceAs<JtPlayback>(playback);
  if (playback.valid() && !player.valid()) return J::kRefused;
  return writeTo<JtAnimationBundle>(*this, [&player](JtAnimationBundle& bundle) { return bundle.setPlayback(player); });
}

AnimationBundle AnimationBundle::copy() const {
  const JtProtector<JtAnimationBundle> original = pinnedAs<JtAnimationBundle>(*this);
  if (!original.valid()) return AnimationBundle();
  JtAnimationBundle* made = new JtAnimationBundle;
  for (unsigned int i = 0; i < original->entryCount(); ++i) {
    JtOIDRef<JtMover> mover;
    unsigned int firstTrack = 0;
    original->getEntry(i, mover, firstTrack);
    made->addEntry(mover, firstTrack);
  }
  return AnimationBundle(recordOfNew(made, nullptr, Database()));
}

}  // namespace J
