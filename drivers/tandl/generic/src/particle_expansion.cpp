/*
 * Turns one particle record into the four corners of a textured quad and writes the indices of its
 * two triangles. The corners are spread around the particle's position along the billboard's first
 * two rows.
 */
#include "particle_expansion.h"

#include <cmath>

namespace Draw {

void expandParticle(const CompiledFVF& in, const void* record, const Maths::Matrix4f& billboard,
                    const CompiledFVF& out, void* corners) {
  const Maths::Vec3<float>& position = in.getCoord(record);
  const float size = in.getBlend(record, 0);
  const float angle = in.getBlend(record, 1);
  const float c = size * std::cos(angle);
  const float s = size * std::sin(angle);
  const Maths::Vec2<float> a = in.getTexCoord(record, 0);
  const Maths::Vec2<float> b = in.getTexCoord(record, 1);
  // The size is half an edge: size 2 at angle 0 gives (-2, -2), (-2, 2), (2, 2), (2, -2).
  const float offsets[4][2] = {{-c - s, s - c}, {s - c, c + s}, {c + s, c - s}, {c - s, -c - s}};
  // The record's two texture pairs are opposite corners of the image rectangle.
  const Maths::Vec2<float> texCoords[4] = {{b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
  const Maths::Vec3<float> side = billboard[0].vec3();
  const Maths::Vec3<float> up = billboard[1].vec3();
  for (unsigned int j = 0; j < 4; ++j) {
    void* corner = out.index(corners, j);
    out.getCoord(corner) = position + side * offsets[j][0] + up * offsets[j][1];
    out.getPrimaryColor(corner) = in.getPrimaryColor(record);
    out.getTexCoord(corner, 0) = texCoords[j];
  }
}

// Base 4 gives 7, 6, 5 and 7, 5, 4, which share the diagonal from 7 to 5.
void writeParticleTriangles(unsigned short base, unsigned short* indices) {
  const unsigned short triangles[6] = {static_cast<unsigned short>(base + 3), static_cast<unsigned short>(base + 2),
                                       static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 3),
                                       static_cast<unsigned short>(base + 1), base};
  for (unsigned int i = 0; i < 6; ++i) indices[i] = triangles[i];
}

}  // namespace Draw
