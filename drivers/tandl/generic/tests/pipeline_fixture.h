// What the pipeline's tests draw with: a pipeline whose per-vertex work is the plain contract (position
// times the combined matrix, the clip code, colours and texture pair 0 passed through, window position for
// vertices inside), and a display device whose arrays are plain memory and whose drawPrimitives keeps a
// copy of every vertex and index it is handed.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/display_device.h"
#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_vertex_array.h"
#include "jtandl/generic_pipeline.h"

namespace JTandLTest {

// A vertex array over a plain byte vector. Its layout gives the stride, and tests can reach a
// vertex directly without locking.
class MemoryVertexArray : public Draw::SimpleVertexArray {
 public:
  MemoryVertexArray(unsigned int format, unsigned int count)
      : layout_(format), count_(count), bytes_(layout_.stride() * count) {}

  unsigned int count() override { return count_; }
  unsigned int format() override { return layout_.format(); }
  unsigned int stride() override { return layout_.stride(); }
  // The mode is ignored: each lock returns the same bytes with their earlier contents, including a
  // rewrite lock.
  void* lock(unsigned int) override { return bytes_.data(); }
  void unlock() override {}
  void prepare() override {}
  unsigned int maxCount() override { return 65535; }

  const Draw::CompiledFVF& layout() const { return layout_; }
  void* vertex(unsigned int i) { return layout_.index(bytes_.data(), i); }

 private:
  // Must stay declared ahead of the bytes, because members are initialised in declaration order
  // and the buffer size is computed from the layout's stride.
  Draw::CompiledFVF layout_;
  unsigned int count_;
  std::vector<unsigned char> bytes_;
};

class MemoryPrimitiveArray : public Draw::SimplePrimitiveArray {
 public:
  // Used by the recording device: the indices start as zeros, with room for exactly the requested
  // primitives.
  MemoryPrimitiveArray(unsigned int type, unsigned int count)
      : type_(type), count_(count), indices_(Draw::indexCount(type, count)) {}
  // Takes the indices as given without comparing them with the count, which lets a test pass a
  // particle array with a count and no indices.
  MemoryPrimitiveArray(unsigned int type, unsigned int count, std::vector<unsigned short> indices)
      : type_(type), count_(count), indices_(std::move(indices)) {}

  unsigned int count() override { return count_; }
  unsigned int type() override { return type_; }
  unsigned int indexCount() override { return static_cast<unsigned int>(indices_.size()); }
  unsigned short* lock() override {
    // Counts locks that are still open; 0 after a draw means that each lock was matched by an
    // unlock.
    ++locks_;
    return indices_.data();
  }
  bool unlock() override {
    --locks_;
    return false;
  }
  unsigned int maxIndex() override { return 65535; }

  int locks() const { return locks_; }

 private:
  unsigned int type_;
  unsigned int count_;
  std::vector<unsigned short> indices_;
  int locks_ = 0;
};

// One drawPrimitives call: its arguments and copies of the arrays it was handed.
struct DrawCall {
  unsigned int type;
  unsigned int first;
  unsigned int count;
  unsigned int lowest;
  unsigned int highest;
  std::vector<unsigned short> indices;
  std::vector<Draw::TLVertex> vertices;
  bool primitivesLocked;
  // Vertex j of primitive p of a list of triangles, lines or quads.
  const Draw::TLVertex& vertex(unsigned int p, unsigned int j) const {
    // For triangles, vertex 2 of primitive 1 is read through index 1 * 3 + 2 = 5. Strips and fans
    // share vertices between primitives, so this formula does not fit them.
    return vertices[indices[p * Draw::indexCount(type, 1) + j]];
  }
};

// Hands out memory arrays and records draws; the remaining overrides are stubs returning null,
// zero or a fixed flag. Tests can switch off either kind of array to see how the pipeline copes
// with a refusal.
class RecordingDevice : public Draw::DisplayDevice {
 public:
  bool isOpen() override { return true; }
  void close() override {}
  Draw::TandLPipeline* pipeline() override { return nullptr; }
  bool present() override { return false; }
  void flush() override {}
  unsigned int enable(unsigned int) override { return 0; }
  unsigned int disable(unsigned int) override { return 0; }
  Draw::DisplayBuffer* createBackBuffer(Draw::WindowInfo*, const char*, unsigned int, unsigned int, unsigned int,
                                        bool, Utils::Ref<Draw::DisplayBuffer>&) override {
    return nullptr;
  }
  Draw::DisplayBuffer* createTextureBuffer(unsigned int, unsigned int, Image::Format*,
                                           Utils::Ref<Draw::DisplayBuffer>&) override {
    return nullptr;
  }
  Draw::DisplayBuffer* createShadowBuffer(unsigned int, unsigned int, Utils::Ref<Draw::DisplayBuffer>&) override {
    return nullptr;
  }
  Draw::DisplayTexture* createTexture(unsigned int, Image::Format*, Draw::TexturePurpose,
                                      Utils::Ref<Draw::DisplayTexture>&) override {
    return nullptr;
  }
  Draw::SimpleShader* createShader(Draw::SimpleShader**) override { return nullptr; }
  void createVertexArray(unsigned int format, unsigned int count, Utils::Ref<Draw::SimpleVertexArray>& out) override {
    // Requests are counted before the decision, so refused ones are included.
    ++vertexArraysAsked;
    out = givesVertexArrays ? new MemoryVertexArray(format, count) : nullptr;
  }
  void createPrimitiveArray(unsigned int type, unsigned int count, Draw::SimplePrimitiveArray** out) override {
    ++primitiveArraysAsked;
    // On refusal the caller's pointer is left untouched, so it keeps whatever it held before. A
    // new array is handed over as a raw pointer, and the device keeps no reference to delete it
    // by.
    if (givesPrimitiveArrays) *out = new MemoryPrimitiveArray(type, count);
  }
  Draw::SimpleModel* createModel(Utils::Ref<Draw::SimpleVertexArray>, const unsigned short*, unsigned int,
                                 unsigned int, Draw::SimpleModel**) override {
    return nullptr;
  }
  Draw::SimpleDynamicModel* createDynamicModel(unsigned int, unsigned int, Draw::SimpleDynamicModel**) override {
    return nullptr;
  }
  void drawPrimitives(Draw::SimplePrimitiveArray* primitives, Draw::SimpleVertexArray* vertices, Draw::SimpleShader*,
                      unsigned int first, unsigned int count, unsigned int lowest, unsigned int highest) override {
    DrawCall call{primitives->type(), first, count, lowest, highest, {}, {}, false};
    // Read before the device takes its own lock below, which would otherwise make the array look
    // locked each time. The cast requires that the array be a MemoryPrimitiveArray.
    call.primitivesLocked = static_cast<MemoryPrimitiveArray*>(primitives)->locks() != 0;
    const unsigned short* indices = primitives->lock();
    // Copies the whole array, not just the drawn range, so recorded positions match the call's
    // arguments and survive later reuse of the array.
    call.indices.assign(indices, indices + primitives->indexCount());
    primitives->unlock();
    // The bytes are read as TLVertex whatever format the array reports, so the array must have
    // been created with that layout.
    const auto* tl = static_cast<const Draw::TLVertex*>(vertices->lock(Draw::SimpleVertexArray::kRead));
    call.vertices.assign(tl, tl + vertices->count());
    vertices->unlock();
    // Pushed together with the call, so formats[i] belongs to calls[i] until a test clears one of
    // the lists.
    formats.push_back(vertices->format());
    calls.push_back(std::move(call));
  }
  void setBuffer(Draw::DisplayBuffer*) override {}
  unsigned int setShadowBuffer(Draw::DisplayBuffer*, unsigned int, unsigned short) override { return 0; }
  void setCoordinateSystem(unsigned int) override {}
  unsigned int queryDevice(unsigned int) override { return 0; }
  int deviceLimit() override { return 0; }

