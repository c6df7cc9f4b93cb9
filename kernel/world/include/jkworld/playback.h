// A playback: the clock that plays animations onto the tracks its consumers register. A consumer (a mover, a
// cluster transform) registers a track by index, writes its value and reads it back after the playback's
// update; tracks are shared by index and counted. The tracks are run-time state: a loaded playback has none,
// and its consumers register them again when they bind.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"

// One track of a playback: four floats (a position or a scale with 1.0 last, or a quaternion).
struct JKWORLD_API JtPlaybackTrack {
  Maths::Vec4<float> value{0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t index = 0;
  uint32_t useCount = 0;
  JtPlaybackTrack* next = nullptr;
};

class JKWORLD_API JtPlayback : public JtKnowable<JtPlayback> {
  JT_WORLD_IMAGE_MEMBERS(JtPlayback, 1415)

 public:
  // A new stored playback, idle, without tracks.
  JtPlayback();
  // The blank prototype: no record, idle, without tracks.
  explicit JtPlayback(JtRegBlank* blank);
  // The copy is the same stored playback but starts idle and without tracks: they belong to one playback.
  JtPlayback(const JtPlayback& other);
  JtPlayback& operator=(const JtPlayback& other);
  ~JtPlayback() override;

  bool playing() const { return active_ != 0; }
  // Advances the playback by the elapsed seconds; without animations there is nothing to evaluate.
  void update(float elapsed);
  // The track of that index with its use count raised, or a new track with use count 1.
  JtPlaybackTrack* registerTrack(unsigned int index);
  // Lowers the track's use count; at 0 the track is removed and freed. A track of another playback, or one
  // already freed, is not touched.
  void unregisterTrack(JtPlaybackTrack* track);
  // The registered track of that index; null when none.
  JtPlaybackTrack* track(unsigned int index) const;
  unsigned int trackCount() const;

 private:
  void freeTracks();

  uint32_t active_;
  JtPlaybackTrack* tracks_;
};
