/*
 * SSE2 versions of the box and matrix operations, working on one current matrix and one current
 * box held as aligned rows in the manager. Points are row vectors, so a transform sums the matrix
 * rows weighted by x, y and z, plus the fourth row for position. Callers set the matrix or box
 * first, then run the operations that read it. Further matrices live in pooled pages and are
 * reached by handle, either loaded into the current matrix or multiplied in place. The flags
 * describe the current matrix and travel with it to and from Matrix4f.
 */
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <new>

#include "jmaths/maths_manager.h"
#include "matrix_pool.h"

namespace JFastMaths {

using Maths::Box3f;
using Maths::Matrix4f;
using Maths::Vec3;
using Maths::Vec4;

namespace {

constexpr float kLargest = 3.4028235e38f;

// Three floats into lanes 0 to 2 (lane 3 zero): no more is read than the vector holds.
__m128 load3(const Vec3<float>& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }

// Goes through an aligned scratch array because a direct four-lane store would write past the
// three floats of the vector.
void store3(Vec3<float>& v, __m128 value) {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, value);
  v = Vec3<float>(lanes[0], lanes[1], lanes[2]);
}

// All ones in the lanes where the value's sign bit is set.
__m128 signLanes(__m128 value) { return _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(value), 31)); }

// Each mask lane must be all ones or all zeros, as signLanes makes them; a partial mask would mix
// the bits of both values.
__m128 select(__m128 mask, __m128 ifSet, __m128 ifClear) {
  return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// The minimum and maximum of Box3f::add, chosen by the sign of the difference.
__m128 signMin(__m128 current, __m128 candidate) {
  // With current 5 and candidate 3 the difference is -2, its sign bit is set and 3 is taken. Equal
  // values keep the current one.
  return select(signLanes(_mm_sub_ps(candidate, current)), candidate, current);
}
__m128 signMax(__m128 current, __m128 candidate) {
  return select(signLanes(_mm_sub_ps(current, candidate)), candidate, current);
}

// The row vector (x, y, z, w) times the rows, summed in row order.
__m128 rowTimes(__m128 x, __m128 y, __m128 z, __m128 w, const __m128* rows) {
  // The grouping of the additions is part of the result: floating-point sums taken in another
  // order can round differently.
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, rows[0]), _mm_mul_ps(y, rows[1])), _mm_mul_ps(z, rows[2])),
                    _mm_mul_ps(w, rows[3]));
}

// rowTimes with w taken as 1, so the last row is added without a multiplication. The arguments may
// hold one point broadcast across the lanes or, as in classifyBox, four points at once with one
// matrix column in rows.
__m128 pointTimes(__m128 x, __m128 y, __m128 z, const __m128* rows) {
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, rows[0]), _mm_mul_ps(y, rows[1])), _mm_mul_ps(z, rows[2])),
                    rows[3]);
}

// The shuffle control has to be a compile-time constant, so a run-time lane number needs one case
// per lane.
__m128 broadcast(__m128 v, int lane) {
  switch (lane) {
    case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    case 2: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
  }
}

// One row of a x b: the row of a (its four lanes) times b's rows.
__m128 productRow(__m128 aRow, const __m128* bRows) {
  return rowTimes(broadcast(aRow, 0), broadcast(aRow, 1), broadcast(aRow, 2), broadcast(aRow, 3), bRows);
}

// Stored c = stored a x stored b, row by row: c may be a.
void multiplyBlocks(const float* a, const float* b, float* c) {
  // All of b is read before the first store, so c may also be b. Each row of a is read just before
  // the same row of c is written, which is what lets c be a.
  const __m128 bRows[4] = {_mm_load_ps(b), _mm_load_ps(b + 4), _mm_load_ps(b + 8), _mm_load_ps(b + 12)};
  for (unsigned int i = 0; i < 4; ++i) _mm_store_ps(c + 4 * i, productRow(_mm_load_ps(a + 4 * i), bRows));
}

// Pages start on a cache line, so that each stored matrix fills one line.
void* allocatePage(std::vector<float*>& pages, std::vector<void*>& allocations) {
  constexpr uintptr_t kLine = 64;
  // The extra line leaves room to round the start up to a multiple of 64: a block at 0x1010 gives
  // a page at 0x1040.
  void* raw = ::operator new(MatrixPool::kPageBytes + kLine + sizeof(uint32_t));
  float* page = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(raw) + kLine - 1) & ~(kLine - 1));
  // The unrounded pointer is kept as well, because operator delete must get back exactly what
  // operator new returned.
  allocations.push_back(raw);
  pages.push_back(page);
  return page;
}

}  // namespace

