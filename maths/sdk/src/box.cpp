#include "jmaths/box.h"

#include <xmmintrin.h>

#include <cstdlib>

#include "jmaths/matrix4f.h"
#include "jmaths/ray.h"
#include "jmaths/scalar.h"
#include "jmaths/sphere3f.h"

namespace Maths {

namespace {

// ---- Polygon clipping ----------------------------------------------------------------------------------

struct ClipPoint {
  Vec3<float> point;
  uint32_t code;
};

struct Face {
  uint32_t bit;
  unsigned int axis;
  bool maximum;
};

// The clipping order: z maximum, z minimum, x minimum, x maximum, y maximum, y minimum.
constexpr Face kFaces[6] = {{0x20, 2, true},  {0x10, 2, false}, {0x01, 0, false},
                            {0x02, 0, true},  {0x04, 1, true},  {0x08, 1, false}};

// One clip emits each point inside the face and one point per crossing edge: at most 1.5 times its input.
constexpr unsigned int clipCapacity(unsigned int count) {
  for (int face = 0; face < 6; ++face) count += count / 2 + 1;
  return count;
}

constexpr unsigned int kSharedPolygonPoints = 32;
constexpr unsigned int kSharedCapacity = clipCapacity(kSharedPolygonPoints);
ClipPoint sharedListA[kSharedCapacity];
ClipPoint sharedListB[kSharedCapacity];

unsigned int clipAgainst(const Face& face, const Box3f& box, const ClipPoint* in, unsigned int count,
                         ClipPoint* out) {
  const float plane = face.maximum ? box.max[face.axis] : box.min[face.axis];
  unsigned int emitted = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const ClipPoint& a = in[i];
    const ClipPoint& b = in[i + 1 == count ? 0 : i + 1];
    const uint32_t aOutside = a.code & face.bit;
    if (!aOutside) out[emitted++] = a;
    if (aOutside != (b.code & face.bit)) {
      const float ak = a.point[face.axis];
      const float t = (ak - plane) / (ak - b.point[face.axis]);
      const Vec3<float> crossing = a.point + (b.point - a.point) * t;
      out[emitted++] = {crossing, box.outcode(crossing)};
    }
  }
  return emitted;
}

// How many points the clip by the face would give: each point inside and each crossing edge.
unsigned int keptBy(const Face& face, const ClipPoint* in, unsigned int count) {
  unsigned int kept = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const uint32_t aOutside = in[i].code & face.bit;
    if (!aOutside) ++kept;
    if (aOutside != (in[i + 1 == count ? 0 : i + 1].code & face.bit)) ++kept;
  }
  return kept;
}

const Face& faceOf(uint32_t bit) {
  const Face* face = kFaces;
  while (face->bit != bit) ++face;
  return *face;
}

// Whether the clip by the face keeps three points or more and the last face then keeps three: a polygon of
// three points or more keeps three exactly when one of its points is inside the face, since a polygon with
// points on both sides crosses the face at least twice. The clip's points are those inside the face and one
// per crossing edge, each made as clipAgainst makes it; only its coordinate on the last face's axis is read.
bool keepsAPointInside(const Face& face, const Face& last, const Box3f& box, const ClipPoint* in, unsigned int count) {
  if (keptBy(face, in, count) < 3) return false;
  const float plane = face.maximum ? box.max[face.axis] : box.min[face.axis];
  const float lastPlane = last.maximum ? box.max[last.axis] : box.min[last.axis];
  for (unsigned int i = 0; i < count; ++i) {
    const ClipPoint& a = in[i];
    const ClipPoint& b = in[i + 1 == count ? 0 : i + 1];
    const uint32_t aOutside = a.code & face.bit;
    if (!aOutside && !(a.code & last.bit)) return true;
    if (aOutside != (b.code & face.bit)) {
      const float ak = a.point[face.axis];
      const float t = (ak - plane) / (ak - b.point[face.axis]);
      const float c = a.point[last.axis] + (b.point[last.axis] - a.point[last.axis]) * t;
      if (last.maximum ? !(c >= lastPlane) : !(c < lastPlane)) return true;
    }
  }
  return false;
}

// The last face only counts what it would keep, and the one before it only makes what the last face reads.
bool clipPolygon(const Box3f& box, uint32_t faces, ClipPoint* current, ClipPoint* spare, unsigned int count) {
  for (const Face& face : kFaces) {
    if (!(faces & face.bit)) continue;
    faces &= ~face.bit;
    if (faces == 0) return keptBy(face, current, count) >= 3;
    if ((faces & (faces - 1)) == 0) return keepsAPointInside(face, faceOf(faces), box, current, count);
    count = clipAgainst(face, box, current, count, spare);
    if (count < 3) return false;
    ClipPoint* swap = current;
    current = spare;
    spare = swap;
  }
  return true;
}

}  // namespace

bool Box3f::intersects(const Sphere3f& sphere) const {
  const float limit = sphere.radius * sphere.radius;
  float distance = 0.0f;
  for (unsigned int i = 0; i < 3; ++i) {
    const float c = sphere.centre[i];
    if (c < min[i]) {
      distance += (c - min[i]) * (c - min[i]);
    } else if (c > max[i]) {
      distance += (c - max[i]) * (c - max[i]);
    }
    if (distance > limit) return false;
  }
  return true;
}

