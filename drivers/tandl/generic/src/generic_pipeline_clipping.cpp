/*
 * Draws primitives that still need transforming and cuts those that cross the clip box or the
 * depth range. drawUntransformedPrimitives expands particles, updates the workspace and has
 * processVertices fill the output vertices and the clip vertices, whose codes hold a bit for each
 * plane a vertex lies beyond. The combined codes decide whether the draw goes to the device whole,
 * is dropped, or passes to render. From there renderRuns sends stretches of wholly visible
 * primitives from the shared arrays, while a primitive that crosses a plane is cut and drawn from
 * small arrays of its own.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_vertex_array.h"
#include "jmaths/color.h"
#include "jtandl/generic_pipeline.h"
#include "jutils/log.h"
#include "particle_expansion.h"

namespace Draw {

// The vertices of primitive k and those it shares with primitive k - 1.
struct RunPrimitive {
  unsigned short indices[4];
  unsigned int count;
  unsigned short shared[2];
  // 0 for points and the list types, whose primitives stand alone.
  unsigned int sharedCount;
};

namespace {

// Vertices of one polygon in a clipping stage, and of the arrays a clipped primitive is drawn from.
constexpr unsigned int kStageVertices = 38;
// A convex polygon gains at most one vertex at each of the six planes, so a quad ends with no more
// than 4 + 6 = 10.
constexpr unsigned int kClippedVertices = 32;
constexpr uint32_t kPlaneBits[] = {kClipLeft, kClipRight, kClipTop, kClipBottom, kClipNear, kClipFar};

// The sign bit is tested rather than < 0. A vertex exactly on a side plane gives +0 and is inside,
// but a z of -0.0 counts as outside the near plane.
bool isOutside(float difference) { return std::signbit(difference); }

float dot(const Maths::Vec4<float>& plane, const ClipVertex& v) {
  return plane.x * v.x + plane.y * v.y + plane.z * v.z + plane.w * v.w;
}

// Every index of the array names a vertex the draw transformed.
bool indicesWithin(SimplePrimitiveArray* primitives, unsigned int last) {
  // The clip and output arrays hold last + 1 entries and are read by these indices, so a larger
  // one would read past their end. A failed lock also gives false, and the draw is then dropped.
  const unsigned short* indices = primitives->lock();
  if (!indices) return false;
  const unsigned int count = indexCount(primitives->type(), primitives->count());
  bool within = true;
  for (unsigned int i = 0; i < count && within; ++i) within = indices[i] <= last;
  primitives->unlock();
  return within;
}

void describePoint(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  p = {{idx[k]}, 1, {}, 0};
}
void describeLine(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  p = {{idx[2 * k], idx[2 * k + 1]}, 2, {}, 0};
}
void describeTriangle(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  p = {{idx[3 * k], idx[3 * k + 1], idx[3 * k + 2]}, 3, {}, 0};
}
void describeQuad(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  p = {{idx[4 * k], idx[4 * k + 1], idx[4 * k + 2], idx[4 * k + 3]}, 4, {}, 0};
}
void describeLineStripSegment(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  p = {{idx[k], idx[k + 1]}, 2, {idx[k]}, 1};
}
// Odd triangles swap their first two vertices, so that every triangle of the strip keeps one winding.
void describeStripTriangle(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  // Triangle 0 is entries 0, 1, 2 and triangle 1 is entries 2, 1, 3.
  if (k % 2 == 0) {
    p = {{idx[k], idx[k + 1], idx[k + 2]}, 3, {idx[k], idx[k + 1]}, 2};
  } else {
    p = {{idx[k + 1], idx[k], idx[k + 2]}, 3, {idx[k], idx[k + 1]}, 2};
  }
}
void describeFanTriangle(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  // Triangle 2 is entries 0, 3, 4: the hub, then two neighbours on the rim.
  p = {{idx[0], idx[k + 1], idx[k + 2]}, 3, {idx[0], idx[k + 1]}, 2};
}
void describeStripQuad(const unsigned short* idx, unsigned int k, RunPrimitive& p) {
  // The strip stores its vertices in pairs, so the last two are exchanged to walk round the
  // outline: quad 1 is entries 2, 3, 5, 4.
  p = {{idx[2 * k], idx[2 * k + 1], idx[2 * k + 3], idx[2 * k + 2]}, 4, {idx[2 * k], idx[2 * k + 1]}, 2};
}

// The lowest and highest vertex index of a run.
struct IndexRange {
  // Starts inverted, so the first index added sets both ends.
  unsigned int lowest = 0xFFFFFFFFu;
  unsigned int highest = 0;

  void add(const unsigned short* indices, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
      if (indices[i] < lowest) lowest = indices[i];
      if (indices[i] > highest) highest = indices[i];
    }
  }
};

}  // namespace

// Tests window coordinates that are not yet divided by w, comparing x with x0 * w and x1 * w, and
// z with 0 and w. No division is needed, so a w of 0 does no harm here. With x1 = 640, w = 2 and x
// = 1300, 1280 - 1300 is negative and the right bit is set.
uint32_t GenericPipeline::clipCode(const ClipVertex& v, const Maths::Box2<float>& box) {
  uint32_t code = 0;
  if (isOutside(v.x - box.x0 * v.w)) code |= kClipLeft;
  if (isOutside(box.x1 * v.w - v.x)) code |= kClipRight;
  if (isOutside(v.y - box.y0 * v.w)) code |= kClipTop;
  if (isOutside(box.y1 * v.w - v.y)) code |= kClipBottom;
  if (isOutside(v.z)) code |= kClipNear;
  if (isOutside(v.w - v.z)) code |= kClipFar;
  return code;
}

void GenericPipeline::project(const ClipVertex& v, TLVertex& output) {
  const float rhw = 1.0f / v.w;
  // Rounding can leave a vertex cut at the near or far plane slightly outside 0..1, so the depth
  // is clamped.
  float z = v.z * rhw;
  if (z <= 0.0f) z = 0.0f;
  if (z > 1.0f) z = 1.0f;
  output.x = v.x * rhw;
  output.y = v.y * rhw;
  output.z = z;
  output.rhw = rhw;
}

// Expects exactly one plane bit. The dot product of the plane with a vertex is 0 on the plane; its
// sign for the inner side differs between left and right, which is harmless because interpolate
// uses only a ratio.
Maths::Vec4<float> GenericPipeline::findClipPlane(uint32_t bit) const {
  const Maths::Box2<float>& box = workspace_->clip;
  switch (bit) {
    case kClipLeft: return {1.0f, 0.0f, 0.0f, -box.x0};
    case kClipRight: return {1.0f, 0.0f, 0.0f, -box.x1};
    case kClipTop: return {0.0f, 1.0f, 0.0f, -box.y0};
    case kClipBottom: return {0.0f, 1.0f, 0.0f, -box.y1};
    case kClipNear: return {0.0f, 0.0f, 1.0f, 0.0f};
    case kClipFar: return {0.0f, 0.0f, 1.0f, -1.0f};
    default:
      Utils::Log::theLog()->print(Utils::MessageClass::Error, "t & l", -3, __FILE__, __LINE__, "clipping botch");
      return {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

// Makes the vertex where the edge from a to b meets the plane; a and b must lie on different
// sides, or da - db could be 0. For the right plane at 640 with w = 1, x = 600 and x = 680 give da
// = -40 and db = 40, so t = 0.5 and x = 640. Only colours and texture coordinates are written to
// madeOut: its position waits for project.
void GenericPipeline::interpolate(const Maths::Vec4<float>& plane, const ClipVertex& a, const TLVertex& aOut,
                                  const ClipVertex& b, const TLVertex& bOut, ClipVertex& made,
                                  TLVertex& madeOut) const {
  const float da = dot(plane, a);
  const float db = dot(plane, b);
  const float t = da / (da - db);
  made.x = a.x + t * (b.x - a.x);
  made.y = a.y + t * (b.y - a.y);
  made.z = a.z + t * (b.z - a.z);
  made.w = a.w + t * (b.w - a.w);
  // The code is worked out afresh because the planes still to come test it. kClipMade marks the
  // vertex as one that needs projecting.
  made.code = clipCode(made, workspace_->clip) | kClipMade;
  madeOut.primary = Maths::interpolate(t, aOut.primary, bOut.primary).value();
  madeOut.secondary = Maths::interpolate(t, aOut.secondary, bOut.secondary).value();
  madeOut.u = aOut.u + t * (bOut.u - aOut.u);
  madeOut.v = aOut.v + t * (bOut.v - aOut.v);
}

bool GenericPipeline::clipLineAgainstPlane(uint32_t bit, ClipVertex* clip, TLVertex* output) const {
  const bool firstOutside = clip[0].code & bit;
  const bool secondOutside = clip[1].code & bit;
  // Wholly beyond this plane, so nothing of the line is left. An earlier cut can bring this about
  // even when the original codes shared no bit.
  if (firstOutside && secondOutside) return false;
  const Maths::Vec4<float> plane = findClipPlane(bit);
  const unsigned int moved = firstOutside ? 0 : 1;
  if (firstOutside || secondOutside) {
    // The end that is moved is also the slot the result goes to, so its old value is copied first.
    const ClipVertex a = clip[moved];
    const TLVertex aOut = output[moved];
    interpolate(plane, a, aOut, clip[1 - moved], output[1 - moved], clip[moved], output[moved]);
  }
  return true;
}

// Takes the planes one at a time from the lowest set bit: bits 1010 yield 0010, then 1000.
// kClipMade is masked off because it names no plane. Returns false when nothing is left to draw.
bool GenericPipeline::clipLine(uint32_t codes, ClipVertex* clip, TLVertex* output) const {
  for (uint32_t bits = codes & ~kClipMade; bits != 0; bits &= bits - 1) {
    if (!clipLineAgainstPlane(bits & (~bits + 1), clip, output)) return false;
  }
  // Projection waits until the last plane, since an end may be moved more than once. An end that
  // was never moved keeps the output it came with.
  for (unsigned int i = 0; i < 2; ++i) {
    if (clip[i].code & kClipMade) project(clip[i], output[i]);
  }
  return true;
}

// Walks the edges from each vertex's predecessor to the vertex, emitting a crossing point where
// the edge changes sides and then the vertex itself if it is inside. For a triangle A, B, C with
// only C outside the result is CA, A, B, BC: four vertices in the original order.
unsigned int GenericPipeline::clipPolygonAgainstPlane(uint32_t bit, unsigned int count, const ClipVertex* clip,
                                                      const TLVertex* output, ClipVertex* clipOut,
                                                      TLVertex* outputOut) const {
  const Maths::Vec4<float> plane = findClipPlane(bit);
  unsigned int emitted = 0;
  // The last vertex precedes the first, which closes the polygon; count must be at least 1.
  for (unsigned int i = 0, previous = count - 1; i < count; previous = i++) {
    const bool inside = !(clip[i].code & bit);
    if (inside != !(clip[previous].code & bit)) {
      interpolate(plane, clip[i], output[i], clip[previous], output[previous], clipOut[emitted],
                  outputOut[emitted]);
      ++emitted;
    }
    if (inside) {
      clipOut[emitted] = clip[i];
      outputOut[emitted] = output[i];
      ++emitted;
    }
  }
  return emitted;
}

// Cuts against each plane in codes, then writes the result back over clip and output, which
// therefore need room for the added vertices and not just for count. Returns the new number of
// vertices, or 0 when nothing is left.
unsigned int GenericPipeline::clipPolygon(uint32_t codes, unsigned int count, ClipVertex* clip,
                                          TLVertex* output) const {
  ClipVertex clipStages[2][kStageVertices];
  TLVertex outputStages[2][kStageVertices];
  const ClipVertex* clipIn = clip;
  const TLVertex* outputIn = output;
  unsigned int stage = 0;
  for (uint32_t bits = codes & ~kClipMade; bits != 0; bits &= bits - 1) {
    count = clipPolygonAgainstPlane(bits & (~bits + 1), count, clipIn, outputIn, clipStages[stage],
                                    outputStages[stage]);
    if (count < 3) return 0;
    clipIn = clipStages[stage];
    outputIn = outputStages[stage];
    // The two stages alternate, so a pass never writes to the array it reads from.
    stage = 1 - stage;
  }
  for (unsigned int i = 0; i < count; ++i) {
    clip[i] = clipIn[i];
    output[i] = outputIn[i];
    if (clip[i].code & kClipMade) project(clip[i], output[i]);
  }
  return count;
}

// Works on copies of the two vertices, because the batch's own output vertices may be shared with
// neighbouring primitives. If an array cannot be made or locked, the line is left out.
void GenericPipeline::renderClippedLine(const Batch& batch, uint32_t codes, const unsigned short* indices) {
  Utils::Ref<SimpleVertexArray> vertices;
  device_->createVertexArray(kOutputFormat, kClippedVertices, vertices);
  SimplePrimitiveArray* made = nullptr;
  device_->createPrimitiveArray(kLines, 1, &made);
  const std::unique_ptr<SimplePrimitiveArray> line(made);
  if (!vertices || !line) return;

  const auto* source = static_cast<const TLVertex*>(batch.output->lock(SimpleVertexArray::kRead));
  auto* target = static_cast<TLVertex*>(vertices->lock(SimpleVertexArray::kRewrite));
  bool visible = false;
  if (source && target) {
    ClipVertex clip[2] = {batch.clip[indices[0]], batch.clip[indices[1]]};
    target[0] = source[indices[0]];
    target[1] = source[indices[1]];
    visible = clipLine(codes, clip, target);
  }
  if (target) vertices->unlock();
  if (source) batch.output->unlock();
  // The index array is locked only when something is left to draw; the vertex arrays are already
  // unlocked by then.
  unsigned short* lineIndices = visible ? line->lock() : nullptr;
  if (!lineIndices) return;
  lineIndices[0] = 0;
  lineIndices[1] = 1;
  line->unlock();
  device_->drawPrimitives(line.get(), vertices.get(), batch.shader, 0, 1, 0, 1);
}

void GenericPipeline::renderClippedTriangle(const Batch& batch, uint32_t codes, const unsigned short* indices) {
  renderClippedPolygon(batch, codes, 3, indices);
}

void GenericPipeline::renderClippedQuad(const Batch& batch, uint32_t codes, const unsigned short* indices) {
  renderClippedPolygon(batch, codes, 4, indices);
}

void GenericPipeline::renderClippedPolygon(const Batch& batch, uint32_t codes, unsigned int count,
                                           const unsigned short* indices) {
  Utils::Ref<SimpleVertexArray> vertices;
  device_->createVertexArray(kOutputFormat, kClippedVertices, vertices);
  SimplePrimitiveArray* made = nullptr;
  // A polygon of n vertices needs n - 2 triangles, so as many triangles as vertices is always
  // enough.
  device_->createPrimitiveArray(kTriangles, kClippedVertices, &made);
  const std::unique_ptr<SimplePrimitiveArray> triangles(made);
  if (!vertices || !triangles) return;

  const auto* source = static_cast<const TLVertex*>(batch.output->lock(SimpleVertexArray::kRead));
  auto* target = static_cast<TLVertex*>(vertices->lock(SimpleVertexArray::kRewrite));
  unsigned int remaining = 0;
  if (source && target) {
    ClipVertex clip[kClippedVertices];
    for (unsigned int i = 0; i < count; ++i) {
      clip[i] = batch.clip[indices[i]];
      target[i] = source[indices[i]];
    }
    remaining = clipPolygon(codes, count, clip, target);
  }
  if (target) vertices->unlock();
  if (source) batch.output->unlock();
  unsigned short* fan = remaining >= 3 ? triangles->lock() : nullptr;
  if (!fan) return;
  // Cuts the polygon into a fan around vertex 0: five vertices give (0, 1, 2), (0, 2, 3) and (0,
  // 3, 4).
  for (unsigned int j = 2; j < remaining; ++j, fan += 3) {
    fan[0] = 0;
    fan[1] = static_cast<unsigned short>(j - 1);
    fan[2] = static_cast<unsigned short>(j);
  }
  triangles->unlock();
  device_->drawPrimitives(triangles.get(), vertices.get(), batch.shader, 0, remaining - 2, 0, remaining - 1);
}

// A point has a single code, so its OR and AND are equal and renderRuns either draws it in a run
// or drops it before this call.
void GenericPipeline::renderClipped(const Batch& batch, const RunPrimitive& primitive, uint32_t codes) {
  switch (primitive.count) {
    case 2: renderClippedLine(batch, codes, primitive.indices); break;
    case 3: renderClippedTriangle(batch, codes, primitive.indices); break;
    case 4: renderClippedQuad(batch, codes, primitive.indices); break;
    default: break;  // points are never clipped
  }
}

// Splits the array at each primitive that is not wholly visible, which keeps the drawing order. If
// only primitive 4 of 10 crosses a plane, the device gets primitives 0 to 3, then the cut pieces
// of 4, then 5 to 9. The range gathers the vertex indices of the current run for the device.
void GenericPipeline::renderRuns(const Batch& batch, Describe describe) {
  SimplePrimitiveArray* primitives = batch.primitives;
  const unsigned short* indices = primitives->lock();
  if (!indices) return;
  const unsigned int count = primitives->count();
  RunPrimitive primitive;
  IndexRange range;
  unsigned int runFirst = 0;
  if (count > 0) {
    describe(indices, 0, primitive);
    range.add(primitive.shared, primitive.sharedCount);
  }
  for (unsigned int k = 0; k < count; ++k) {
    describe(indices, k, primitive);
    // An OR of 0 means every vertex is inside. A nonzero AND means all of them lie beyond one
    // common plane, so the primitive cannot be seen.
    uint32_t orCodes = 0;
    uint32_t andCodes = 0xFFFFFFFFu;
    for (unsigned int v = 0; v < primitive.count; ++v) {
      orCodes |= batch.clip[primitive.indices[v]].code;
      andCodes &= batch.clip[primitive.indices[v]].code;
    }
    if (orCodes == 0) {
      range.add(primitive.indices, primitive.count);
      continue;
    }
    if (k > runFirst) {
      // The array is unlocked while the device draws from it, and the index pointer has to be
      // fetched again afterwards.
      primitives->unlock();
      device_->drawPrimitives(primitives, batch.output, batch.shader, runFirst, k - runFirst, range.lowest,
                              range.highest);
      indices = primitives->lock();
      if (!indices) return;
    }
    if (andCodes == 0) renderClipped(batch, primitive, orCodes);
    // The next run starts after this primitive, whether it was cut or dropped.
    runFirst = k + 1;
    range = IndexRange();
    if (runFirst < count) {
      describe(indices, runFirst, primitive);
      range.add(primitive.shared, primitive.sharedCount);
    }
  }
  primitives->unlock();
  // Draws the run that reaches the end of the array; none is left if the last primitive was cut or
  // dropped.
  if (count > runFirst) {
    device_->drawPrimitives(primitives, batch.output, batch.shader, runFirst, count - runFirst, range.lowest,
                            range.highest);
  }
}

void GenericPipeline::renderPoints(const Batch& batch) { renderRuns(batch, describePoint); }
void GenericPipeline::renderLines(const Batch& batch) { renderRuns(batch, describeLine); }
void GenericPipeline::renderTriangles(const Batch& batch) { renderRuns(batch, describeTriangle); }
void GenericPipeline::renderQuads(const Batch& batch) { renderRuns(batch, describeQuad); }
void GenericPipeline::renderLineStrip(const Batch& batch) { renderRuns(batch, describeLineStripSegment); }
void GenericPipeline::renderTriangleStrip(const Batch& batch) { renderRuns(batch, describeStripTriangle); }
void GenericPipeline::renderTriangleFan(const Batch& batch) { renderRuns(batch, describeFanTriangle); }
void GenericPipeline::renderQuadStrip(const Batch& batch) { renderRuns(batch, describeStripQuad); }

// Particles have no case here because they have already become triangles.
void GenericPipeline::render(const Batch& batch) {
  switch (batch.primitives->type()) {
    case kPoints: renderPoints(batch); break;
    case kLines: renderLines(batch); break;
    case kTriangles: renderTriangles(batch); break;
    case kQuads: renderQuads(batch); break;
    case kLineStrip: renderLineStrip(batch); break;
    case kTriangleStrip: renderTriangleStrip(batch); break;
    case kTriangleFan: renderTriangleFan(batch); break;
    case kQuadStrip: renderQuadStrip(batch); break;
    default: break;
  }
}

void GenericPipeline::drawUntransformedPrimitives(SimplePrimitiveArray* primitives, SimpleVertexArray* vertices,
                                                  SimpleShader* shader, SimpleMaterial* material,
                                                  SimpleLightList* lights, unsigned int firstVertex,
                                                  unsigned int lastVertex) {
  if (!primitives || !vertices) return;
  // Must live until the draw ends, since primitives and vertices point into it once particles are
  // expanded.
  ParticleExpansion expansion;
  if (primitives->type() == kParticles) {
    if (!transformParticle(primitives, vertices, firstVertex, lastVertex, expansion)) return;
    primitives = expansion.triangles;
    vertices = expansion.vertices.get();
    firstVertex = 0;
    lastVertex = vertices->count() - 1;
  }
  // Also rejects an empty vertex array, for which no lastVertex is valid.
  if (firstVertex > lastVertex || lastVertex >= vertices->count()) return;

  // Sized from vertex 0, not from firstVertex, so that the primitives' indices apply unchanged. A
  // draw of vertices 100 to 149 gets 150 entries and processes 50.
  std::vector<ClipVertex> clip(lastVertex + 1);
  Utils::Ref<SimpleVertexArray> output;
  device_->createVertexArray(kOutputFormat, lastVertex + 1, output);
  if (!output) return;
  // Has to come before processVertices, which is given the number of lights copied here.
  update(material, lights);

  unsigned int orCodes = 0;
  unsigned int andCodes = 0xFFFFFFFFu;
  processVertices(vertices, output.get(), clip.data(), static_cast<unsigned int>(workspace_->lights.size()),
                  firstVertex, lastVertex - firstVertex + 1, orCodes, andCodes);
  // With no bit set anywhere the primitives go to the device as they are. If one bit is set in
  // every vertex, the whole draw lies beyond that plane and is skipped.
  if (orCodes == 0) {
    device_->drawPrimitives(primitives, output.get(), shader, 0, primitives->count(), firstVertex, lastVertex);
  } else if (andCodes == 0 && indicesWithin(primitives, lastVertex)) {
    render({primitives, output.get(), clip.data(), shader});
  }
}

}  // namespace Draw