// Starts from the default box and the identity matrix, whose flags are 0.
IntelSSEMathsManager::IntelSSEMathsManager() : flags_(0) {
  setBox(Box3f());
  for (unsigned int i = 0; i < 4; ++i) {
    for (unsigned int j = 0; j < 4; ++j) matrix_[i][j] = i == j ? 1.0f : 0.0f;
  }
}

// The pages lie inside these blocks, so freeing the blocks ends the life of every pooled matrix
// and of pointers got from matrixAt.
IntelSSEMathsManager::~IntelSSEMathsManager() {
  for (void* raw : allocations_) ::operator delete(raw);
}

void IntelSSEMathsManager::setBox(const Box3f& box) {
  _mm_store_ps(boxMin_, load3(box.min));
  _mm_store_ps(boxMax_, load3(box.max));
}

void IntelSSEMathsManager::getBox(Box3f& box) {
  box.min = Vec3<float>(boxMin_[0], boxMin_[1], boxMin_[2]);
  box.max = Vec3<float>(boxMax_[0], boxMax_[1], boxMax_[2]);
}

void IntelSSEMathsManager::addBox(const Box3f& box) {
  _mm_store_ps(boxMin_, signMin(_mm_load_ps(boxMin_), load3(box.min)));
  _mm_store_ps(boxMax_, signMax(_mm_load_ps(boxMax_), load3(box.max)));
}

void IntelSSEMathsManager::addPoint(const Vec3<float>& point) {
  const __m128 p = load3(point);
  _mm_store_ps(boxMin_, signMin(_mm_load_ps(boxMin_), p));
  _mm_store_ps(boxMax_, signMax(_mm_load_ps(boxMax_), p));
}

bool IntelSSEMathsManager::boxContains(const Box3f& box) {
  // Each lane is the room left between a face of the given box and the stored face; a set sign bit
  // means it sticks out. In a stored 0 to 1, a box from 0.5 to 1 leaves 0.5 and 0 and is
  // contained. The mask 7 ignores the unused fourth lane.
  const __m128 low = _mm_sub_ps(load3(box.min), _mm_load_ps(boxMin_));
  const __m128 high = _mm_sub_ps(_mm_load_ps(boxMax_), load3(box.max));
  return ((_mm_movemask_ps(low) | _mm_movemask_ps(high)) & 7) == 0;
}

bool IntelSSEMathsManager::rayIntersectsBox(const Maths::Rayf& ray, float& near, float& far) {
  Box3f box;
  getBox(box);
  return box.intersects(ray, near, far);
}

bool IntelSSEMathsManager::boxIntersects(const Box3f& box) {
  // Opposite faces are compared here, unlike in boxContains. Against a stored 0 to 1, a box from 1
  // to 2 gives 2 and 0 and meets it; one from 1.01 gives about -0.01 and does not.
  const __m128 low = _mm_sub_ps(load3(box.max), _mm_load_ps(boxMin_));
  const __m128 high = _mm_sub_ps(_mm_load_ps(boxMax_), load3(box.min));
  return ((_mm_movemask_ps(low) | _mm_movemask_ps(high)) & 7) == 0;
}

// The elements must start on a 16-byte boundary. Nothing is known about their structure, so the
// flags claim none.
void IntelSSEMathsManager::setMatrixElements(const float* elements) {
  for (unsigned int i = 0; i < 4; ++i) _mm_store_ps(matrix_[i], _mm_load_ps(elements + 4 * i));
  flags_ = Maths::kGeneral;
}

void IntelSSEMathsManager::setMatrix(const Matrix4f& m) {
  // Unaligned loads, so the source matrix may sit at any float address; the member rows are
  // aligned.
  for (unsigned int i = 0; i < 4; ++i) _mm_store_ps(matrix_[i], _mm_loadu_ps(&m[i].x));
  flags_ = m.getflags();
}

void IntelSSEMathsManager::getMatrix(Matrix4f& m) {
  for (unsigned int i = 0; i < 4; ++i) _mm_storeu_ps(&m[i].x, _mm_load_ps(matrix_[i]));
  m.setflags(flags_);
}

// The current matrix becomes current x m, so with row vectors m acts after what was there. The
// flags are joined, since the product may contain whatever either factor did.
void IntelSSEMathsManager::multMatrix(const Matrix4f& m) {
  const __m128 mRows[4] = {_mm_loadu_ps(&m[0].x), _mm_loadu_ps(&m[1].x), _mm_loadu_ps(&m[2].x),
                           _mm_loadu_ps(&m[3].x)};
  for (unsigned int i = 0; i < 4; ++i) _mm_store_ps(matrix_[i], productRow(_mm_load_ps(matrix_[i]), mRows));
  flags_ |= m.getflags();
}

