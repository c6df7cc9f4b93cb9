// Animations: numbered tracks of keys, each key a four-component value at a time in seconds, and named
// segments of the timeline. A group bound to a playback reads three consecutive tracks (position, orientation
// as a quaternion, scale); a texture reads tracks 0 to 2 for its translation, rotation and scale. Keys are
// added between open and close; each track keeps its keys in time order.
#pragma once

#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API Animation : public Object {
  J_KIND_MEMBERS(Animation, Object)
  // How a key was made; it is kept and reported, and every span between keys is interpolated linearly.
  enum KeyType : unsigned int { kStep = 0, kLinear = 1, kSmooth = 2 };
  // The answer of `addKey` that added nothing.
  static constexpr unsigned int kNoKey = 0xFFFFFFFFu;
  // Tracks are numbered below this.
  static constexpr unsigned int kMostTracks = 65536;

  // A new animation without tracks or segments (see Database for an empty handle).
  static Animation create(const char* name, const Database& database = Database());

  // Around editing, nested: 0, or a failure to open while the animation plays or to close when not open.
  unsigned int open();
  unsigned int close();

  // A segment is a named span of the timeline; segments keep the order they were added in.
  unsigned int addSegment(const char* name, float start, float end);
  unsigned int segmentCount() const;
  // 0, or a failure for an index or a name that no segment has (the first segment of the name is taken).
  unsigned int getSegment(unsigned int index, Text& name, float& start, float& end) const;
  unsigned int getSegment(const char* name, float& start, float& end) const;

  // Only while open: the key's index within its track (tracks up to it are made empty), or kNoKey when not
  // open or for a track number of kMostTracks or more.
  unsigned int addKey(unsigned int track, KeyType type, float time, const Maths::Vec4<float>& value);
  // False for a key or track that does not exist.
  bool getKey(unsigned int track, unsigned int key, KeyType& type, float& time, Maths::Vec4<float>& value) const;
  unsigned int trackCount() const;
  unsigned int trackSize(unsigned int track) const;
  // A quaternion track blends its values the short way round; a failure for a track that does not exist.
  bool quaternionTrack(unsigned int track) const;
  unsigned int setQuaternionTrack(unsigned int track, bool quaternion);

  // The earliest first key and the latest last key over the tracks.
  float startTime() const;
  float endTime() const;
};

}  // namespace J
