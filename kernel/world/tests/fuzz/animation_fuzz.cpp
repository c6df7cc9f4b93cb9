// Fuzz target of the stored forms of animations, playbacks and bundles: the first byte chooses the class, the
// rest is the stream its unpack reads. A stream that is read whole must leave an animation whose tracks are
// in time order and evaluate to finite values wherever its keys are finite. scripts/fuzz builds and runs it
// with clang.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cmath>

#include "jkworld/animation.h"
#include "jkworld/playback.h"

namespace {

bool finite(const Maths::Vec4<float>& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

void checkTrack(const JtTrackData& track) {
  const Utils::Vector<JtTrackData::Key>& keys = track.keys();
  bool finiteKeys = true;
  for (uint32_t i = 0; i < keys.count(); ++i) {
    if (i > 0 && keys[i - 1].time > keys[i].time) abort();
    finiteKeys = finiteKeys && std::isfinite(keys[i].time) && finite(keys[i].value);
  }
  if (!finiteKeys || keys.count() == 0) return;
  uint32_t hint = JtTrackData::kNoHint;
  for (uint32_t i = 0; i < keys.count(); ++i) {
    const float t = keys[i].time;
    Maths::Vec4<float> value;
    track.evaluate(Maths::Vec4<float>(1.0f, t, t * t, t * t * t), value, hint);
    if (!finite(value)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DStream stream;
  for (size_t i = 1; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  stream.pos(0);
  switch (data[0] % 3) {
    case 0: {
      JtAnimation animation(static_cast<JtRegBlank*>(nullptr));
      if (animation.unpack(stream) != 0) return 0;
      for (unsigned int i = 0; i < animation.trackCount(); ++i) {
        if (animation.trackData(i)) checkTrack(*animation.trackData(i));
      }
      return 0;
    }
    case 1: {
      JtPlayback playback(static_cast<JtRegBlank*>(nullptr));
      playback.unpack(stream);
      return 0;
    }
    default: {
      JtAnimationBundle bundle(static_cast<JtRegBlank*>(nullptr));
      bundle.unpack(stream);
      return 0;
    }
  }
}
