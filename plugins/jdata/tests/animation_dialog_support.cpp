/*
 * Builds an animation with the store's own classes and returns it as a run-time handle. The
 * database is matched to its volume by name, the new object is interned there and named before
 * keys are added, and a lookup by that name gives the handle.
 */
#include "animation_dialog_support.h"

#include <string>

#include "jkstore/store_state.h"
#include "jkworld/animation.h"

namespace JDataTest {

namespace {

JtVolume* volumeOf(const J::Database& database) {
  const JtStoreState& store = JtStoreState::theStoreState();
  const std::string wanted(static_cast<const char*>(database.name()));
  for (unsigned int number = 1; number <= store.nVols(); ++number) {
    // Numbers run from 1 up to and including nVols(), and a number may give no volume.
    JtVolume* volume = store.findVolume(number);
    if (volume && wanted == static_cast<const char*>(volume->name())) return volume;
  }
  return nullptr;
}

}  // namespace

J::Animation animationWithTrailingEmptyTracks(const J::Database& database, const char* name) {
  JtVolume* volume = volumeOf(database);
  const JtProtector<JtAnimation> animation(new JtAnimation);
  if (!volume || !JtStoreState::theStoreState().intern(animation->JtStorableBase::self(), volume) ||
      !animation->name(name)) {
    return J::Animation();
  }
  animation->open();
  animation->addKey(0, JtTrackData::KeyType(J::Animation::kLinear), 0.0f, Maths::Vec4<float>(0, 0, 0, 1));
  animation->addKey(2, JtTrackData::KeyType(J::Animation::kStep), 1.0f, Maths::Vec4<float>(1, 1, 1, 1));
  // Adding a key and removing it leaves the track in place but empty, so five tracks are still
  // counted.
  for (unsigned int track : {3u, 4u}) {
    animation->addKey(track, JtTrackData::KeyType(J::Animation::kLinear), 0.5f, Maths::Vec4<float>(2, 2, 2, 2));
    animation->removeKey(track, 0);
  }
  animation->close();
  return J::Animation::find(name);
}

}  // namespace JDataTest
