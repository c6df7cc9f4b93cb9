/*
 * Stores the indices of one kind of primitive in a single growing block and finds the nearest
 * triangle a ray hits. Strips and fans begin with leading indices that belong to no primitive, so
 * primitive i starts at leading_ + i * components_, a formula that every access shares. The add()
 * variants go through append, which grows the block by resize. rayIntersect breaks each primitive
 * into triangles with trianglesOf and passes them to hitTriangle, which narrows the distance and
 * fills the hit vertex. Pointers into the block last only until the next resize.
 */
#include "jdraw/primitive_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jdraw/vertex_array.h"
#include "jmaths/color.h"
#include "jmaths/plane4f.h"
#include "jutils/result.h"
#include "render_log.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/primitive_array";
const unsigned int kWrongVariant = 0x80040302u;
// Hits nearer than this along the ray are the ray's own surface.
const float kNearestHit = 0.001f;
const int kNoHit = -1;

// components is the number of indices each primitive adds, leading the number stored once before
// the first. A triangle strip is {1, 2}, so three triangles take 2 + 3 * 1 = 5 indices.
struct KindShape {
  int32_t components;
  int32_t leading;
};

// Indexed by kind; particles are not kept in primitive arrays and get no indices.
const KindShape kShapes[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {1, 2}, {1, 2}, {2, 2}, {0, 0}};

// An unknown kind gets no indices, so append refuses every add() for it.
KindShape shapeOf(unsigned int kind) {
  return kind < sizeof(kShapes) / sizeof(kShapes[0]) ? kShapes[kind] : KindShape{0, 0};
}

// The triangles that primitive i adds, p being its first own index in the storage; gives their number.
unsigned int trianglesOf(unsigned int kind, unsigned int i, const uint16_t* storage, const uint16_t* p,
                         uint16_t triangles[2][3]) {
  auto set = [](uint16_t* triangle, uint16_t a, uint16_t b, uint16_t c) {
    triangle[0] = a;
    triangle[1] = b;
    triangle[2] = c;
  };
  // Strips and fans reach back through negative offsets from p, which stay inside the block
  // because of the leading indices.
  switch (kind) {
    case Draw::kTriangles:
      set(triangles[0], p[0], p[1], p[2]);
      return 1;
    case Draw::kQuads:
      set(triangles[0], p[0], p[1], p[2]);
      set(triangles[1], p[0], p[2], p[3]);
      return 2;
    case Draw::kTriangleStrip:
      // Each step along a strip reverses the winding, so odd triangles swap their first two
      // corners. hitTriangle accepts one facing only and would otherwise miss every second
      // triangle.
      if (i % 2 == 0) {
        set(triangles[0], p[-2], p[-1], p[0]);
      } else {
        set(triangles[0], p[-1], p[-2], p[0]);
      }
      return 1;
    case Draw::kTriangleFan:
      set(triangles[0], storage[0], p[-1], p[0]);
      return 1;
    // The quadrilateral runs round as p[-2], p[-1], p[1], p[0]. With indices 0 to 5 and i = 1, p
    // is at 4 and the triangles are (2, 3, 5) and (2, 5, 4).
    case Draw::kQuadStrip:
      set(triangles[0], p[-2], p[-1], p[1]);
      set(triangles[1], p[-2], p[1], p[0]);
      return 2;
    default:
      return 0;
  }
}

bool hasTriangles(unsigned int kind) {
  return kind == Draw::kTriangles || kind == Draw::kQuads ||
         kind == Draw::kTriangleStrip || kind == Draw::kTriangleFan ||
         kind == Draw::kQuadStrip;
}

// The two axes kept when the triangle is projected along the largest component of its normal.
void keptAxes(const Maths::Vec3<float>& normal, int& u, int& w) {
  // Dropping the largest component leaves the projection with the most area, so a triangle seen
  // edge-on along one axis does not collapse to a line.
  const float x = std::fabs(normal.x), y = std::fabs(normal.y), z = std::fabs(normal.z);
  if (z > x && z > y) {
    u = 0, w = 1;
  } else if (y > x) {
    u = 0, w = 2;
  } else {
    u = 1, w = 2;
  }
}

