// A sample: the audio a sound or a simple sound plays, named by the clip that holds it. A sample made from no
// clip, or from a clip without a name, is empty and not valid. What it sounds like is read from the audio data
// of its clip, found by name among the audio clips.
#pragma once

#include "jserver/export.h"
#include "jserver/text.h"

namespace J {

class Clip;

class JSERVER_API Sample {
 public:
  Sample() = default;
  explicit Sample(const Clip& clip);

  bool valid() const { return clipName_.size() > 0; }
  Text clipName() const { return clipName_; }
  // Each 0 for an invalid sample, a sample whose clip is gone and audio data that no codec reads.
  // Seconds of play.
  float duration() const;
  // Frames a second.
  unsigned int rate() const;
  // Bits of one channel's value.
  unsigned int depth() const;
  // Channels played together.
  unsigned int voiceCount() const;

 private:
  friend class SampleIterator;
  friend class SimpleSound;

  // The sample of the clip of that name; empty for a null or empty name.
  explicit Sample(const char* clipName) : clipName_(clipName ? clipName : "") {}

  Text clipName_;
};

}  // namespace J
