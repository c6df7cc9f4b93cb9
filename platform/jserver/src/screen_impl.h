// What a screen and its layers hold: the renderer, the render cache and world client of the screen, the
// layers in the order they were made, and the layers with the keyboard and the mouse focus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jdraw/input_driver.h"
#include "jdraw/renderer.h"
#include "jmaths/box.h"
#include "jmaths/vec.h"
#include "jserver/layer.h"
#include "jserver/screen.h"

class JtClient;
class JtGeomCache;

namespace J {

class KeyboardListener;

constexpr unsigned int kLayerRefused = 0x80000000u;

struct Layer::Impl {
  virtual ~Impl() = default;
  // Draws the layer; the screen has set the viewport to the whole window.
  virtual void draw(Screen::Impl& target) = 0;
  // Lets go of what the layer holds of the screen's render cache: the screen calls it before the cache
  // goes, and a destroyed layer calls it at once, so that a handle kept longer touches nothing freed.
  virtual void release() {}
  // A point of the virtual extent in the layer's coordinates.
  virtual Maths::Vec2<float> toLayer(const Maths::Vec2<float>& point) const { return point; }

  std::weak_ptr<Screen::Impl> screen;
  int depth = 0;
  bool visible = true;
  bool destroyed = false;
  std::vector<KeyboardListener*> listeners;
  std::vector<MouseListener*> mouseListeners;
};

// A layer placed in a rectangle of the virtual extent: its coordinates run from the rectangle's bottom left
// corner (`centre`) to its extent.
struct PlacedLayerImpl : Layer::Impl {
  Maths::Vec2<float> toLayer(const Maths::Vec2<float>& point) const override { 
    return Maths::Vec2<float>(point.x - centre.x, point.y - centre.y);
  }

  Maths::Vec2<float> centre{0.0f, 0.0f};
  Maths::Vec2<float> extent{0.0f, 0.0f};
};

struct Screen::Impl : std::enable_shared_from_this<Screen::Impl> {
  Impl(Utils::Ref<Draw::Renderer> renderer, const Maths::Vec2<float>& virtualExtent);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The layer joins the screen's layers, in front of those of its depth.
  void add(const std::shared_ptr<Layer::Impl>& layer);
  void remove(Layer::Impl* layer);
  // One frame: the window cleared, the visible layers from the deepest on, the frame presented, and the render
  // cache's frame ended (eviction, the textures' next levels). With a screenshot file, the frame is also written
  // there as a PNG; false when it could not be.
  bool drawFrame(const std::string& screenshot);
  Maths::Vec2<float> physicalExtent() const;
  // A rectangle of the virtual extent (bottom left corner, size) in the window's pixels (rows from the top).
  Maths::Box2<float> pixelsOf(const Maths::Vec2<float>& corner, const Maths::Vec2<float>& size) const;
  // Sets the projection of the virtual extent for the flat layers, with identity view and model.
  void useVirtualProjection();
  // A pixel of the window (rows from the top) as a point of the virtual extent (y upwards).
  Maths::Vec2<float> virtualPoint(float x, float y) const;

  Utils::Ref<Draw::Renderer> renderer;
  // The input devices that post the window's keys (and the scripted ones) while the screen lives.
  std::vector<Utils::Ref<Draw::InputDevice>> inputs;
  JtGeomCache* cache = nullptr;
  JtClient* client = nullptr;
  Maths::Vec2<float> virtualExtent;
  std::vector<std::shared_ptr<Layer::Impl>> layers;
  std::weak_ptr<Layer::Impl> focus;
  std::weak_ptr<Layer::Impl> mouseFocus;
  // The pointer's last point in the virtual extent, from which the next motion is measured.
  Maths::Vec2<float> pointer{0.0f, 0.0f};
  // The keys pressed and not yet released: a second press of a held key is a repeat.
  std::vector<unsigned int> heldKeys;
  unsigned int clearColour = 0xFF000000u;
  // A headless screen keeps each frame's pixels (rows from the top) for its owner to show.
  bool keepsFrames = false;
  std::vector<unsigned char> frame;
  unsigned int frameWidth = 0;
  unsigned int frameHeight = 0;
  // When the frame count was last reset, for the frames per second.
  double framesSince = 0.0;
  // The renderer's model count when the shader and the material counters were last reset.
  unsigned int shadersSince = 0;
  unsigned int materialsSince = 0;
};

}  // namespace J