// Crossing count of the point against the projected edges (c->a), (a->b), (b->c): odd means inside.
bool insideProjected(const Maths::Vec3<float>& point, const Maths::Vec3<float>* corners[3], int u, int w) {
  const float pu = point[u], pw = point[w];
  bool inside = false;
  for (int edge = 0; edge < 3; ++edge) {
    const Maths::Vec3<float>& v1 = *corners[(edge + 2) % 3];
    const Maths::Vec3<float>& v2 = *corners[edge];
    const bool belowV2 = pw <= v2[w];
    // An edge counts only when its ends lie on different sides of the point's w. The same <=
    // serves both ends, so a corner exactly level with the point is placed alike for both edges
    // that meet there.
    if ((pw <= v1[w]) == belowV2) continue;
    // Asks whether the edge passes the point on the side of larger u, with the division multiplied
    // out. That product turns the inequality round when v1 is lower than v2, which the comparison
    // with belowV2 makes good. For the point (1, 1) and the edge from (0, 4) to (4, 0), 12 <= 4 is
    // false and belowV2 is false, so it counts: the edge is at u = 3 there.
    const bool crossing = (v2[u] - pu) * (v1[w] - v2[w]) <= (v1[u] - v2[u]) * (v2[w] - pw);
    if (crossing == belowV2) inside = !inside;
  }
  return inside;
}

// value_a + s (value_b - value_a) + t (value_c - value_a), one float at a time.
struct Weights {
  float s;
  float t;
  float mix(float a, float b, float c) const { return a + s * (b - a) + t * (c - a); }
};

// The weights of the hit point on the triangle's edges b - a and c - a in the projection; a triangle with no
// area there gives the first corner's values.
Weights weightsOf(const Maths::Vec3<float>& e1, const Maths::Vec3<float>& e2, const Maths::Vec3<float>& h, int u,
                  int w) {
  // The last step divides by e2[u], so the axes change places when it is zero; the equations hold
  // for either order. For e1 = (2, 0), e2 = (0, 4) and h = (1, 1), the swap gives a determinant of
  // 8, s = 0.5 and t = 0.25.
  if (e2[u] == 0.0f) std::swap(u, w);
  const float determinant = e1[w] * e2[u] - e1[u] * e2[w];
  if (determinant == 0.0f) return {0.0f, 0.0f};
  const float s = (h[w] * e2[u] - e2[w] * h[u]) / determinant;
  return {s, (h[u] - s * e1[u]) / e2[u]};
}

uint32_t mixColor(const Weights& weights, uint32_t a, uint32_t b, uint32_t c) {
  // The channels are mixed as separate floats, since arithmetic on the packed value would carry
  // from one channel into the next.
  const Maths::Vec4<float> ca = Maths::Color4b(a), cb = Maths::Color4b(b), cc = Maths::Color4b(c);
  Maths::Vec4<float> mixed;
  for (unsigned int k = 0; k < 4; ++k) mixed[k] = weights.mix(ca[k], cb[k], cc[k]);
  return Maths::Color4b(mixed);
}

// Fills the hit vertex's normal, colours, texture sets and blend weights from the three corners; what the
// model's vertices lack is 0.
void fillHitVertex(const CompiledFVF& from, const void* const corners[3], const Weights& weights,
                   const CompiledFVF& to, void* hit) {
  // Each block below writes a part only if the hit format has it, and sets 0 first so that nothing
  // stale remains when the model lacks it. The position is left to hitTriangle.
  if (to.normalOffset() != CompiledFVF::kAbsent) {
    Maths::Vec3<float>& normal = to.getNormal(hit);
    normal = Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
    if (from.normalOffset() != CompiledFVF::kAbsent) {
      for (int k = 0; k < 3; ++k) {
        normal[k] = weights.mix(from.getNormal(corners[0])[k], from.getNormal(corners[1])[k],
                                from.getNormal(corners[2])[k]);
      }
    }
  }
  using ColorAccess = const uint32_t& (CompiledFVF::*)(const void*) const;
  using ColorTarget = uint32_t& (CompiledFVF::*)(void*) const;
  using ColorOffset = int32_t (CompiledFVF::*)() const;
  // Pointers to the accessors let one loop serve all three colours; the two pointer types pick the
  // const or the writable overload of the same name.
  struct ColorSlot {
    ColorOffset offset;
    ColorAccess read;
    ColorTarget write;
  };
  const ColorSlot colors[] = {
      {&CompiledFVF::materialColorOffset, &CompiledFVF::getMaterialColor, &CompiledFVF::getMaterialColor},
      {&CompiledFVF::primaryColorOffset, &CompiledFVF::getPrimaryColor, &CompiledFVF::getPrimaryColor},
      {&CompiledFVF::secondaryColorOffset, &CompiledFVF::getSecondaryColor, &CompiledFVF::getSecondaryColor}};
  for (const ColorSlot& slot : colors) {
    if ((to.*slot.offset)() == CompiledFVF::kAbsent) continue;
    uint32_t& color = (to.*slot.write)(hit);
    color = 0;
    if ((from.*slot.offset)() != CompiledFVF::kAbsent) {
      color = mixColor(weights, (from.*slot.read)(corners[0]), (from.*slot.read)(corners[1]),
                       (from.*slot.read)(corners[2]));
    }
  }
  for (unsigned int set = 0; set < to.texCoordCount(); ++set) {
    Maths::Vec2<float>& uv = to.getTexCoord(hit, set);
    uv = Maths::Vec2<float>(0.0f, 0.0f);
    if (set >= from.texCoordCount()) continue;
    const Maths::Vec2<float>& a = from.getTexCoord(corners[0], set);
    const Maths::Vec2<float>& b = from.getTexCoord(corners[1], set);
    const Maths::Vec2<float>& c = from.getTexCoord(corners[2], set);
    uv = Maths::Vec2<float>(weights.mix(a.x, b.x, c.x), weights.mix(a.y, b.y, c.y));
  }
  for (unsigned int k = 0; k < to.blendCount(); ++k) {
    float& blend = to.getBlend(hit, k);
    blend = k < from.blendCount()
                ? weights.mix(from.getBlend(corners[0], k), from.getBlend(corners[1], k), from.getBlend(corners[2], k))
                : 0.0f;
  }
}

}  // namespace

