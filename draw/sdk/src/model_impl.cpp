/*
 * Keeps a model's primitives in system memory and builds a device model from them when one is
 * needed. Changes to the primitives drop the device model and set kRebuild; the next draw, check
 * or optimize runs prepare(), which uploads the vertices and builds it again. When a draw reports
 * lost index or vertex data, recover() restores it from the system copies and the draw is tried
 * once more. Optimizing gives those copies up, so the primitives can then be neither read nor
 * changed, and lost data cannot be restored here.
 */
#include "model_impl.h"

#include "jdraw/display_device.h"
#include "jutils/result.h"
#include "light_impl.h"
#include "render_log.h"
#include "renderer_impl.h"
#include "shader_impl.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/model";
const unsigned int kBadArgument = 0x80040301u;
const unsigned int kOptimized = 0x80040302u;
const unsigned int kNoDevice = 0x80000000u;

// Keeps the device-loss codes out of the log for one draw or check.
class LossSuppression {
 public:
  LossSuppression() {
    Utils::setErrorSuppressed(kIndexDataLost);
    Utils::setErrorSuppressed(kVertexDataLost);
  }
  ~LossSuppression() {
    Utils::clearErrorSuppressed(kIndexDataLost);
    Utils::clearErrorSuppressed(kVertexDataLost);
  }
  LossSuppression(const LossSuppression&) = delete;
  LossSuppression& operator=(const LossSuppression&) = delete;
};

bool lost(unsigned int result) { return result == kIndexDataLost || result == kVertexDataLost; }

SimpleShader* deviceShader(Shader* shader) { return shader ? static_cast<ShaderImpl*>(shader)->display() : nullptr; }

SimpleMaterial* deviceMaterial(Material* material) {
  return material ? static_cast<MaterialImpl*>(material)->pipelineMaterial() : nullptr;
}

}  // namespace

// The vertex array must not be null, as its format is read here. The model starts marked for
// rebuilding, so the first prepare() makes the device model.
ModelImpl::ModelImpl(RendererImpl* renderer, VertexArrayImpl* vertices, unsigned int kind, unsigned int count)
    : renderer_(renderer), vertices_(vertices), primitives_(new PrimitiveArray(kind, count)), flags_(kRebuild) {
  if (vertices->format() & CompiledFVF::kBlendIndices) flags_ |= kUsesPalette;
}

ModelImpl::~ModelImpl() = default;

Renderer* ModelImpl::renderer() { return renderer_; }

unsigned int ModelImpl::primitiveCount() {
  if (primitives_) return primitives_->size();
  return device_ ? device_->primitiveCount() : 0;
}

// Missing primitives are the mark of an optimized model; no flag records it.
bool ModelImpl::refuseOptimized() {
  if (primitives_) return false;
  JDRAW_LOG_ERROR("Model is optimized");
  Utils::raiseError(kOptimized);
  return true;
}

unsigned int ModelImpl::primitiveType() {
  if (primitives_) return primitives_->kind();
  JDRAW_LOG_ERROR("Model is optimized");
  return 0;
}

unsigned int ModelImpl::resize(unsigned int count) {
  if (refuseOptimized()) return kOptimized;
  // An unchanged size returns early and so keeps the device model.
  if (count == primitives_->size()) return 0;
  primitives_->resize(count, count);
  markRebuild();
  return 0;
}

unsigned short* ModelImpl::primitive(unsigned int index) {
  if (primitives_) return primitives_->primitive(index);
  JDRAW_LOG_ERROR("Model is optimized");
  return nullptr;
}

unsigned int ModelImpl::setPrimitive(unsigned int index, const unsigned short* indices) {
  if (refuseOptimized()) return kOptimized;
  // With 10 primitives, index 9 is the last accepted and 10 is refused.
  if (index >= primitives_->size()) {
    JDRAW_LOG_ERROR("Bad model index");
    return Utils::raiseError(kBadArgument);
  }
  if (primitives_->setPrimitive(index, indices)) markRebuild();
  return 0;
}

unsigned int ModelImpl::add(unsigned short i0, unsigned short i1, unsigned short i2, unsigned short i3) {
  if (refuseOptimized()) return kOptimized;
  return added(primitives_->add(i0, i1, i2, i3));
}

unsigned int ModelImpl::add(unsigned short i0, unsigned short i1, unsigned short i2) {
  if (refuseOptimized()) return kOptimized;
  return added(primitives_->add(i0, i1, i2));
}

unsigned int ModelImpl::add(unsigned short i0, unsigned short i1) {
  if (refuseOptimized()) return kOptimized;
  return added(primitives_->add(i0, i1));
}

unsigned int ModelImpl::add(unsigned short i0) {
  if (refuseOptimized()) return kOptimized;
  return added(primitives_->add(i0));
}

// Every add marks the model, the refused ones too.
unsigned int ModelImpl::added(unsigned int result) {
  markRebuild();
  return result;
}

