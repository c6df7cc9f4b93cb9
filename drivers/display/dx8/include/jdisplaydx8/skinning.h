// Skinning on the processor: each 64-byte skin record blended by up to four palette matrices into a 32-byte
// output vertex (position, normal, u, v). Three routines compute the same: plain floating point, and SSE
// routines for records of at most two weights and for more.
#pragma once

#include <cstdint>

#include "jdisplaydx8/export.h"

namespace Draw {

// One skin record, 64 bytes at 64-byte steps.
struct alignas(16) DX8SkinRecord {
  float position[3];
  uint32_t bones;  // one bone index a byte, the first kept weight's lowest
  float normal[3];
  uint32_t weightCount;
  float weights[4];
  float u, v;
  uint32_t zero[2];
};
static_assert(sizeof(DX8SkinRecord) == 64, "a skin record is 64 bytes");

struct DX8SkinnedVertex {
  float position[3];
  float normal[3];
  float u, v;
};
static_assert(sizeof(DX8SkinnedVertex) == 32, "a skinned vertex is 32 bytes");

// matrices[b] is the palette matrix of bone b: 16 floats, row vectors (translation in the last row).
using DX8SkinRoutine = void (*)(const DX8SkinRecord* records, unsigned int count, const float* const* matrices,
                                DX8SkinnedVertex* out);

JDISPLAYDX8_API void skinPlain(const DX8SkinRecord* records, unsigned int count, const float* const* matrices,
                               DX8SkinnedVertex* out);
JDISPLAYDX8_API void skinSSETwoWeights(const DX8SkinRecord* records, unsigned int count,
                                       const float* const* matrices, DX8SkinnedVertex* out);
JDISPLAYDX8_API void skinSSE(const DX8SkinRecord* records, unsigned int count, const float* const* matrices,
                             DX8SkinnedVertex* out);

}  // namespace Draw
