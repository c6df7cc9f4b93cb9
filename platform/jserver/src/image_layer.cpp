/*
 * Puts an image on a screen as a layer. Creation wraps a world image layer in a shared record,
 * places it and adds it to the screen, whose drawing then reaches the record through draw. Release
 * drops the world layer but leaves the record, so handles that outlive it still exist and report
 * failure when changed.
 */
#include "jserver/image_layer.h"

#include "jkworld/ui_layer.h"
#include "kernel_object.h"
#include "screen_impl.h"

namespace J {

namespace {

// The record of an image layer: the world's image layer over the screen's render cache.
struct ImageLayerImpl : PlacedLayerImpl {
  explicit ImageLayerImpl(std::unique_ptr<JtUILayer> image) : layer(std::move(image)) {}

  void draw(Screen::Impl& target) override {
    target.useVirtualProjection();
    // Centre serves as one corner here: centre (10, 20) with extent (100, 50) covers (10, 20) to
    // (110, 70).
    layer->update(Maths::Box2<float>(centre.x, centre.y, centre.x + extent.x, centre.y + extent.y));
    layer->render();
  }
  void release() override { layer.reset(); }

  std::unique_ptr<JtUILayer> layer;
};

// The world's image layer of an image layer that its screen has not let go of.
JtUILayer* worldLayerOf(const Layer& layer) {
  auto* impl = dynamic_cast<ImageLayerImpl*>(layer.impl());
  return impl ? impl->layer.get() : nullptr;
}

}  // namespace

ImageLayer ImageLayer::create(const Screen& screen, const Shader& shader, const Maths::Vec2<float>& centre,
                              const Maths::Vec2<float>& extent, const Maths::Vec2<float>& /*unused*/,
                              const Maths::Color4b& colour, bool /*unusedFlag*/) {
  if (!screen.valid()) return ImageLayer();
  const JtProtector<JtSurface> surface = kernelObject<JtSurface>(shader, Shader::classType());
  // A shader that can't be pinned gives a null reference, and the layer is still made.
  const JtOIDRef<JtSurface> reference = surface.valid() ? surface->self() : JtOIDRef<JtSurface>();
  auto impl = std::make_shared<ImageLayerImpl>(std::make_unique<JtUILayer>(screen.impl()->cache, reference, colour));
  // Held weakly, so a layer doesn't keep its screen alive.
  impl->screen = screen.impl()->weak_from_this();
  impl->centre = centre;
  impl->extent = extent;
  screen.impl()->add(impl);
  return ImageLayer(impl);
}

// Tests the record's dynamic type; an empty handle fails the test too, and a match shares the same
// record.
ImageLayer ImageLayer::cast(const Layer& layer) {
  return dynamic_cast<ImageLayerImpl*>(layer.impl()) ? ImageLayer(layer.handle()) : ImageLayer();
}

unsigned int ImageLayer::setImageCoordinate(unsigned int corner, const Maths::Vec2<float>& coordinate) {
  JtUILayer* world = worldLayerOf(*this);
  return world ? world->imageCoordinate(corner, coordinate) : kFailure;
}

}  // namespace J
