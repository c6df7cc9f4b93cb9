#include "jserver/camera_layer.h"

#include <algorithm>

#include "jdraw/buffer.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/intersection.h"
#include "jkworld/geom.h"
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

struct CameraLayerImpl : PlacedLayerImpl {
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

  // The layer's rectangle in the pixels of its screen's window; without a screen, in virtual units, which
  // keeps its shape as far as the fitting of the view window goes.
  Maths::Box2<float> pixels() const {
    const std::shared_ptr<Screen::Impl> shown = screen.lock();
    if (shown) return shown->pixelsOf(centre, extent);
    return Maths::Box2<float>(centre.x, centre.y, centre.x + extent.x, centre.y + extent.y);
  }

  Camera camera;
};

// A placement with a scale leaves the normal it turns longer or shorter than a unit.
Maths::Vec3<float> unitOrZero(Maths::Vec3<float> normal) {
  const float length = normal.modulus();
  return length > 0.0f ? normal / length : Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
}

CameraLayerImpl* cameraImpl(const Layer& layer) { return dynamic_cast<CameraLayerImpl*>(layer.impl()); }

// Where a camera layer looks from: the camera's world matrix and its view window, fitted to the layer.
struct View {
  bool valid = false;
  Maths::Matrix4f world;
  Maths::Box2<float> window{0.0f, 0.0f, 0.0f, 0.0f};
  float front = 0.0f;
  float far = 0.0f;

  Maths::Vec3<float> eye() const { return Maths::Vec3<float>(0.0f, 0.0f, 0.0f).transform(world); }
  // The point of the view window at the layer point, in the camera's frame (x right, y up, z ahead).
  Maths::Vec3<float> onWindow(const Maths::Vec2<float>& point, const Maths::Vec2<float>& extent) const {
    const float u = extent.x != 0.0f ? point.x / extent.x : 0.0f;
    const float v = extent.y != 0.0f ? point.y / extent.y : 0.0f;
    return Maths::Vec3<float>(window.x0 + u * (window.x1 - window.x0), window.y0 + v * (window.y1 - window.y0),
                              front);
  }
};

View viewOf(const CameraLayerImpl& layer) {
  View view;
  const JtProtector<JtCameraInstance> instance = pinnedAs<JtCameraInstance>(layer.camera);
  if (!instance.valid()) return view;
  const JtProtector<JtMover> mover(instance->mover().demand());
  if (!mover.valid()) return view;
  mover->upToDate();
  view.world = mover->worldMatrix();
  const Maths::Box2<float> pixels = layer.pixels();
  const bool flat = pixels.x1 - pixels.x0 <= 0.0f || pixels.y1 - pixels.y0 <= 0.0f;
  view.window = flat ? instance->frustumScreen() : fittedTo(instance->frustumScreen(), pixels);
  view.front = instance->frontClip();
  view.far = instance->farClip();
  view.valid = true;
  return view;
}

// The cell the camera stands in, pinned; invalid when it has none.
JtProtector<JtCell> cellOf(const Camera& camera) {
  const JtProtector<JtCameraInstance> instance = pinnedAs<JtCameraInstance>(camera);
  if (!instance.valid()) return JtProtector<JtCell>();
  const JtProtector<JtMover> mover(instance->mover().demand());
  if (!mover.valid()) return JtProtector<JtCell>();
  return JtProtector<JtCell>(mover->cell().demand());
}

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

namespace J {

Maths::Vec3<float> CameraLayer::layerToWorld(const Maths::Vec2<float>& point) const {
  const CameraLayerImpl* layer = cameraImpl(*this);
  if (!layer) return Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
  const View view = viewOf(*layer);
  if (!view.valid) return Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
  return view.onWindow(point, layer->extent).transform(view.world);
}

bool CameraLayer::pick(const Maths::Vec2<float>& point, RayInfo* info) const {
  RayInfo found;
  const CameraLayerImpl* layer = cameraImpl(*this);
  const View view = layer ? viewOf(*layer) : View();
  JtProtector<JtCell> cell = layer ? cellOf(layer->camera) : JtProtector<JtCell>();
  if (view.valid && cell.valid() && view.front > 0.0f) {
    const Maths::Vec3<float> eye = view.eye();
    const Maths::Vec3<float> through = view.onWindow(point, layer->extent).transform(view.world);
    Maths::Vec3<float> direction = through - eye;
    const float toWindow = direction.modulus();
    if (toWindow > 0.0f) {
      direction /= toWindow;
      JtIntersection hit;
      // The far plane lies as many times further along the ray as it is further ahead than the front one.
      hit.dist(toWindow * view.far / view.front);
      hit.wedge(JtWedge(Maths::Vec3<float>(0.0f, 0.0f, 0.0f)));
      const unsigned int flags = JtCell::kFollowPortals | JtGeom::kFillFaceNormal;
      if (cell->intersect(Maths::Rayf(eye, direction), true, flags, nullptr, hit)) {
        found.hit = true;
        found.instance = handleOf<Instance>(hit.body());
        found.point = hit.point();
        found.normal = unitOrZero(hit.wedge().normal());
        if (hit.surface().valid()) found.shader = handleOf<Shader>(hit.surface());
      }
    }
  }
  if (info) *info = found;
  return found.hit;
}

Maths::Vec3<float> CameraLayer::dragPointInPlane(const Maths::Vec2<float>& point, const Maths::Vec3<float>& planePoint,
                                                 const Maths::Vec3<float>& planeNormal) const {
  const CameraLayerImpl* layer = cameraImpl(*this);
  const View view = layer ? viewOf(*layer) : View();
  if (!view.valid) return planePoint;
  const Maths::Vec3<float> eye = view.eye();
  const Maths::Vec3<float> direction = view.onWindow(point, layer->extent).transform(view.world) - eye;
  const float along = Maths::dot(direction, planeNormal);
  if (along == 0.0f) return planePoint;
  const float t = Maths::dot(planePoint - eye, planeNormal) / along;
  if (!(t > 0.0f)) return planePoint;
  return eye + direction * t;
}

}  // namespace J
