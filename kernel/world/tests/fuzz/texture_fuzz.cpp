// Fuzz target of the stored forms of bitmaps, textures, frame textures and camera textures: the first byte
// chooses the class, the rest is the stream its unpack reads. A texture read whole has one level entry per
// level; a frame texture read whole selects finite frame cells for any frame. scripts/fuzz builds and runs it
// with clang.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <cmath>

#include "jkworld/bitmap.h"
#include "jkworld/frame_texture.h"
#include "jkworld/texture.h"

namespace {

void checkTexture(JtTexture& texture) {
  const unsigned int authored = texture.lowestAuthoredLevel();
  if (authored != JtTextureEffect::kNoLevel && authored >= texture.mipCount()) abort();
  for (unsigned int level = 0; level <= texture.mipCount(); ++level) texture.mip(level);
}

void checkFrames(const JtFrameTexture& frames) {
  for (unsigned int frame : {0u, 1u, 65535u}) {
    JtFrameTexture probe(frames);
    probe.frame(JtOIDRef<JtBody>(), frame);
    const Maths::Matrix4f m = probe.frameMatrix(JtOIDRef<JtBody>());
    for (unsigned int r = 0; r < 4; ++r) {
      for (unsigned int c = 0; c < 4; ++c) {
        if (!std::isfinite(m[r][c])) abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DStream stream;
  for (size_t i = 1; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  stream.pos(0);
  switch (data[0] % 4) {
    case 0: {
      JtTexture texture(static_cast<JtRegBlank*>(nullptr));
      if (texture.unpack(stream) == 0) checkTexture(texture);
      return 0;
    }
    case 1: {
      JtFrameTexture frames(static_cast<JtRegBlank*>(nullptr));
      if (frames.unpack(stream) == 0) checkFrames(frames);
      return 0;
    }
    case 2: {
      JtCameraTexture camera(static_cast<JtRegBlank*>(nullptr));
      if (camera.unpack(stream) == 0 && camera.targetSide() > 32768) abort();
      return 0;
    }
    default: {
      JtBitmap bitmap(static_cast<JtRegBlank*>(nullptr));
      bitmap.unpack(stream);
      return 0;
    }
  }
}