// Without primitives neither index nor distance is written. Otherwise index is written on a miss
// too, and is 4294967295 if the search leaves hit at -1, so use it only when the result is true.
bool ModelImpl::rayIntersect(const Maths::Rayf& ray, unsigned int& index, float& distance, unsigned int hitFormat,
                             void* hitVertex) {
  if (!primitives_) return false;
  int hit = -1;
  const bool found = primitives_->rayIntersect(*vertices_, ray, hit, distance, hitFormat, hitVertex);
  index = static_cast<unsigned int>(hit);
  return found;
}

unsigned short* ModelImpl::lock(unsigned int /*mode*/, unsigned int /*ignored*/) {
  return primitives_ ? primitives_->lock() : nullptr;
}

// Marks the model even if nothing was written through the locked pointer, since the writes cannot
// be seen from here.
void ModelImpl::unlock() {
  if (!primitives_) return;
  primitives_->unlock();
  markRebuild();
}

void ModelImpl::optimize() {
  if (!primitives_) return;
  // The device model has to exist before the arrays go, because it is built from them.
  if (flags_ & kRebuild) prepare();
  if (device_) device_->prepare();
  vertices_ = nullptr;
  primitives_.reset();
}

VertexArray* ModelImpl::vertexArray() { return vertices_.get(); }

void ModelImpl::setBounds(const Maths::Box3f& bounds) {
  bounds_ = bounds;
  flags_ |= kBoundsSet;
}

void ModelImpl::invalidateBounds() {
  bounds_.invalidate();
  flags_ &= static_cast<uint8_t>(~kBoundsSet);
}

Maths::Box3f ModelImpl::bounds() { return bounds_; }

void ModelImpl::setCastsShadows(bool casts) {
  flags_ = casts ? flags_ | kCastsShadows : flags_ & static_cast<uint8_t>(~kCastsShadows);
}

bool ModelImpl::castsShadows() { return flags_ & kCastsShadows; }

void ModelImpl::setReceivesShadows(bool receives) {
  flags_ = receives ? flags_ | kReceivesShadows : flags_ & static_cast<uint8_t>(~kReceivesShadows);
}

bool ModelImpl::receivesShadows() { return flags_ & kReceivesShadows; }

// Drops the device model at once, so an outdated one can never be drawn.
void ModelImpl::markRebuild() {
  flags_ |= kRebuild;
  device_.reset();
}

// Brings the device side up to date. An optimized model has no vertices and returns at once,
// keeping the device model it has.
void ModelImpl::prepare() {
  if (!vertices_) return;
  if (vertices_->dirty()) markRebuild();
  // Comes before createModel(), which builds over the device copy of these vertices.
  vertices_->upload();
  if (!(flags_ & kRebuild)) return;
  SimpleModel* made = nullptr;
  // The primitives are there whenever the vertices are, since optimize() drops both together.
  const unsigned short* indices = primitives_->lock();
  renderer_->device()->createModel(vertices_->deviceCopy(), indices, primitives_->kind(), primitives_->size(),
                                   &made);
  // Unlocks the array directly: the model's own unlock() would mark it for rebuilding again.
  primitives_->unlock();
  device_.reset(made);
  // Without a device model the next draw asks again.
  if (device_) flags_ &= static_cast<uint8_t>(~kRebuild);
}

unsigned int ModelImpl::render(Shader* shader, Material* material, SimpleLightList* lights, void* /*user*/) {
  renderer_->sendDirtyMatrices();
  prepare();
  if (!device_) return Utils::raiseError(kNoDevice);
  LossSuppression suppressed;
  // The device's caller word is not the caller's value: a pointer does not fit in it.
  const unsigned int result = device_->render(deviceShader(shader), deviceMaterial(material), lights, 0);
  // Results other than the two loss codes go straight back to the caller, errors included.
  if (!lost(result)) return result;
  // Once what went with a reset is back, the model draws in this draw, not a frame later.
  const unsigned int ready = recover(result);
  if (ready != 0) return ready;
  // Tries only once more; a second loss is returned and left to the next draw.
  return device_->render(deviceShader(shader), deviceMaterial(material), lights, 0);
}

unsigned int ModelImpl::checkDevice() {
  prepare();
  if (!device_) return Utils::raiseError(kNoDevice);
  LossSuppression suppressed;
  return recover(device_->validate());
}

// Restores lost data and gives the last validation result. Indices come first, because the check
// after their rebuild may report lost vertices, which the second step then handles in the same
// call: index loss, rebuild, vertex loss, reupload, 0. An optimized model has no copies to restore
// from and gets its loss code back unchanged.
unsigned int ModelImpl::recover(unsigned int result) {
  if (result == kIndexDataLost && primitives_) {
    // Without this mark prepare() would keep the old device model whenever the vertices are not
    // dirty.
    markRebuild();
    prepare();
    if (!device_) return Utils::raiseError(kNoDevice);
    // The loss has been dealt with, so its error must not stay behind for the caller; only the new
    // validation counts.
    Utils::clearError();
    result = device_->validate();
  }
  if (result == kVertexDataLost && vertices_) {
    vertices_->reupload();
    Utils::clearError();
    result = device_->validate();
  }
  return result;
}

}  // namespace Draw
