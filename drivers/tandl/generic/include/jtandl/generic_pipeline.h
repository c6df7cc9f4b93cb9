// The software transform-and-lighting pipeline of a display device without hardware transform and lighting.
// It keeps the matrices, viewport, clip box, lights, materials and fog that the renderer sets, prepares them
// for each draw, expands particles into camera-facing quads, has a derived class transform and light the
// vertices (processVertices), draws the wholly visible runs of a batch through the device, clips the rest
// against the planes they cross and hands every result to the device as transformed vertices (format 0x703).
#pragma once

#include <cstdint>

#include "jdraw/compiled_fvf.h"
#include "jdraw/display_device.h"
#include "jdraw/tandl_pipeline.h"
#include "jmaths/box.h"
#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"
#include "jtandl/export.h"
#include "jtandl/generic_workspace.h"
#include "jtandl/tl_light_list.h"
#include "jutils/object.h"

namespace Draw {

// The vertices of one primitive of an index array, as the renderers walk it.
struct RunPrimitive;

// Homogeneous window coordinates of a vertex (its position times the combined matrix) and its clip code.
struct ClipVertex {
  float x, y, z, w;
  uint32_t code;
};

// The output vertex, laid out as format 0x703.
struct TLVertex {
  float x, y, z, rhw;
  uint32_t primary;
  uint32_t secondary;
  float u, v;
};

// The bits of a clip code: where a vertex lies outside the clip volume.
enum ClipBit : uint32_t {
  kClipLeft = 0x1,     // x < x0 w
  kClipRight = 0x2,    // x > x1 w
  kClipTop = 0x4,      // y < y0 w
  kClipBottom = 0x8,   // y > y1 w
  kClipNear = 0x10,    // z < 0
  kClipFar = 0x20,     // z > w
  kClipMade = 0x8000,  // made by clipping: its window position is still to be computed
};

class JTANDL_API GenericPipeline : public TandLPipeline {
 public:
  static constexpr unsigned int kOutputFormat = 0x703;
  static constexpr unsigned int kMaxLights = 8;

  // The device and the workspace are not owned; matrices are read from the maths manager.
  GenericPipeline(DisplayDevice* device, GenericWorkspace* workspace,
                  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager());
  // Copies every field, sharing the device and the workspace.
  GenericPipeline(const GenericPipeline& other);
  GenericPipeline& operator=(const GenericPipeline& other);
  ~GenericPipeline() override = default;

  void setMatrix(unsigned short handle, MatrixType type) override;
  void setPaletteMatrix(unsigned char index, unsigned short handle) override;
  void setViewport(const Maths::Box2<float>& viewport) override;
  void setClip(const Maths::Box2<float>& clip) override;
  void createLight(LightType type, SimpleLight** out) override;
  void createLightList(SimpleLightList** out) override;
  void createMaterial(SimpleMaterial** out) override;
  void setAmbient(const Maths::Color4b& color) override;
  void setLightingOptions(unsigned int options) override;
  void setFogColor(const Maths::Color4b& color) override;
  void setFogStart(float distance) override;
  void setFogEnd(float distance) override;
  unsigned int maxLights() const override { return kMaxLights; }
  void textureTransform(bool enabled) override;
  void drawUntransformedPrimitives(SimplePrimitiveArray* primitives, SimpleVertexArray* vertices,
                                   SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                                   unsigned int firstVertex, unsigned int lastVertex) override;

  // Transforms, lights and classifies vertices first to first + count - 1 of the source into the output
  // array (format 0x703) and the clip array, both indexed by vertex index. Each clip vertex is the position
  // times the workspace's combined matrix with its code by clipCode (never kClipMade); each code is OR-ed
  // into orCodes and AND-ed into andCodes. Every output vertex gets its colours and texture pair 0; one
  // whose code is 0 also gets its window position and reciprocal w as project computes them.
  virtual void processVertices(SimpleVertexArray* source, SimpleVertexArray* output, ClipVertex* clip,
                               unsigned int lightCount, unsigned int first, unsigned int count,
                               unsigned int& orCodes, unsigned int& andCodes) = 0;

  // The clip code of homogeneous window coordinates against the box: a difference below 0, -0 included,
  // sets its bit.
  static uint32_t clipCode(const ClipVertex& vertex, const Maths::Box2<float>& box);
  // The window position and reciprocal w of the clip vertex, z clamped to [0, 1].
  static void project(const ClipVertex& vertex, TLVertex& output);

