/*
 * Builds the index and answers ray queries from it with SSE arithmetic on four triangles at a
 * time. The constructor boxes the triangles that the test could accept, BoxTree groups them into
 * leaves, and layOut copies the tree into one array where nodes and triangle blocks are both
 * addressed by slot. intersect walks that array and has blockHits test each leaf's block; in a
 * nearest query, a hit shortens the range for the rest of the walk. Queries leave the index
 * unchanged and keep their working state in locals.
 */
#include "mesh_ray_index.h"

#include <cmath>
#include <cstring>

#include "jmaths/box.h"
#include "jmaths/maths_manager.h"

namespace {

// Must not exceed the four lanes of a Block, since fill writes one triangle to each lane.
const unsigned int kLeafTriangles = 4;
const uint32_t kClockwise = 0x100;

float cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// The aligned load needs a 16-byte boundary, which Block's alignment and its float arrays, each a
// multiple of 16 bytes long, provide.
__m128 lane(const float (&values)[4]) { return _mm_load_ps(values); }

// All bits set on the lanes whose code has the bit.
__m128 codeBit(__m128i code, int bit) {
  const __m128i wanted = _mm_set1_epi32(bit);
  return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(code, wanted), wanted));
}

// Each lane's component on the axis its masks select.
__m128 onAxis(const __m128 value[3], const __m128 axis[3]) {
  // At most one mask is set in a lane, so OR merely picks a component; an unused lane, with code
  // 0, yields zero.
  return _mm_or_ps(_mm_or_ps(_mm_and_ps(value[0], axis[0]), _mm_and_ps(value[1], axis[1])),
                   _mm_and_ps(value[2], axis[2]));
}

// Whether the test can ever accept the triangle: a normal too short is refused first, and corners that are
// not all finite numbers give no distance.
bool mayBeHit(const Maths::Vec3<float>& normal, const Maths::Vec3<float>* corners) {
  // The limit is the one in JtTriangle::intersect and applies to the squared length: legs of 0.01
  // at a right angle give 1e-8 and are refused, legs of 0.1 give 1e-4 and pass.
  if (normal.modulusSquared() - 1.0000001e-6f < 0.0f) return false;
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int k = 0; k < 3; ++k) {
      if (!std::isfinite(corners[i][k])) return false;
    }
  }
  return true;
}

}  // namespace

MeshRayIndex::MeshRayIndex(const std::vector<Triangle>& triangles, JFastMaths::MathsManager* engine)
    : root_(BoxTree::kEmpty), engine_(engine) {
  std::vector<Maths::Box3f> boxes(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    const Triangle& t = triangles[i];
    const Maths::Vec3<float> normal = Maths::cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]);
    // A refused triangle keeps its default box, so that box i still belongs to triangle i.
    if (!mayBeHit(normal, t.corners)) continue;
    for (const Maths::Vec3<float>& corner : t.corners) boxes[i].add(corner);
  }
  const BoxTree tree(boxes, kLeafTriangles);
  if (tree.root() == BoxTree::kEmpty) return;
  // Room for one slot per node and one per leaf, so that laying out does not regrow the array.
  slots_.reserve(tree.nodes().size() + tree.leaves().size());
  root_ = layOut(tree, tree.root(), triangles, engine);
}

uint32_t MeshRayIndex::layOut(const BoxTree& tree, uint32_t node, const std::vector<Triangle>& triangles,
                              JFastMaths::MathsManager* engine) {
  // The position is kept as an index because the slots appended below could move the array under a
  // reference. With two leaves and one inner child, a node at slot 0 puts its blocks in 1 and 2
  // and the child's subtree from 3.
  const uint32_t at = static_cast<uint32_t>(slots_.size());
  slots_.emplace_back();
  BoxTree::Node placed = tree.nodes()[node];
  for (uint32_t& child : placed.child) {
    if (child == BoxTree::kEmpty || (child & BoxTree::kLeaf) == 0) continue;
    const BoxTree::Leaf& range = tree.leaves()[child & ~BoxTree::kLeaf];
    child = BoxTree::kLeaf | static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    Block& block = slots_.back().block;
    // Clearing makes the slot a block and disables its unused lanes: a zero normal gives a facing
    // of 0, and 0 + 1e-6 is not below zero.
    std::memset(static_cast<void*>(&block), 0, sizeof(Block));
    for (unsigned int i = 0; i < range.count; ++i) fill(block, i, triangles[tree.order()[range.first + i]], engine);
  }
  for (uint32_t& child : placed.child) {
    if (child != BoxTree::kEmpty && (child & BoxTree::kLeaf) == 0) child = layOut(tree, child, triangles, engine);
  }
  // Stored last, once every child number has been changed from the tree's numbering to a slot.
  slots_[at].node = placed;
  return at;
}