namespace {

// a < b ? a : b and a > b ? a : b as single instructions, which the compiler would otherwise turn into a
// branch where both are taken from one comparison.
float lesserOf(float a, float b) { return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b))); }
float greaterOf(float a, float b) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b))); }

}  // namespace

// The slabs axis by axis, without a branch: a ray's answers are as unpredictable as its direction. A miss
// is an exit behind the origin that narrows the interval, or an interval that closes on any axis.
bool Box3f::intersects(const Rayf& ray, float& near, float& far) const {
  float entryBound = near;
  float exitBound = far;
  bool missed = false;
  for (unsigned int i = 0; i < 3; ++i) {
    const float t1 = (min[i] - ray.origin()[i]) * ray.invDir()[i];
    const float t2 = (max[i] - ray.origin()[i]) * ray.invDir()[i];
    const float entry = lesserOf(t1, t2);
    const float exit = greaterOf(t2, t1);
    const bool narrows = exit < exitBound;
    missed |= narrows & (exit < 0.0f);
    exitBound = narrows ? exit : exitBound;
    entryBound = entry > entryBound ? entry : entryBound;
    missed |= exitBound < entryBound;
  }
  if (missed) return false;
  near = entryBound;
  far = exitBound;
  return true;
}

bool Box3f::intersects(const Vec3<float>* points, unsigned int count) const {
  uint32_t stackCodes[kSharedPolygonPoints] = {};
  const bool ownCodes = count > kSharedPolygonPoints;
  uint32_t* codes = ownCodes ? static_cast<uint32_t*>(std::malloc(count * sizeof *codes)) : stackCodes;
  if (codes == nullptr) return false;
  for (unsigned int i = 0; i < count; ++i) codes[i] = outcode(points[i]);
  const bool inside = intersects(points, codes, count);
  if (ownCodes) std::free(codes);
  return inside;
}

// The minimum faces count as inside, the maximum faces as outside.
bool Box3f::intersects(const Vec3<float>* points, const uint32_t* codes, unsigned int count) const {
  uint32_t all = 0x3F;
  uint32_t any = 0;
  bool pointInside = false;
  for (unsigned int i = 0; i < count; ++i) {
    all &= codes[i];
    any |= codes[i];
    pointInside |= codes[i] == 0;
  }
  if (all != 0) return false;
  // A point inside every face stays through every clip, and a face with points beyond it cuts the polygon at
  // least twice: each clip keeps at least three points.
  if (pointInside) return true;

  ClipPoint* listA = sharedListA;
  ClipPoint* listB = sharedListB;
  const bool ownLists = count > kSharedPolygonPoints;
  if (ownLists) {
    const unsigned int capacity = clipCapacity(count);
    listA = static_cast<ClipPoint*>(std::malloc(2 * capacity * sizeof(ClipPoint)));
    if (listA == nullptr) return false;
    listB = listA + capacity;
  }
  for (unsigned int i = 0; i < count; ++i) listA[i] = {points[i], codes[i]};
  const bool inside = clipPolygon(*this, any, listA, listB, count);
  if (ownLists) std::free(listA);
  return inside;
}

void Box3f::intersect(const Box3f& box) {
  if (!intersects(box)) {
    invalidate();
    return;
  }
  for (unsigned int i = 0; i < 3; ++i) {
    setMax(min[i], box.min[i]);
    setMin(max[i], box.max[i]);
  }
}

int Box3f::operator<=(const Box3f& other) const {
  for (unsigned int i = 0; i < 3; ++i) {
    if (!notBelow(other.min[i], min[i]) || !notBelow(other.max[i], max[i])) return 0;
  }
  return 1;
}

Box3f Box3f::expandBy(float e) const {
  const Vec3<float> grow(e, e, e);
  return Box3f(min - grow, max + grow);
}

bool Box3f::equal(const Box3f& other, float tolerance) const {
  for (unsigned int i = 0; i < 3; ++i) {
    if (!withinTolerance(min[i], other.min[i], tolerance) || !withinTolerance(max[i], other.max[i], tolerance)) {
      return false;
    }
  }
  return true;
}

bool Box3f::operator==(const Box3f& other) const {
  for (unsigned int i = 0; i < 3; ++i) {
    if (!differenceIsZero(min[i], other.min[i]) || !differenceIsZero(max[i], other.max[i])) return false;
  }
  return true;
}

bool Box3f::operator!=(const Box3f& other) const { return !(*this == other); }

Box3f Box3f::transform(const Matrix4f& m) const {
  Box3f result;
  for (unsigned int corner = 0; corner < 8; ++corner) {
    const Vec3<float> p((corner & 1 ? max : min).x, (corner & 2 ? max : min).y, (corner & 4 ? max : min).z);
    result.add(p.transform(m));
  }
  return result;
}

Box3f Box3f::inverseTransform(const Matrix4f& m) const {
  if (m.getflags() > (kTranslated | kRotated)) return transform(m.invert());
  Box3f result;
  for (unsigned int corner = 0; corner < 8; ++corner) {
    const Vec3<float> p((corner & 1 ? max : min).x, (corner & 2 ? max : min).y, (corner & 4 ? max : min).z);
    result.add(p.inverseTransform(m));
  }
  return result;
}

}  // namespace Maths