// The input is read in full before the store, so out may be the same vector as in.
void IntelSSEMathsManager::transformPoint(const Vec3<float>& in, Vec3<float>& out) {
  const __m128 rows[4] = {_mm_load_ps(matrix_[0]), _mm_load_ps(matrix_[1]), _mm_load_ps(matrix_[2]),
                          _mm_load_ps(matrix_[3])};
  store3(out, pointTimes(_mm_set1_ps(in.x), _mm_set1_ps(in.y), _mm_set1_ps(in.z), rows));
}

void IntelSSEMathsManager::transformVec4(const Vec4<float>& in, Vec4<float>& out) {
  const __m128 rows[4] = {_mm_load_ps(matrix_[0]), _mm_load_ps(matrix_[1]), _mm_load_ps(matrix_[2]),
                          _mm_load_ps(matrix_[3])};
  _mm_storeu_ps(&out.x, productRow(_mm_loadu_ps(&in.x), rows));
}

// Leaves out the fourth row, so the position has no effect: this is for directions, not points.
void IntelSSEMathsManager::rotateVector(const Vec3<float>& in, Vec3<float>& out) {
  const __m128 rows[3] = {_mm_load_ps(matrix_[0]), _mm_load_ps(matrix_[1]), _mm_load_ps(matrix_[2])};
  const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(in.x), rows[0]), _mm_mul_ps(_mm_set1_ps(in.y), rows[1])),
                              _mm_mul_ps(_mm_set1_ps(in.z), rows[2]));
  store3(out, r);
}

// The scale is applied after the position is added. With a translation of 2 along x and s = 10, x
// = 1 becomes 30, not 12.
void IntelSSEMathsManager::transformPointScaled(const Vec3<float>& in, float s, Vec3<float>& out) {
  const __m128 rows[4] = {_mm_load_ps(matrix_[0]), _mm_load_ps(matrix_[1]), _mm_load_ps(matrix_[2]),
                          _mm_load_ps(matrix_[3])};
  const __m128 p = pointTimes(_mm_set1_ps(in.x), _mm_set1_ps(in.y), _mm_set1_ps(in.z), rows);
  store3(out, _mm_mul_ps(p, _mm_set1_ps(s)));
}

// Both vectors must start on a 16-byte boundary, or the aligned load or store can fault;
// transformVec4 has no such demand.
void IntelSSEMathsManager::transformVec4Aligned(const Vec4<float>& in, Vec4<float>& out) {
  const __m128 rows[4] = {_mm_load_ps(matrix_[0]), _mm_load_ps(matrix_[1]), _mm_load_ps(matrix_[2]),
                          _mm_load_ps(matrix_[3])};
  _mm_store_ps(&out.x, productRow(_mm_load_ps(&in.x), rows));
}

void IntelSSEMathsManager::rotateVectorScaled(const Vec3<float>& in, float s, Vec3<float>& out) {
  Vec3<float> rotated;
  rotateVector(in, rotated);
  store3(out, _mm_mul_ps(load3(rotated), _mm_set1_ps(s)));
}

// The eight corners as points; each sum is formed from the per-axis products in row order, as the plain
// transform does.
void IntelSSEMathsManager::transformBox(const Box3f& in, Box3f& out) {
  const __m128 rows[4] = {_mm_load_ps(matrix_[0]), _mm_load_ps(matrix_[1]), _mm_load_ps(matrix_[2]),
                          _mm_load_ps(matrix_[3])};
  // Each coordinate is multiplied by its row once, so the eight corners share six row products.
  const __m128 xs[2] = {_mm_mul_ps(_mm_set1_ps(in.min.x), rows[0]), _mm_mul_ps(_mm_set1_ps(in.max.x), rows[0])};
  const __m128 ys[2] = {_mm_mul_ps(_mm_set1_ps(in.min.y), rows[1]), _mm_mul_ps(_mm_set1_ps(in.max.y), rows[1])};
  const __m128 zs[2] = {_mm_mul_ps(_mm_set1_ps(in.min.z), rows[2]), _mm_mul_ps(_mm_set1_ps(in.max.z), rows[2])};
  // An inverted start lets the first corner replace both bounds.
  __m128 low = _mm_set1_ps(kLargest);
  __m128 high = _mm_set1_ps(-kLargest);
  for (unsigned int corner = 0; corner < 8; ++corner) {
    // The bits of the corner number pick min or max for x, y and z: corner 5 is binary 101, so max
    // x, min y, max z.
    const __m128 p = _mm_add_ps(_mm_add_ps(_mm_add_ps(xs[corner & 1], ys[(corner >> 1) & 1]), zs[corner >> 2]), rows[3]);
    low = signMin(low, p);
    high = signMax(high, p);
  }
  store3(out.min, low);
  store3(out.max, high);
}