void MeshRayIndex::fill(Block& block, unsigned int lane, const Triangle& triangle, JFastMaths::MathsManager* engine) {
  const Maths::Vec3<float>* c = triangle.corners;
  const Maths::Vec3<float> normal = Maths::cross(c[1] - c[0], c[2] - c[0]);
  const unsigned int a = triangle.axes & 0x3;
  const unsigned int b = (triangle.axes >> 2) & 0x3;
  // Zero counts as upward, matching the o >= 0 choice in JtTriangle::intersect.
  const bool upward = cross2(c[1][a] - c[0][a], c[1][b] - c[0][b], c[2][a] - c[0][a], c[2][b] - c[0][b]) >= 0.0f;
  for (unsigned int k = 0; k < 3; ++k) {
    // The normal is stored unscaled because the front-face test compares its raw dot product with
    // 1e-6; the scale is applied afterwards.
    block.corner[k][lane] = c[0][k];
    block.normal[k][lane] = normal[k];
  }
  block.scale[lane] = engine->invSqrt(normal.modulusSquared());
  // Only the second and third corners are projected here; blockHits picks the first one's
  // components out of corner by mask.
  for (unsigned int i = 0; i < 2; ++i) {
    block.projected[i][0][lane] = c[i + 1][a];
    block.projected[i][1][lane] = c[i + 1][b];
  }
  // Slot 5 with axes 0 and 1 gives 0x50021, or 0x50121 when clockwise.
  block.code[lane] = static_cast<uint32_t>(triangle.slot) << 16 | 1u << a | 1u << (4 + b) | (upward ? 0u : kClockwise);
  for (unsigned int corner = 0; corner < 3; ++corner) {
    block.wedges[lane][corner] = triangle.wedges[corner];
    block.vertices[lane][corner] = triangle.vertices[corner];
  }
}

// JtTriangle::intersect on four triangles: the lanes accepted, with their distances.
inline unsigned int MeshRayIndex::blockHits(const Block& block, const BlockRay& ray, float* t) {
  const __m128* o = ray.origin;
  const __m128* d = ray.direction;
  const __m128 normal[3] = {lane(block.normal[0]), lane(block.normal[1]), lane(block.normal[2])};
  const __m128 scale = lane(block.scale);
  __m128 facing = _mm_add_ps(_mm_add_ps(_mm_mul_ps(normal[0], d[0]), _mm_mul_ps(normal[1], d[1])), _mm_mul_ps(normal[2], d[2]));
  const __m128 front = _mm_cmplt_ps(_mm_add_ps(facing, _mm_set1_ps(1e-6f)), _mm_setzero_ps());
  facing = _mm_mul_ps(facing, scale);
  const __m128 corner[3] = {lane(block.corner[0]), lane(block.corner[1]), lane(block.corner[2])};
  const __m128 h = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(normal[0], scale), _mm_sub_ps(corner[0], o[0])),
                                         _mm_mul_ps(_mm_mul_ps(normal[1], scale), _mm_sub_ps(corner[1], o[1]))),
                              _mm_mul_ps(_mm_mul_ps(normal[2], scale), _mm_sub_ps(corner[2], o[2])));
  // Facing is negative on front lanes, so multiplying by it reverses the comparisons and puts off
  // the division. With facing -0.5 and h -2 the distance is 4; for limits 0 and 10 the tests are
  // -2 <= 0 and -2 >= -5.
  const __m128 within = _mm_and_ps(_mm_cmple_ps(h, _mm_mul_ps(ray.low, facing)), _mm_cmpge_ps(h, _mm_mul_ps(ray.cap, facing)));
  const __m128 candidate = _mm_and_ps(front, within);
  if (_mm_movemask_ps(candidate) == 0) return 0;
  // Rejected lanes are divided too and may give 0 / 0; the candidate mask drops them at the end.
  const __m128 distance = _mm_div_ps(h, facing);
  const __m128 point[3] = {_mm_add_ps(o[0], _mm_mul_ps(d[0], distance)), _mm_add_ps(o[1], _mm_mul_ps(d[1], distance)),
                           _mm_add_ps(o[2], _mm_mul_ps(d[2], distance))};
  const __m128i code = _mm_load_si128(reinterpret_cast<const __m128i*>(block.code));
  const __m128 first[3] = {codeBit(code, 1), codeBit(code, 2), codeBit(code, 4)};
  const __m128 second[3] = {codeBit(code, 0x10), codeBit(code, 0x20), codeBit(code, 0x40)};
  const __m128 pa = onAxis(point, first);
  const __m128 pb = onAxis(point, second);
  const __m128 ca[3] = {onAxis(corner, first), lane(block.projected[0][0]), lane(block.projected[1][0])};
  const __m128 cb[3] = {onAxis(corner, second), lane(block.projected[0][1]), lane(block.projected[1][1])};
  // A clockwise triangle's edge values change sign (exactly), so that inside is never below zero.
  const __m128 flip = _mm_and_ps(codeBit(code, kClockwise), _mm_set1_ps(-0.0f));
  __m128 outside = _mm_setzero_ps();
  for (unsigned int i = 0; i < 3; ++i) {
    const unsigned int to = i == 2 ? 0 : i + 1;
    const __m128 edge = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(ca[to], ca[i]), _mm_sub_ps(pb, cb[i])),
                                   _mm_mul_ps(_mm_sub_ps(cb[to], cb[i]), _mm_sub_ps(pa, ca[i])));
    // A point exactly on an edge gives zero and stays inside, so neighbouring triangles can both
    // accept it.
    outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_xor_ps(edge, flip), _mm_setzero_ps()));
  }
  _mm_storeu_ps(t, distance);
  return static_cast<unsigned int>(_mm_movemask_ps(_mm_andnot_ps(outside, candidate)));
}

