/*
 * Skins vertices on the processor: each position and normal is the weighted sum of its transforms
 * by several bone matrices, and the texture coordinates are copied through. A plain loop and an
 * SSE version do the same arithmetic, the latter limited to two or four weights. Matrices are 16
 * floats for row vectors, with the translation in elements 12 to 14.
 */
#include "jdisplaydx8/skinning.h"

#include <xmmintrin.h>

namespace Draw {

namespace {

// Weights are used as given, without normalising, so they should add up to 1; a record without
// weights yields zeros. Two bones that move a vertex at the origin to x = 4 and x = 8 with weights
// 0.75 and 0.25 put it at 3 + 2 = 5. Unlike the SSE version, this one does not cap weightCount.
void blendPlain(const DX8SkinRecord& record, const float* const* matrices, DX8SkinnedVertex& out) {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  for (uint32_t k = 0; k < record.weightCount; ++k) {
    // Bone indices are packed one to a byte, the lowest first: bones 0x0503 means matrix 3 for
    // weight 0 and matrix 5 for weight 1.
    const float* m = matrices[(record.bones >> (8 * k)) & 0xFF];
    const float w = record.weights[k];
    const float* p = record.position;
    const float* n = record.normal;
    for (int c = 0; c < 3; ++c) {
      position[c] += w * (p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c]);
      // Normals are directions, so the translation is left out. The sum is not brought back to
      // unit length.
      normal[c] += w * (n[0] * m[c] + n[1] * m[4 + c] + n[2] * m[8 + c]);
    }
  }
  for (int c = 0; c < 3; ++c) {
    out.position[c] = position[c];
    out.normal[c] = normal[c];
  }
  out.u = record.u;
  out.v = record.v;
}

struct Rows {
  __m128 r0, r1, r2, r3;
};

// Unaligned loads, so the matrices need no 16-byte alignment.
inline Rows rowsOf(const float* m) {
  return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// Adds w x (p x m) and w x (n x the 3 x 3 part of m).
inline void accumulate(const Rows& m, __m128 w, __m128 px, __m128 py, __m128 pz, __m128 nx, __m128 ny, __m128 nz,
                       __m128& position, __m128& normal) {
  // Each lane holds one output coordinate, so a whole row is multiplied at once. The fourth lane
  // is computed too, but store() drops it.
  const __m128 p = _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, m.r0), _mm_mul_ps(py, m.r1)),
                              _mm_add_ps(_mm_mul_ps(pz, m.r2), m.r3));
  const __m128 n = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, m.r0), _mm_mul_ps(ny, m.r1)), _mm_mul_ps(nz, m.r2));
  position = _mm_add_ps(position, _mm_mul_ps(w, p));
  normal = _mm_add_ps(normal, _mm_mul_ps(w, n));
}

inline void store(const DX8SkinRecord& record, __m128 position, __m128 normal, DX8SkinnedVertex& out) {
  // Written to temporaries first, because a four-lane store straight into the vertex would write
  // one float past the three coordinates.
  alignas(16) float p[4];
  alignas(16) float n[4];
  _mm_store_ps(p, position);
  _mm_store_ps(n, normal);
  out.position[0] = p[0];
  out.position[1] = p[1];
  out.position[2] = p[2];
  out.normal[0] = n[0];
  out.normal[1] = n[1];
  out.normal[2] = n[2];
  out.u = record.u;
  out.v = record.v;
}

template <uint32_t kMostWeights>
void skinSSEUpTo(const DX8SkinRecord* records, unsigned int count, const float* const* matrices,
                 DX8SkinnedVertex* out) {
  for (unsigned int i = 0; i < count; ++i) {
    const DX8SkinRecord& record = records[i];
    const __m128 px = _mm_set1_ps(record.position[0]);
    const __m128 py = _mm_set1_ps(record.position[1]);
    const __m128 pz = _mm_set1_ps(record.position[2]);
    const __m128 nx = _mm_set1_ps(record.normal[0]);
    const __m128 ny = _mm_set1_ps(record.normal[1]);
    const __m128 nz = _mm_set1_ps(record.normal[2]);
    __m128 position = _mm_setzero_ps();
    __m128 normal = _mm_setzero_ps();
    // Weights beyond the limit are dropped without rescaling the rest: 0.5, 0.3 and 0.2 under a
    // limit of two add up to only 0.8.
    const uint32_t weights = record.weightCount < kMostWeights ? record.weightCount : kMostWeights;
    for (uint32_t k = 0; k < weights; ++k) {
      accumulate(rowsOf(matrices[(record.bones >> (8 * k)) & 0xFF]), _mm_set1_ps(record.weights[k]), px, py, pz, nx,
                 ny, nz, position, normal);
    }
    store(record, position, normal, out[i]);
  }
}

}  // namespace

void skinPlain(const DX8SkinRecord* records, unsigned int count, const float* const* matrices,
               DX8SkinnedVertex* out) {
  for (unsigned int i = 0; i < count; ++i) blendPlain(records[i], matrices, out[i]);
}

// Gives the full result only for records with at most two weights.
void skinSSETwoWeights(const DX8SkinRecord* records, unsigned int count, const float* const* matrices,
                       DX8SkinnedVertex* out) {
  skinSSEUpTo<2>(records, count, matrices, out);
}

void skinSSE(const DX8SkinRecord* records, unsigned int count, const float* const* matrices, DX8SkinnedVertex* out) {
  skinSSEUpTo<4>(records, count, matrices, out);
}

}  // namespace Draw
