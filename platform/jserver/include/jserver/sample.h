// A sample: the audio a sound or a simple sound plays, named by the clip that holds it. A sample made from no
// clip, or from a clip without a name, is empty and not valid.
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

 private:
  friend class SampleIterator;
  friend class SimpleSound;

  // The sample of the clip of that name; empty for a null or empty name.
  explicit Sample(const char* clipName) : clipName_(clipName ? clipName : "") {}

  Text clipName_;
};

}  // namespace J