// Four corners at a time, one lane each: the outcode bits of a plane for the eight corners are the sign
// masks of its two groups.
int IntelSSEMathsManager::classifyBox(const Box3f& box, const float* rect) {
  // The matrix turned on its side: column[j] holds the four entries that make output coordinate j,
  // each spread over all lanes, so that pointTimes gives that coordinate for four corners at once.
  __m128 column[4][4];
  for (unsigned int j = 0; j < 4; ++j) {
    for (unsigned int i = 0; i < 4; ++i) column[j][i] = _mm_set1_ps(matrix_[i][j]);
  }
  // x changes from lane to lane, y every two lanes and z between the groups, so corner n is lane n
  // % 4 of group n / 4.
  const __m128 xs = _mm_setr_ps(box.min.x, box.max.x, box.min.x, box.max.x);
  const __m128 ys = _mm_setr_ps(box.min.y, box.min.y, box.max.y, box.max.y);
  const __m128 zs[2] = {_mm_set1_ps(box.min.z), _mm_set1_ps(box.max.z)};
  const __m128 left = _mm_set1_ps(rect[0]), bottom = _mm_set1_ps(rect[1]);
  const __m128 right = _mm_set1_ps(rect[2]), top = _mm_set1_ps(rect[3]);
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (unsigned int group = 0; group < 2; ++group) {
    __m128 c[4];
    for (unsigned int j = 0; j < 4; ++j) c[j] = pointTimes(xs, ys, zs[group], column[j]);
    const int shift = 4 * static_cast<int>(group);
    // The edges are scaled by w instead of dividing x by w, which avoids a division by zero. With
    // left = -1, w = 2 and x = -3 the difference is -1, so that corner is outside.
    outside[0] |= _mm_movemask_ps(_mm_sub_ps(c[0], _mm_mul_ps(left, c[3]))) << shift;
    outside[1] |= _mm_movemask_ps(_mm_sub_ps(_mm_mul_ps(right, c[3]), c[0])) << shift;
    outside[2] |= _mm_movemask_ps(_mm_sub_ps(c[1], _mm_mul_ps(bottom, c[3]))) << shift;
    outside[3] |= _mm_movemask_ps(_mm_sub_ps(_mm_mul_ps(top, c[3]), c[1])) << shift;
    // Depth runs from 0 to w: a corner is outside when z is negative or greater than w.
    outside[4] |= _mm_movemask_ps(c[2]) << shift;
    outside[5] |= _mm_movemask_ps(_mm_sub_ps(c[3], c[2])) << shift;
  }
  int any = 0;
  for (int plane : outside) {
    // All eight corners beyond one plane put the whole box outside: 0. Otherwise 2 means no corner
    // is outside any plane, and 1 covers the rest, including a box that misses the rectangle
    // without any single plane rejecting it.
    if (plane == 0xFF) return 0;
    any |= plane;
  }
  return any != 0 ? 1 : 2;
}

// The callback adds the new page to pages_ and its block to allocations_, where the destructor
// finds it.
MatrixHandle IntelSSEMathsManager::allocMatrix() {
  return MatrixPool::allocate(pages_, [this] { return static_cast<float*>(allocatePage(pages_, allocations_)); });
}

void IntelSSEMathsManager::freeMatrix(MatrixHandle handle) { MatrixPool::release(pages_, handle); }

void IntelSSEMathsManager::loadMatrix(MatrixHandle handle) { setMatrixElements(matrixAt(handle)); }

// Only the sixteen elements are kept, not the flags, so a matrix stored and loaded again comes
// back as kGeneral.
void IntelSSEMathsManager::storeMatrix(MatrixHandle handle) {
  float* stored = matrixAt(handle);
  for (unsigned int i = 0; i < 4; ++i) _mm_store_ps(stored + 4 * i, _mm_load_ps(matrix_[i]));
}

float* IntelSSEMathsManager::matrixAt(MatrixHandle handle) { return MatrixPool::at(pages_, handle); }

void IntelSSEMathsManager::multiplyMatrices(MatrixHandle a, MatrixHandle b, MatrixHandle c) {
  multiplyBlocks(matrixAt(a), matrixAt(b), matrixAt(c));
}

void IntelSSEMathsManager::multiplyMatricesAliased(MatrixHandle a, MatrixHandle b, MatrixHandle c) {
  alignas(16) float result[16];
  // The whole product is built aside before c is written, so c may name the same matrix as a or b.
  multiplyBlocks(matrixAt(a), matrixAt(b), result);
  float* stored = matrixAt(c);
  for (unsigned int i = 0; i < 4; ++i) _mm_store_ps(stored + 4 * i, _mm_load_ps(result + 4 * i));
  flags_ = Maths::kGeneral;
}

// The hardware estimate, good to about 12 bits, with no refinement step after it.
float IntelSSEMathsManager::invSqrt(float x) { return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x))); }

}  // namespace JFastMaths
