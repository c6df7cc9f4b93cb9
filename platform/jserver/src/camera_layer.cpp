#include "jserver/camera_layer.h"

#include <algorithm>

#include "jdraw/buffer.h"
#include "jkworld/camera_instance.h"
#include "jkworld/mover.h"
#include "jkworld/world.h"
#include "screen_impl.h"
#include "world_handle.h"

namespace J {

namespace {

// The camera's frustum screen fitted to the layer's pixels: its width stays and its height follows the layer's
// shape about the same middle, so that what the camera sees keeps its proportions in a layer of any shape.
Maths::Box2<float> fittedTo(const Maths::Box2<float>& screen, const Maths::Box2<float>& pixels) {
  const float halfHeight = 0.5f * (screen.x1 - screen.x0) * (pixels.y1 - pixels.y0) / (pixels.x1 - pixels.x0);
  const float middle = 0.5f * (screen.y0 + screen.y1);
  return Maths::Box2<float>(screen.x0, middle - halfHeight, screen.x1, middle + halfHeight);
}

// The part of the frustum screen that the visible part of the layer's pixels shows (pixel rows run from the
// top, the screen's y upwards).
Maths::Box2<float> croppedTo(const Maths::Box2<float>& screen, const Maths::Box2<float>& pixels,
                             const Maths::Box2<float>& visible) {
  const float sx = (screen.x1 - screen.x0) / (pixels.x1 - pixels.x0);
  const float sy = (screen.y1 - screen.y0) / (pixels.y1 - pixels.y0);
  return Maths::Box2<float>(screen.x0 + (visible.x0 - pixels.x0) * sx, screen.y0 + (pixels.y1 - visible.y1) * sy,
                            screen.x0 + (visible.x1 - pixels.x0) * sx, screen.y0 + (pixels.y1 - visible.y0) * sy);
}

struct CameraLayerImpl : Layer::Impl {
  void draw(Screen::Impl& target) override {
    const JtProtector<JtCameraInstance> instance = pinnedAs<JtCameraInstance>(camera);
    if (!instance.valid()) return;
    const JtProtector<JtMover> mover(instance->mover().demand());
    if (!mover.valid()) return;
    const Maths::Box2<float> pixels = target.pixelsOf(centre, extent);
    if (pixels.x1 - pixels.x0 < 1.0f || pixels.y1 - pixels.y0 < 1.0f) return;
    // A layer larger than the window shows the part of its picture inside the window.
    const Maths::Vec2<float> size = target.physicalExtent();
    const Maths::Box2<float> shown(std::max(pixels.x0, 0.0f), std::max(pixels.y0, 0.0f),
                                     std::min(pixels.x1, size.x), std::min(pixels.y1, size.y));
    if (shown.x1 - shown.x0 < 1.0f || shown.y1 - shown.y0 < 1.0f) return;
    Draw::Renderer* renderer = target.renderer.get();
    renderer->windowBuffer()->setViewport(shown, false);
    renderer->setMatrix(Draw::kViewMatrix, mover->worldMatrix());
    const Maths::Box2<float> window = croppedTo(fittedTo(instance->frustumScreen(), pixels), pixels, shown);
    renderer->setPerspective(window, instance->frontClip(), instance->farClip());
    JtWorld::theWorld()->render(target.cache, instance->self(), window);
  }

  Camera camera;
  Maths::Vec2<float> centre{0.0f, 0.0f};
  Maths::Vec2<float> extent{0.0f, 0.0f};
};

CameraLayerImpl* cameraImpl(const Layer& layer) { return dynamic_cast<CameraLayerImpl*>(layer.impl()); }

}  // namespace

CameraLayer CameraLayer::create(const Screen& screen, const Camera& camera, const Maths::Vec2<float>& centre,
                                const Maths::Vec2<float>& extent, const Maths::Vec2<float>& /*unused*/) {
  if (!screen.valid()) return CameraLayer();
  auto impl = std::make_shared<CameraLayerImpl>();
  impl->screen = screen.impl()->weak_from_this();
  impl->camera = camera;
  impl->centre = centre;
  impl->extent = extent;
  screen.impl()->add(impl);
  return CameraLayer(impl);
}

CameraLayer CameraLayer::cast(const Layer& layer) {
  return cameraImpl(layer) ? CameraLayer(layer.handle()) : CameraLayer();
}

Camera CameraLayer::camera() const { return cameraImpl(*this) ? cameraImpl(*this)->camera : Camera(); }

unsigned int CameraLayer::setCamera(const Camera& camera) {
  if (!cameraImpl(*this)) return kLayerRefused;
  cameraImpl(*this)->camera = camera;
  return 0;
}

Maths::Vec2<float> CameraLayer::extent() const {
  return cameraImpl(*this) ? cameraImpl(*this)->extent : Maths::Vec2<float>(0.0f, 0.0f);
}

unsigned int CameraLayer::setExtent(const Maths::Vec2<float>& extent) {
  if (!cameraImpl(*this)) return kLayerRefused;
  cameraImpl(*this)->extent = extent;
  return 0;
}

Maths::Vec2<float> CameraLayer::centre() const {
  return cameraImpl(*this) ? cameraImpl(*this)->centre : Maths::Vec2<float>(0.0f, 0.0f);
}

unsigned int CameraLayer::setCentre(const Maths::Vec2<float>& centre) {
  if (!cameraImpl(*this)) return kLayerRefused;
  cameraImpl(*this)->centre = centre;
  return 0;
}

}  // namespace J