// The size starts at 0 with no storage, so this resize counts as the first one and zeroes every
// index, leading ones included.
PrimitiveArray::PrimitiveArray(unsigned int kind, unsigned int count)
    : lockCount_(0),
      leading_(shapeOf(kind).leading),
      components_(shapeOf(kind).components),
      kind_(kind),
      size_(0),
      capacity_(0) {
  resize(count, count);
}

// Locks are counted and may nest, each needing its own unlock.
uint16_t* PrimitiveArray::lock() {
  ++lockCount_;
  return indices_.get();
}

void PrimitiveArray::unlock() { --lockCount_; }

uint16_t* PrimitiveArray::primitive(unsigned int index) {
  if (lockCount_ == 0) {
    JDRAW_LOG_ERROR("PrimitiveArray is unlocked");
    return nullptr;
  }
  if (index >= size_) {
    JDRAW_LOG_ERROR("Bad model index");
    return nullptr;
  }
  // For a triangle strip, primitive 3 is at 2 + 3 = 5; its two earlier corners lie just before the
  // returned pointer.
  return indices_.get() + leading_ + index * components_;
}

// The index must be below size_ and indices must hold components_ values. The result is false when
// the same values were already there, so a caller can tell a real change from a repeat.
bool PrimitiveArray::setPrimitive(unsigned int index, const uint16_t* indices) {
  uint16_t* target = indices_.get() + leading_ + index * components_;
  const size_t bytes = components_ * sizeof(uint16_t);
  if (std::memcmp(target, indices, bytes) == 0) return false;
  std::memcpy(target, indices, bytes);
  return true;
}

unsigned int PrimitiveArray::add(uint16_t i0) { return append(&i0, 1); }

unsigned int PrimitiveArray::add(uint16_t i0, uint16_t i1) {
  const uint16_t indices[] = {i0, i1};
  return append(indices, 2);
}

unsigned int PrimitiveArray::add(uint16_t i0, uint16_t i1, uint16_t i2) {
  const uint16_t indices[] = {i0, i1, i2};
  return append(indices, 3);
}

unsigned int PrimitiveArray::add(uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3) {
  const uint16_t indices[] = {i0, i1, i2, i3};
  return append(indices, 4);
}

unsigned int PrimitiveArray::append(const uint16_t* indices, unsigned int count) {
  if (static_cast<unsigned int>(components_) != count) {
    JDRAW_LOG_ERROR("Wrong variant of add(), primitive has %d components", components_);
    return Utils::raiseError(kWrongVariant);
  }
  // The + 1 lets an empty array grow at all: from 0 the capacity goes 1, 2, 4, 7.
  if (size_ == capacity_) resize(size_, static_cast<unsigned int>(size_ * 1.5 + 1));
  uint16_t* storage = lock();
  std::memcpy(storage + leading_ + size_ * count, indices, count * sizeof(uint16_t));
  ++size_;
  unlock();
  return 0;
}

