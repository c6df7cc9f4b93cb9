/*
 * Transforms a polygon's corners to window space, cuts away what lies outside the clip box and the
 * depth range, and hands the rest back as a new array of positions. RendererImpl::clipPolygon
 * gives each corner an outcode; the AND and OR of these decide whether the polygon is dropped,
 * kept as it is or passed to PolygonClipper::clip. The clipper runs clipAgainst once per plane in
 * the mask, swapping two buffers so that one plane's output is the next one's input. Coordinates
 * stay homogeneous until the final division by w.
 */
#include "polygon_clipper.h"

#include <algorithm>

#include "jdraw/compiled_fvf.h"
#include "jdraw/vertex_array.h"
#include "jmaths/maths_manager.h"
#include "render_log.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/polygon_clipper";
const unsigned int kPositionsOnly = CompiledFVF::kPosition;

// The plane of an outcode bit, as (a, b, c, d) applied to (x, y, z, w).
Maths::Vec4<float> planeOf(uint32_t bit, const Maths::Box2<float>& box) {
  // The dot product with a corner gives x - x0 * w and the like, which is zero on the plane and
  // needs no division by w: with x0 = 10, a corner at x = 30 and w = 2 gives 10.
  switch (bit) {
    case 0x1: return {1, 0, 0, -box.x0};
    case 0x2: return {1, 0, 0, -box.x1};
    case 0x4: return {0, 1, 0, -box.y0};
    case 0x8: return {0, 1, 0, -box.y1};
    case 0x10: return {0, 0, 1, 0};
    default: return {0, 0, 1, -1};
  }
}

float dot4(const Maths::Vec4<float>& a, const Maths::Vec4<float>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The corners of one plane's inside into out; false when they would not fit.
bool clipAgainst(uint32_t bit, const Maths::Box2<float>& box, const ClipVertex* in, unsigned int count,
                 ClipVertex* out, unsigned int& outCount) {
  const Maths::Vec4<float> plane = planeOf(bit, box);
  outCount = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const ClipVertex& corner = in[i];
    const ClipVertex& previous = in[i == 0 ? count - 1 : i - 1];
    const bool crosses = ((corner.outcode ^ previous.outcode) & bit) != 0;
    const bool inside = (corner.outcode & bit) == 0;
    // A corner adds up to two entries, so the room is checked before either is written; the bools
    // count as 0 or 1.
    if (outCount + crosses + inside > PolygonClipper::kBufferSize) return false;
    if (crosses) {
      const float dc = dot4(plane, corner.position), dp = dot4(plane, previous.position);
      // The fraction of the way from this corner to the previous one where the plane is met: dc =
      // 3 and dp = -1 give 3/4.
      const float t = dc / (dc - dp);
      ClipVertex& made = out[outCount++];
      for (unsigned int k = 0; k < 4; ++k) {
        made.position[k] = corner.position[k] + t * (previous.position[k] - corner.position[k]);
      }
      // The planes still to come test this corner by its bits, so it needs an outcode of its own;
      // the current plane's bit is not read again, even if rounding sets it.
      made.outcode = PolygonClipper::outcode(made.position, box);
    }
    // The crossing lies between the previous corner and this one, so it has to be written first to
    // keep the order around the polygon.
    if (inside) out[outCount++] = corner;
  }
  return true;
}

}  // namespace

uint32_t PolygonClipper::outcode(const Maths::Vec4<float>& p, const Maths::Box2<float>& clip) {
  uint32_t code = 0;
  if (p.x < clip.x0 * p.w) code |= 0x1;
  if (p.x > clip.x1 * p.w) code |= 0x2;
  if (p.y < clip.y0 * p.w) code |= 0x4;
  if (p.y > clip.y1 * p.w) code |= 0x8;
  if (p.z < 0) code |= 0x10;
  if (p.z > p.w) code |= 0x20;
  return code;
}

unsigned int PolygonClipper::clip(unsigned int count, uint32_t planes, ClipVertex* corners,
                                  const Maths::Box2<float>& box) {
  if (count >= kMaximumCorners) {
    JDRAW_LOG_ERROR("Polygon too big for clipping");
    return 0;
  }
  ClipVertex buffers[2][kBufferSize];
  std::copy(corners, corners + count, buffers[0]);
  unsigned int current = 0;
  while (planes) {
    // Isolates the lowest set bit: 0x14 gives 0x4, then 0x10 in the next round.
    const uint32_t bit = planes & (~planes + 1);
    unsigned int clipped = 0;
    if (!clipAgainst(bit, box, buffers[current], count, buffers[1 - current], clipped)) {
      JDRAW_LOG_ERROR("Polygon too big for clipping");
      return 0;
    }
    if (clipped < 3) return 0;
    count = clipped;
    planes &= ~bit;
    current = 1 - current;
  }
  std::copy(buffers[current], buffers[current] + count, corners);
  return count;
}

bool RendererImpl::clipPolygon(VertexArray* source, unsigned int count, const unsigned short* corners,
                               VertexArray** out) {
  if (count > PolygonClipper::kMaximumCorners) {
    JDRAW_LOG_ERROR("Polygon too large for clipping");
    return false;
  }
  // Room for the result of clipping too: a clipped polygon has more corners than it had.
  ClipVertex clipped[PolygonClipper::kBufferSize];
  const char* vertices = static_cast<const char*>(source->lock(VertexArray::kRead));
  const CompiledFVF layout(source->format());
  composeModelToWindow();
  const Maths::Box2<float> box = current_->top().clip;
  // With no corners at all, the AND mask keeps its ones and the polygon is rejected below.
  uint32_t all = ~0u, any = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const bool present = vertices && corners[i] < source->size();
    const Maths::Vec3<float> position = present ? layout.getCoord(layout.index(vertices, corners[i]))
                                                : Maths::Vec3<float>(0, 0, 0);
    maths_->transformVec4(Maths::Vec4<float>(position), clipped[i].position);
    clipped[i].outcode = PolygonClipper::outcode(clipped[i].position, box);
    all &= clipped[i].outcode;
    any |= clipped[i].outcode;
  }
  // An array without storage is locked all the same; one that refused the lock is not.
  if (vertices || source->size() == 0) source->unlock();
  // A bit common to all corners puts the whole polygon outside one plane. Outcodes 0x1, 0x0 and
  // 0x8 share none, so all is 0, and any is 0x9: only the left and lower planes are clipped
  // against.
  if (all != 0) return false;
  if (any != 0) count = PolygonClipper::clip(count, any, clipped, box);
  if (count == 0) return false;
  VertexArray* made = createVertexArray(kPositionsOnly, count);
  if (!made) return false;
  // The cast relies on the format holding positions and nothing else.
  auto* positions = static_cast<Maths::Vec3<float>*>(made->lock(VertexArray::kRewrite));
  for (unsigned int i = 0; i < count; ++i) {
    const Maths::Vec4<float>& p = clipped[i].position;
    positions[i] = Maths::Vec3<float>(p.x / p.w, p.y / p.w, p.z / p.w);
  }
  made->unlock();
  *out = made;
  return true;
}

}  // namespace Draw
