// The specular colour added inside the texture combiners, for draws that fog. The platform saturates the
// textured colour plus specular before fog blends it; GL's colour sum adds the specular unsaturated, so fog would
// blend the excess in. Here the colour reaches one more unit as the coordinates of a 2 x 2 x 2 texture whose
// linear samples give the coordinates back, and that unit's combiner adds and saturates.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d8/d3d8types.h"

namespace D3D8Layer {

class GlossStage {
 public:
  // Needs the device's context current, as does every call.
  GlossStage();
  ~GlossStage();
  GlossStage(const GlossStage&) = delete;
  GlossStage& operator=(const GlossStage&) = delete;

  // Unit `unit` adds the vertices' specular colours (packed B, G, R, A in memory, `stride` bytes apart, vertex 0
  // at `colors`) to what the units before it made, for vertices first to first + count - 1.
  void begin(UINT unit, const BYTE* colors, UINT stride, UINT first, UINT count);
  // Leaves the unit as the draws without it expect: its texture and coordinate array off.
  void end(UINT unit);

 private:
  uint32_t texture_;
  std::vector<float> coordinates_;
};

}  // namespace D3D8Layer