// The walk waits on memory more than it computes: the children met are fetched while the nearest is chosen.
void MeshRayIndex::prefetch(uint32_t child) const {
  // Nodes and blocks share one array, so removing the leaf bit gives the slot in either case.
  const char* line = reinterpret_cast<const char*>(&slots_[child & ~BoxTree::kLeaf]);
  for (size_t offset = 0; offset < sizeof(Slot); offset += 64) __builtin_prefetch(line + offset);
}

bool MeshRayIndex::intersect(const Maths::Rayf& ray, bool nearest, float tmin, float cap, float reach,
                             const Tables& tables, Answer& answer) const {
  if (root_ == BoxTree::kEmpty) return false;
  const Maths::Vec3<float>& origin = ray.origin();
  // A hit point lies on its triangle up to the rounding of origin + t x direction; the margin covers that
  // rounding many times over.
  const float margin = 1e-5f * (std::fabs(origin.x) + std::fabs(origin.y) + std::fabs(origin.z) + reach) + 1e-6f;
  BoxTreeRay walk(ray, margin);
  // The walk and the lane test share this lower bound, so that no box is skipped for a distance
  // the triangle test would accept.
  const float lowBound = tmin - 0.0001f;
  walk.limits(lowBound, cap);
  const Maths::Vec3<float>& direction = ray.direction();
  BlockRay lanes = {{_mm_set1_ps(origin.x), _mm_set1_ps(origin.y), _mm_set1_ps(origin.z)},
                    {_mm_set1_ps(direction.x), _mm_set1_ps(direction.y), _mm_set1_ps(direction.z)},
                    _mm_set1_ps(lowBound),
                    _mm_set1_ps(cap)};
  bool found = false;
  // Returning true continues the walk and false ends it.
  const auto visit = [&](uint32_t leaf) {
    const Block& block = slots_[leaf].block;
    alignas(16) float t[4];
    unsigned int hits = blockHits(block, lanes, t);
    if (!hits) return true;
    unsigned int best = static_cast<unsigned int>(__builtin_ctz(hits));
    // Clearing the lowest set bit steps through the hits: 0b1010 starts with lane 1 and then
    // compares lane 3. On equal distances the later lane wins.
    for (hits &= hits - 1; hits != 0; hits &= hits - 1) {
      const unsigned int i = static_cast<unsigned int>(__builtin_ctz(hits));
      if (t[i] <= t[best]) best = i;
    }
    answer.t = t[best];
    answer.normal =
        Maths::Vec3<float>(block.normal[0][best], block.normal[1][best], block.normal[2][best]) * block.scale[best];
    answer.slot = block.code[best] >> 16;
    __builtin_prefetch(tables.triangles + answer.slot);
    for (unsigned int corner = 0; corner < 3; ++corner) {
      __builtin_prefetch(&tables.allocator.wedgeRef(block.wedges[best][corner]));
      __builtin_prefetch(&tables.allocator.vertexRef(block.vertices[best][corner]));
    }
    found = true;
    // Any hit will do here, so the answer is the nearest within this block, not necessarily along
    // the whole ray.
    if (!nearest) return false;
    // Both copies of the cap must shrink: the walk's rules out farther boxes, and the lanes' stops
    // a later block from overwriting the answer with a farther hit.
    cap = t[best];
    lanes.cap = _mm_set1_ps(cap);
    walk.limits(lowBound, cap);
    return true;
  };
  walkLeavesAtOnce([this](uint32_t at) -> const BoxTree::Node& { return slots_[at].node; }, root_, walk, visit,
                   [this](uint32_t child) { prefetch(child); });
  return found;
}
