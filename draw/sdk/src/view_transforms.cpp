// The renderer's matrix stacks and what it composes from them: the view, the projection, world-to-window and
// model-to-window, the projections it builds, and the questions answered through model-to-window.
#include "jutils/result.h"
#include "renderer_impl.h"

namespace Draw {

namespace {


// The kinds of matrices filled element by element.
const uint32_t kPerspectiveKind = Maths::kNonUniformlyScaled | Maths::kSkewed | Maths::kGeneral;
// Only the diagonal and the translation row are filled in for this kind.
const uint32_t kOrthographicKind = Maths::kTranslated | Maths::kNonUniformlyScaled;
const uint32_t kMirrorKind = Maths::kNonUniformlyScaled;

// The kind describes the elements that the caller goes on to write, not the identity returned
// here.
Maths::Matrix4f identityOfKind(uint32_t kind) {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  matrix.setflags(kind);
  return matrix;
}

// Set when the difference is below 0; a difference of exactly 0 is inside.
unsigned int outsideBit(float difference, unsigned int bit) { return difference < 0.0f ? bit : 0; }

}  // namespace

// The stack operation has already run when this is called, and done is its result. A failure
// raises the error and recomposes nothing.
unsigned int RendererImpl::afterStackChange(MatrixType type, bool done, unsigned int failure) {
  if (!done) return Utils::raiseError(failure);
  recompose(type);
  return 0;
}

unsigned int RendererImpl::pushMatrixHandle(MatrixType type, unsigned short handle) {
  return afterStackChange(type, stack(type).push(handle), kStackOverflow);
}

unsigned int RendererImpl::pushMatrix(MatrixType type, const Maths::Matrix4f& matrix) {
  return afterStackChange(type, stack(type).push(matrix), kStackOverflow);
}

// The new top equals the old one, so nothing composed from the stack changes and no recompose is
// needed.
unsigned int RendererImpl::pushMatrixCopy(MatrixType type) {
  return stack(type).pushCopy() ? 0 : Utils::raiseError(kStackOverflow);
}

unsigned int RendererImpl::popMatrix(MatrixType type) {
  return afterStackChange(type, stack(type).pop(), kStackUnderflow);
}

void RendererImpl::setMatrixHandle(MatrixType type, unsigned short handle) {
  stack(type).set(handle);
  recompose(type);
}

void RendererImpl::setMatrix(MatrixType type, const Maths::Matrix4f& matrix) {
  stack(type).set(matrix);
  recompose(type);
}

void RendererImpl::multMatrixHandle(MatrixType type, unsigned short handle) {
  stack(type).multiply(handle);
  recompose(type);
}

void RendererImpl::multMatrix(MatrixType type, const Maths::Matrix4f& matrix) {
  stack(type).multiply(matrix);
  recompose(type);
}

void RendererImpl::getMatrix(MatrixType type, Maths::Matrix4f& out) { stack(type).get(out); }

// Model and texture changes are only marked, to be sent by sendDirtyMatrices; view and projection
// changes are composed and sent at once.
void RendererImpl::recompose(MatrixType type) {
  // The aspect correction and window mapping come from the current buffer. Without one nothing is
  // composed or marked, though the stack keeps its change.
  if (!current_) return;
  switch (type) {
    case kModelMatrix:
      modelDirty_ = true;
      return;
    case kTextureMatrix:
      textureDirty_ = true;
      return;
    case kViewMatrix: {
      Maths::Matrix4f camera;
      stack(kViewMatrix).get(camera);
      // The view stack holds the camera's placement in the world; its inverse takes world to
      // camera.
      storeMatrix(maths_, view_, camera.invert());
      pipeline_->setMatrix(view_, kViewMatrix);
      break;
    }
    case kProjectionMatrix: {
      Maths::Matrix4f projection;
      stack(kProjectionMatrix).get(projection);
      // Only the stored matrix includes the aspect correction. The stack keeps the bare
      // projection, which is why composeWorldToWindow reads the stack and applies the correction
      // itself.
      storeMatrix(maths_, projection_, projection * current_->aspectCorrection());
      pipeline_->setMatrix(projection_, kProjectionMatrix);
      break;
    }
  }
  // Only view and projection changes get here, and view_ must already be stored, as the
  // composition starts from it.
  composeWorldToWindow();
  ++matrixUpdates_;
  ++generation_;
}

// Points are row vectors, so the factors apply from left to right: view, projection, aspect
// correction, window mapping.
void RendererImpl::composeWorldToWindow() {
  Maths::Matrix4f projection;
  stack(kProjectionMatrix).get(projection);
  maths_->loadMatrix(view_);
  maths_->multMatrix(projection);
  maths_->multMatrix(current_->aspectCorrection());
  maths_->multMatrix(current_->windowMapping());
  maths_->storeMatrix(worldToWindow_);
}

// Leaves the product loaded in maths_, where getMatrix, transformVec4 and classifyBox then use it.
// It is composed anew on each call, so a model change needs no mark here.
void RendererImpl::composeModelToWindow() {
  maths_->multiplyMatrices(stack(kModelMatrix).effectiveHandle(), worldToWindow_, modelToWindow_);
  maths_->loadMatrix(modelToWindow_);
}

// Clearing the marks means that several model changes between two calls cost a single setMatrix.
void RendererImpl::sendDirtyMatrices() {
  if (modelDirty_) {
    pipeline_->setMatrix(stack(kModelMatrix).effectiveHandle(), kModelMatrix);
    modelDirty_ = false;
    ++matrixUpdates_;
  }
  if (textureDirty_) {
    pipeline_->setMatrix(stack(kTextureMatrix).effectiveHandle(), kTextureMatrix);
    textureDirty_ = false;
    ++matrixUpdates_;
  }
}

Maths::Matrix4f RendererImpl::mirrored(const Maths::Matrix4f& projection) const {
  if (coordinateSystem_ != 1) return projection;
  Maths::Matrix4f mirror = identityOfKind(kMirrorKind);
  mirror[2][2] = -1.0f;
  // The mirror stands on the left and so acts first: z = -5 reaches the projection as 5.
  return mirror * projection;
}

void RendererImpl::setProjection(const Maths::Matrix4f& projection) {
  setMatrix(kProjectionMatrix, mirrored(projection));
}

void RendererImpl::setPerspective(const Maths::Box2<float>& window, float near, float far) {
  // perspective has already applied the mirror. Going through setProjection would apply it twice
  // and undo it.
  setMatrix(kProjectionMatrix, perspective(window, near, far));
}

// The window box lies on the near plane. The depth factor maps z to 0 at near and 1 at far after
// division by w, which it sets to z: with near 1 and far 11, z = 11 gives 1.1 * 11 - 1.1 = 11, and
// 11 / 11 = 1. The box needs a width and a height, and near and far must differ.
Maths::Matrix4f RendererImpl::perspective(const Maths::Box2<float>& window, float near, float far) const {
  const float l = window.x0, b = window.y0, r = window.x1, t = window.y1;
  Maths::Matrix4f frustum = identityOfKind(kPerspectiveKind);
  frustum[0][0] = 2 * near / (r - l);
  frustum[1][1] = 2 * near / (t - b);
  frustum[2][0] = -(l + r) / (r - l);
  frustum[2][1] = -(b + t) / (t - b);
  Maths::Matrix4f depth = identityOfKind(kPerspectiveKind);
  depth[2][2] = far / (far - near);
  depth[2][3] = 1.0f;
  depth[3][2] = -far * near / (far - near);
  depth[3][3] = 0.0f;
  return mirrored(frustum * depth);
}

// Maps the box to -1..1 and near..far to 0..1 without a division by w. For x from 0 to 640 the
// scale is 2/640 and the shift 1 - 2 = -1, so 0 gives -1 and 640 gives 1.
void RendererImpl::setOrthographic(const Maths::Box2<float>& window, float near, float far) {
  const float l = window.x0, b = window.y0, r = window.x1, t = window.y1;
  Maths::Matrix4f projection = identityOfKind(kOrthographicKind);
  projection[0][0] = 2 / (r - l);
  projection[1][1] = 2 / (t - b);
  projection[2][2] = 1 / (far - near);
  projection[3][0] = 1 - 2 * r / (r - l);
  projection[3][1] = 1 - 2 * t / (t - b);
  projection[3][2] = 1 - far / (far - near);
  setProjection(projection);
}

Maths::Vec3<float> RendererImpl::cameraPosition() {
  Maths::Matrix4f camera;
  stack(kViewMatrix).get(camera);
  return camera.position();
}

void RendererImpl::getViewMatrix(Maths::Matrix4f& out) {
  maths_->loadMatrix(view_);
  maths_->getMatrix(out);
}

void RendererImpl::getWindowMatrix(Maths::Matrix4f& out) {
  out = current_->aspectCorrection() * current_->windowMapping();
}

void RendererImpl::getModelToWindowMatrix(Maths::Matrix4f& out) {
  composeModelToWindow();
  maths_->getMatrix(out);
}

void RendererImpl::project(const Maths::Vec3<float>& point, Maths::Vec4<float>& out, unsigned int& outcode) {
  composeModelToWindow();
  maths_->transformVec4(Maths::Vec4<float>(point), out);
  const Maths::Box2<float>& clip = current_->top().clip;
  // The edges are multiplied by w instead of dividing out by it, so out stays homogeneous. With w
  // = 2 and a right edge of 640, x = 1300 gives 1280 - 1300 = -20 and sets 0x2.
  outcode = outsideBit(out.x - clip.x0 * out.w, 0x1) | outsideBit(clip.x1 * out.w - out.x, 0x2) |
            outsideBit(out.y - clip.y0 * out.w, 0x4) | outsideBit(clip.y1 * out.w - out.y, 0x8) |
            outsideBit(out.z, 0x10) | outsideBit(out.w - out.z, 0x20);
}

void RendererImpl::unproject(const Maths::Vec4<float>& window, Maths::Vec3<float>& out) {
  Maths::Matrix4f modelToWindow;
  getModelToWindowMatrix(modelToWindow);
  // The model-to-window matrix must have an inverse, and the division below needs a w other than
  // 0.
  const Maths::Vec4<float> p = window.transform(modelToWindow.invert());
  out = p.vec3() / p.w;
}

int RendererImpl::classifyBox(const Maths::Box3f& box) {
  composeModelToWindow();
  const Maths::Box2<float>& clip = current_->top().clip;
  const float rect[4] = {clip.x0, clip.y0, clip.x1, clip.y1};
  return maths_->classifyBox(box, rect);
}

}  // namespace Draw
