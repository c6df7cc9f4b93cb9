// Particles expanded into camera-facing quads: the triangle array and the 0x501 vertex array one particle
// draw makes, and the expansion of one particle record into its four corners and two triangles.
#pragma once

#include <memory>

#include "jdraw/compiled_fvf.h"
#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_vertex_array.h"
#include "jmaths/matrix4f.h"
#include "jtandl/generic_pipeline.h"

namespace Draw {

struct GenericPipeline::ParticleExpansion {
  ParticleExpansion() = default;
  ParticleExpansion(const ParticleExpansion&) = delete;
  ParticleExpansion& operator=(const ParticleExpansion&) = delete;
  ~ParticleExpansion() { delete triangles; }

  SimplePrimitiveArray* triangles = nullptr;
  Utils::Ref<SimpleVertexArray> vertices;
};

// The record (format 0x909: blend weight 0 is the size, 1 the angle in radians) becomes four vertices around
// its position in the plane of the billboard's first two rows.
void expandParticle(const CompiledFVF& in, const void* record, const Maths::Matrix4f& billboard,
                    const CompiledFVF& out, void* corners);
// Triangles (b + 3, b + 2, b + 1) and (b + 3, b + 1, b).
void writeParticleTriangles(unsigned short base, unsigned short* indices);

}  // namespace Draw
