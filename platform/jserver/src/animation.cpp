/*
 * Carries each call on an animation handle to the JtAnimation behind it. The handle goes through
 * readFrom or writeTo with a small function that does the work on the engine object. Reads name
 * the value that stands for a failure, such as 0, false, kRefused or kNoKey.
 */
#include "jserver/animation.h"

#include "jkworld/animation.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

Animation Animation::create(const char* name, const Database& database) {
  return Animation(recordOfNew(new JtAnimation, name, database));
}

unsigned int Animation::open() {
  return writeTo<JtAnimation>(*this, [](JtAnimation& animation) { return animation.open(); });
}

unsigned int Animation::close() {
  return writeTo<JtAnimation>(*this, [](JtAnimation& animation) { return animation.close(); });
}

unsigned int Animation::addSegment(const char* name, float start, float end) {
  return writeTo<JtAnimation>(*this, [=](JtAnimation& animation) { return animation.addSegment(name, start, end); });
}

unsigned int Animation::segmentCount() const {
  return readFrom<JtAnimation>(*this, 0u, [](JtAnimation& animation) { return animation.segmentCount(); });
}

// The engine writes start and end directly, while the name arrives in a local string that dies
// with the call. The caller's name is replaced by a copy of it only when the result is 0.
unsigned int Animation::getSegment(unsigned int index, Text& name, float& start, float& end) const {
  return readFrom<JtAnimation>(*this, kRefused, [&](JtAnimation& animation) {
    String found;
    const unsigned int result = animation.getSegment(index, found, start, end);
    if (result == 0) name = Text(static_cast<const char*>(found));
    return result;
  });
}

unsigned int Animation::getSegment(const char* name, float& start, float& end) const {
  return readFrom<JtAnimation>(*this, kRefused,
                               [&](JtAnimation& animation) { return animation.getSegment(name, start, end); });
}

unsigned int Animation::addKey(unsigned int track, KeyType type, float time, const Maths::Vec4<float>& value) {
  // Tracks run from 0 to kMostTracks - 1; a number beyond them is turned away before the engine
  // object is touched.
  if (track >= kMostTracks) return kNoKey;
  return readFrom<JtAnimation>(*this, kNoKey, [&](JtAnimation& animation) {
    // The key type crosses by its number alone, here and back again in getKey, so the enumerators
    // of KeyType and JtTrackData::KeyType must keep equal values.
    return animation.addKey(track, static_cast<JtTrackData::KeyType>(type), time, value);
  });
}

bool Animation::getKey(unsigned int track, unsigned int key, KeyType& type, float& time,
                       Maths::Vec4<float>& value) const {
  return readFrom<JtAnimation>(*this, false, [&](JtAnimation& animation) {
    // The kind is read into a local of the engine's type, so the caller's type stays as it was
    // when there is no such key.
    JtTrackData::KeyType kind = JtTrackData::kNone;
    if (!animation.getKey(track, key, kind, time, value)) return false;
    type = static_cast<KeyType>(kind);
    return true;
  });
}

unsigned int Animation::trackCount() const {
  return readFrom<JtAnimation>(*this, 0u, [](JtAnimation& animation) { return animation.trackCount(); });
}

unsigned int Animation::trackSize(unsigned int track) const {
  return readFrom<JtAnimation>(*this, 0u, [track](JtAnimation& animation) { return animation.trackSize(track); });
}

bool Animation::quaternionTrack(unsigned int track) const {
  return readFrom<JtAnimation>(*this, false,
                               [track](JtAnimation& animation) { return animation.quaternionTrack(track); });
}

unsigned int Animation::setQuaternionTrack(unsigned int track, bool quaternion) {
  return writeTo<JtAnimation>(*this,
                              [=](JtAnimation& animation) { return animation.setQuaternionTrack(track, quaternion); });
}

float Animation::startTime() const {
  return readFrom<JtAnimation>(*this, 0.0f, [](JtAnimation& animation) { return animation.startTime(); });
}

float Animation::endTime() const {
  return readFrom<JtAnimation>(*this, 0.0f, [](JtAnimation& animation) { return animation.endTime(); });
}

}  // namespace J