  const Maths::Box2<float>& clipBox() const { return workspace_->clip; }
  unsigned int outFormat() const { return kOutputFormat; }
  const CompiledFVF& outputLayout() const { return outputLayout_; }
  void matrixChanged() { matricesChanged_ = true; }
  bool matricesChanged() const { return matricesChanged_; }
  const Maths::Matrix4f& windowMatrix() const { return window_; }
  unsigned int lightingOptions() const { return lightingOptions_; }
  uint32_t fogColor() const { return fogColor_; }
  unsigned short paletteMatrix(unsigned char index) const { return palette_[index]; }
  GenericWorkspace& workspace() const { return *workspace_; }
  JFastMaths::MathsManager* maths() const { return maths_; }

  // The derived matrices, run by update while the matrices have changed.
  void updateMatrices();
  // The per-draw preparation of the workspace; either argument may be null.
  void update(SimpleMaterial* material, SimpleLightList* lights);

 protected:
  // What the renderers of one draw work on.
  struct Batch {
    SimplePrimitiveArray* primitives;
    SimpleVertexArray* output;
    ClipVertex* clip;
    SimpleShader* shader;
  };
  // The triangles and the 0x501 vertices that a particle draw expands into.
  struct ParticleExpansion;

  // Expands particle records first to last into two triangles each; false when it made nothing.
  bool transformParticle(SimplePrimitiveArray* particles, SimpleVertexArray* records, unsigned int first,
                         unsigned int last, ParticleExpansion& expansion);

  // The plane of one clip bit for the workspace's clip box; any other value logs "clipping botch" and gives
  // the zero plane.
  Maths::Vec4<float> findClipPlane(uint32_t bit) const;
  // The point where the plane cuts the edge from a to b, with its colours and texture pair.
  void interpolate(const Maths::Vec4<float>& plane, const ClipVertex& a, const TLVertex& aOut,
                   const ClipVertex& b, const TLVertex& bOut, ClipVertex& made, TLVertex& madeOut) const;
  // False when both ends are outside the bit's plane; else the end outside it is moved onto it.
  bool clipLineAgainstPlane(uint32_t bit, ClipVertex* clip, TLVertex* output) const;
  // Clips the two vertices against every plane of the codes; false when nothing stays visible.
  bool clipLine(uint32_t codes, ClipVertex* clip, TLVertex* output) const;
  // One Sutherland-Hodgman stage; the number of vertices emitted.
  unsigned int clipPolygonAgainstPlane(uint32_t bit, unsigned int count, const ClipVertex* clip,
                                       const TLVertex* output, ClipVertex* clipOut, TLVertex* outputOut) const;
  // Clips the polygon in place against every plane of the codes; the vertices that remain, 0 when fewer
  // than 3 do.
  unsigned int clipPolygon(uint32_t codes, unsigned int count, ClipVertex* clip, TLVertex* output) const;

  void renderPoints(const Batch& batch);
  void renderLines(const Batch& batch);
  void renderTriangles(const Batch& batch);
  void renderQuads(const Batch& batch);
  void renderLineStrip(const Batch& batch);
  void renderTriangleStrip(const Batch& batch);
  void renderTriangleFan(const Batch& batch);
  void renderQuadStrip(const Batch& batch);

  void renderClippedLine(const Batch& batch, uint32_t codes, const unsigned short* indices);
  void renderClippedTriangle(const Batch& batch, uint32_t codes, const unsigned short* indices);
  void renderClippedQuad(const Batch& batch, uint32_t codes, const unsigned short* indices);
  void renderClippedPolygon(const Batch& batch, uint32_t codes, unsigned int count, const unsigned short* indices);

 private:
  using Describe = void (*)(const unsigned short* indices, unsigned int k, RunPrimitive& primitive);

  void renderRuns(const Batch& batch, Describe describe);
  void renderClipped(const Batch& batch, const RunPrimitive& primitive, uint32_t codes);
  void render(const Batch& batch);
  void copyLights(const TLLightListImpl& list);

  Maths::Matrix4f model_;
  Maths::Matrix4f view_;
  Maths::Matrix4f projection_;
  Maths::Matrix4f window_;
  Maths::Matrix4f texture_;
  unsigned short palette_[256];
  bool matricesChanged_;
  bool textureTransform_;
  unsigned int lightingOptions_;
  uint32_t fogColor_;
  CompiledFVF outputLayout_;
  DisplayDevice* device_;
  GenericWorkspace* workspace_;
  JFastMaths::MathsManager* maths_;
};

static_assert(sizeof(TLVertex) == 32, "an output vertex is the 32 bytes of format 0x703");

}  // namespace Draw