  std::vector<DrawCall> calls;
  std::vector<unsigned int> formats;
  bool givesVertexArrays = true;
  bool givesPrimitiveArrays = true;
  int vertexArraysAsked = 0;
  int primitiveArraysAsked = 0;
};

// Brings the clipping helpers into its public part for direct testing and replaces the per-vertex
// step with a simple version that is easy to predict.
class TestPipeline : public Draw::GenericPipeline {
 public:
  using GenericPipeline::GenericPipeline;
  using GenericPipeline::findClipPlane;
  using GenericPipeline::clipPolygon;

  void processVertices(Draw::SimpleVertexArray* source, Draw::SimpleVertexArray* output, Draw::ClipVertex* clip,
                       unsigned int lightCount, unsigned int first, unsigned int count, unsigned int& orCodes,
                       unsigned int& andCodes) override {
    // Records the light count of each call; the lights have no effect on the colours here.
    lightCounts.push_back(lightCount);
    const Draw::CompiledFVF in(source->format());
    const void* vertices = source->lock(Draw::SimpleVertexArray::kRead);
    auto* out = static_cast<Draw::TLVertex*>(output->lock(Draw::SimpleVertexArray::kRewrite));
    const Maths::Matrix4f& m = *workspace().combined;
    // Source, output and clip arrays share the absolute index i, so a draw of vertices 1 to 4
    // leaves entry 0 untouched.
    for (unsigned int i = first; i < first + count; ++i) {
      const void* vertex = in.index(vertices, i);
      const Maths::Vec3<float>& p = in.getCoord(vertex);
      Draw::ClipVertex& c = clip[i];
      // The point is a row vector with an implied w of 1, so row 3 of the matrix is added as the
      // translation.
      c.x = p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x;
      c.y = p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y;
      c.z = p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z;
      c.w = p.x * m[0].w + p.y * m[1].w + p.z * m[2].w + m[3].w;
      c.code = clipCode(c, clipBox());
      // Both masks are accumulated into the caller's values, so the caller must start them: zero
      // for the or, all bits set for the and. A bit left in the and means that the vertices all
      // lie beyond the same plane.
      orCodes |= c.code;
      andCodes &= c.code;
      Draw::TLVertex& o = out[i];
      // A source without a primary colour is drawn in opaque white.
      o.primary = in.primaryColorOffset() != Draw::CompiledFVF::kAbsent ? in.getPrimaryColor(vertex) : 0xFFFFFFFFu;
      o.secondary = 0;
      const Maths::Vec2<float> uv =
          in.texCoordCount() > 0 ? in.getTexCoord(vertex, 0) : Maths::Vec2<float>(0.0f, 0.0f);
      o.u = uv.x;
      o.v = uv.y;
      // A vertex outside gets no window position, since its w may be zero or negative; its colours
      // and texture pair are still written, ready for clipping.
      if (c.code == 0) project(c, o);
    }
    output->unlock();
    source->unlock();
  }

  std::vector<unsigned int> lightCounts;
};

}  // namespace JTandLTest