unsigned int PrimitiveArray::resize(unsigned int size, unsigned int capacity) {
  // A size above the capacity is cut down to it, so a smaller capacity drops primitives from the
  // end.
  size = std::min(size, capacity);
  lock();
  const size_t newLength = static_cast<size_t>(capacity) * components_ + leading_;
  std::unique_ptr<uint16_t[]> storage(new uint16_t[newLength]);
  const size_t keptLength = indices_ ? static_cast<size_t>(std::min(size, size_)) * components_ + leading_ : 0;
  if (keptLength) std::memcpy(storage.get(), indices_.get(), keptLength * sizeof(uint16_t));
  // A first storage gets its leading indices 0 even while it holds no primitive: strips and fans read them.
  const size_t usedLength = static_cast<size_t>(size) * components_ + leading_;
  // Only new primitives are zeroed; the spare capacity after them stays unset until append fills
  // it. A triangle strip going from 2 to 4 primitives keeps 4 indices and clears the fifth and
  // sixth.
  if (size > size_ || !indices_) std::fill(storage.get() + keptLength, storage.get() + usedLength, uint16_t{0});
  indices_ = std::move(storage);
  size_ = size;
  capacity_ = capacity;
  unlock();
  return 0;
}

// The distance goes in as the farthest hit wanted and comes out as the nearest one found; without
// a hit it and the hit vertex are unchanged. hitIndex names the primitive, not the triangle within
// it.
bool PrimitiveArray::rayIntersect(VertexArray& vertices, const Maths::Rayf& ray, int& hitIndex, float& distance,
                                  unsigned int hitFormat, void* hitVertex) {
  hitIndex = kNoHit;
  const uint16_t* storage = lock();
  void* vertexData = vertices.lock(VertexArray::kRead);
  // An array without storage is locked all the same; one that refused the lock is not.
  const bool vertexLocked = vertexData || vertices.size() == 0;
  if (hasTriangles(kind_)) {
    const CompiledFVF vertexLayout(vertices.format());
    const CompiledFVF hitLayout(hitFormat);
    // A refused lock counts as no vertices, so the test below skips every triangle and no null
    // data is read.
    const unsigned int vertexCount = vertexData ? vertices.size() : 0;
    uint16_t triangles[2][3];
    for (unsigned int i = 0; i < size_; ++i) {
      const uint16_t* first = storage + leading_ + i * components_;
      const unsigned int count = trianglesOf(kind_, i, storage, first, triangles);
      for (unsigned int k = 0; k < count; ++k) {
        const uint16_t* corners = triangles[k];
        if (std::max({corners[0], corners[1], corners[2]}) >= vertexCount) continue;
        // Each hit shortens the distance for the triangles that follow, so the last one accepted
        // is the nearest; at equal distance the later one wins.
        if (hitTriangle(vertexLayout, vertexData, ray, corners, distance, hitLayout, hitVertex)) {
          hitIndex = static_cast<int>(i);
        }
      }
    }
  } else {
    JDRAW_LOG_ERROR("Can't ray intersect lines");
  }
  if (vertexLocked) vertices.unlock();
  unlock();
  return hitIndex != kNoHit;
}

bool PrimitiveArray::hitTriangle(const CompiledFVF& vertexLayout, const void* vertices, const Maths::Rayf& ray,
                                 const uint16_t corners[3], float& distance, const CompiledFVF& hitLayout,
                                 void* hitVertex) const {
  const void* const cornerVertices[3] = {vertexLayout.index(vertices, corners[0]),
                                         vertexLayout.index(vertices, corners[1]),
                                         vertexLayout.index(vertices, corners[2])};
  const Maths::Vec3<float>& a = vertexLayout.getCoord(cornerVertices[0]);
  const Maths::Vec3<float>& b = vertexLayout.getCoord(cornerVertices[1]);
  const Maths::Vec3<float>& c = vertexLayout.getCoord(cornerVertices[2]);
  const Maths::Plane4f plane(b - a, c - a, a);
  const float den = Maths::dot(plane.normal(), ray.direction());
  // Only a ray running against the normal can hit. Written as a negation, the test also turns away
  // a parallel ray, a triangle without area and a NaN.
  if (!(den < 0.0f)) return false;
  // Measured in lengths of the ray's direction: an origin 6 from the plane with den = -2 gives t =
  // 3.
  const float t = -plane.distance(ray.origin()) / den;
  if (t < kNearestHit || t > distance) return false;
  const Maths::Vec3<float> point = ray.origin() + ray.direction() * t;
  int u = 0, w = 0;
  keptAxes(plane.normal(), u, w);
  const Maths::Vec3<float>* projected[3] = {&a, &b, &c};
  if (!insideProjected(point, projected, u, w)) return false;
  // The outputs are written only after every test has passed, so a rejected triangle leaves the
  // previous hit whole.
  if (hitLayout.coordOffset() != CompiledFVF::kAbsent) hitLayout.getCoord(hitVertex) = point;
  distance = t;
  fillHitVertex(vertexLayout, cornerVertices, weightsOf(b - a, c - a, point - a, u, w), hitLayout, hitVertex);
  return true;
}

}  // namespace Draw
