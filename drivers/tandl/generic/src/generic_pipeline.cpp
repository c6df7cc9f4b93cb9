/*
 * Holds the state of a software transform and lighting draw and turns it into the values the
 * workspace carries. setMatrix and setViewport only store a matrix and mark the set as changed;
 * update then derives the products when needed, and copies the material and lights for the draw.
 * The clip box, ambient colour and fog range go straight into the workspace, so they take effect
 * without that step. Particle records pass through transformParticle, which makes each one a quad
 * of two triangles turned to the camera.
 */
#include "jtandl/generic_pipeline.h"

#include <cmath>
#include <cstring>
#include <new>

#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_vertex_array.h"
#include "jmaths/matrix3f.h"
#include "particle_expansion.h"

namespace Draw {

namespace {

// Position, primary colour and one texture pair: the vertices particles expand into.
constexpr unsigned int kParticleVertexFormat = 0x501;
// Four corners each, and every corner must be reachable by a 16-bit index.
constexpr unsigned int kMaxParticles = 65536 / 4;

}  // namespace

// matricesChanged_ starts true so that the first update fills the workspace's matrices even if no
// matrix was ever set.
GenericPipeline::GenericPipeline(DisplayDevice* device, GenericWorkspace* workspace,
                                 JFastMaths::MathsManager* maths)
    : matricesChanged_(true),
      textureTransform_(false),
      lightingOptions_(0),
      fogColor_(0),
      outputLayout_(kOutputFormat),
      device_(device),
      workspace_(workspace),
      maths_(maths) {
  model_.setIdentity();
  view_.setIdentity();
  projection_.setIdentity();
  window_.setIdentity();
  texture_.setIdentity();
  std::memset(palette_, 0, sizeof palette_);
}

GenericPipeline::GenericPipeline(const GenericPipeline& other) : TandLPipeline() { *this = other; }

// Both pipelines then point at the same workspace, so a clip box or fog range set through one also
// applies to the other.
GenericPipeline& GenericPipeline::operator=(const GenericPipeline& other) {
  model_ = other.model_;
  view_ = other.view_;
  projection_ = other.projection_;
  window_ = other.window_;
  texture_ = other.texture_;
  std::memcpy(palette_, other.palette_, sizeof palette_);
  matricesChanged_ = other.matricesChanged_;
  textureTransform_ = other.textureTransform_;
  lightingOptions_ = other.lightingOptions_;
  fogColor_ = other.fogColor_;
  outputLayout_ = other.outputLayout_;
  device_ = other.device_;
  workspace_ = other.workspace_;
  maths_ = other.maths_;
  return *this;
}

// The type indexes targets, so the table has to keep the order of the MatrixType values. A type
// past its end stores nothing.
void GenericPipeline::setMatrix(unsigned short handle, MatrixType type) {
  Maths::Matrix4f* targets[] = {&model_, &texture_, &view_, &projection_};
  if (type < sizeof targets / sizeof targets[0]) {
    maths_->loadMatrix(handle);
    maths_->getMatrix(*targets[type]);
  }
  matricesChanged_ = true;
}

void GenericPipeline::setPaletteMatrix(unsigned char index, unsigned short handle) { palette_[index] = handle; }

// Maps x and y from -1..1 to the viewport, with y turned over because window y grows downwards.
// For a viewport from (0, 0) to (640, 480) the scales are 320 and -240 and the offsets 320 and
// 240, so (-1, 1) lands on (0, 0) and (1, -1) on (640, 480).
void GenericPipeline::setViewport(const Maths::Box2<float>& viewport) {
  window_.setIdentity();
  window_[0][0] = (viewport.x1 - viewport.x0) * 0.5f;
  window_[1][1] = (viewport.y1 - viewport.y0) * -0.5f;
  window_[3][0] = (viewport.x1 + viewport.x0) * 0.5f;
  window_[3][1] = (viewport.y1 + viewport.y0) * 0.5f;
  window_.setflags(Maths::kTranslated | Maths::kNonUniformlyScaled);
  matricesChanged_ = true;
}

void GenericPipeline::setClip(const Maths::Box2<float>& clip) { workspace_->clip = clip; }

// A failed allocation leaves null in *out; the list and the material below behave the same way.
void GenericPipeline::createLight(LightType type, SimpleLight** out) { *out = new (std::nothrow) TLLightImpl(type); }

void GenericPipeline::createLightList(SimpleLightList** out) { *out = new (std::nothrow) TLLightListImpl; }

void GenericPipeline::createMaterial(SimpleMaterial** out) { *out = new (std::nothrow) WorkspaceMaterial; }

void GenericPipeline::setAmbient(const Maths::Color4b& color) { workspace_->ambient = color; }

void GenericPipeline::setLightingOptions(unsigned int options) { lightingOptions_ = options; }

void GenericPipeline::setFogColor(const Maths::Color4b& color) { fogColor_ = color.value(); }

void GenericPipeline::setFogStart(float distance) { workspace_->fogStart = distance; }

void GenericPipeline::setFogEnd(float distance) { workspace_->fogEnd = distance; }

void GenericPipeline::textureTransform(bool enabled) { textureTransform_ = enabled; }

// The maths manager accumulates one product, so model x view has to be read out before projection
// and window are multiplied in. The inverse transpose keeps normals perpendicular to their
// surfaces when the model is scaled unevenly.
void GenericPipeline::updateMatrices() {
  GenericWorkspace& ws = *workspace_;
  if (!ws.combined) ws.combined.reset(new Maths::Matrix4f);
  if (!ws.modelView) ws.modelView.reset(new Maths::Matrix4f);
  if (!ws.normal) ws.normal.reset(new Maths::Matrix3f);
  if (!ws.projectionToWindow) ws.projectionToWindow.reset(new Maths::Matrix4f);

  maths_->setMatrix(model_);
  maths_->multMatrix(view_);
  maths_->getMatrix(*ws.modelView);
  maths_->multMatrix(projection_);
  maths_->multMatrix(window_);
  maths_->getMatrix(*ws.combined);
  maths_->setMatrix(projection_);
  maths_->multMatrix(window_);
  maths_->getMatrix(*ws.projectionToWindow);
  *ws.normal = Maths::Matrix3f(*ws.modelView).invert().transpose();
  ws.texture = textureTransform_ ? &texture_ : nullptr;
  matricesChanged_ = false;
}

// A null material keeps the previous one in force, whereas a null list leaves the draw without
// lights. The cast is unchecked, so the list must be one that createLightList made.
void GenericPipeline::update(SimpleMaterial* material, SimpleLightList* lights) {
  if (matricesChanged_) updateMatrices();
  if (material) workspace_->material.copyFrom(*material);
  workspace_->lights.clear();
  if (!lights) return;
  copyLights(static_cast<TLLightListImpl&>(*lights));
}

void GenericPipeline::copyLights(const TLLightListImpl& list) {
  std::vector<LightRecord>& records = workspace_->lights;
  records.reserve(list.count());
  for (unsigned int i = 0; i < list.count(); ++i) {
    // Disabled lights are copied too, so record i always belongs to entry i of the list.
    LightRecord record = static_cast<TLLightImpl*>(list.at(i))->record();
    record.viewPosition = record.position.transform(view_);
    // Lighting happens in view space: directional and spot lights shine along their view-space direction.
    if (record.type != kPointLight) record.viewDirection = record.direction.rotate(view_);
    records.push_back(record);
  }
}

bool GenericPipeline::transformParticle(SimplePrimitiveArray* particles, SimpleVertexArray* records,
                                        unsigned int first, unsigned int last, ParticleExpansion& expansion) {
  // The primitive array must be empty, since the vertex range alone selects the records. Records 2
  // to 4 give n = 3, hence 6 triangles and 12 vertices.
  if (particles->count() != 0 || first > last || last >= records->count()) return false;
  const unsigned int n = last - first + 1;
  if (n > kMaxParticles) return false;
  device_->createPrimitiveArray(kTriangles, 2 * n, &expansion.triangles);
  device_->createVertexArray(kParticleVertexFormat, 4 * n, expansion.vertices);
  if (!expansion.triangles || !expansion.vertices) return false;

  const CompiledFVF in(records->format());
  const CompiledFVF out(kParticleVertexFormat);
  const void* source = records->lock(SimpleVertexArray::kRead);
  void* target = expansion.vertices->lock(SimpleVertexArray::kRewrite);
  unsigned short* indices = expansion.triangles->lock();
  const bool locked = source && target && indices;
  if (locked) {
    // The rows of the inverse view matrix are the camera's axes in world space. A rotation built
    // from them faces the viewer, and one serves all the particles.
    Maths::Matrix4f inverse;
    inverse.setIdentity();
    inverse.invertGeneral(view_);
    Maths::Matrix4f billboard;
    billboard.setIdentity();
    billboard.setRotation(-inverse[2].vec3(), inverse[1].vec3());
    for (unsigned int k = 0; k < n; ++k) {
      // Particle k owns vertices 4k to 4k + 3 and indices 6k to 6k + 5.
      expandParticle(in, in.index(source, first + k), billboard, out, out.index(target, 4 * k));
      writeParticleTriangles(static_cast<unsigned short>(4 * k), indices + 6 * k);
    }
  }
  // One lock may have failed while others succeeded, so each array is released on its own
  // condition.
  if (indices) expansion.triangles->unlock();
  if (target) expansion.vertices->unlock();
  if (source) records->unlock();
  return locked;
}

}  // namespace Draw
