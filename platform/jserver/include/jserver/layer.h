// Layers: what a screen draws, each in its area of the virtual extent. Layers of a greater depth lie further
// back and are drawn first (the default depth is 0; equal depths draw in the order the layers were made);
// hidden layers are not drawn. The keyboard listeners of a layer hear the keys while it has the keyboard
// focus, its mouse listeners the pointer while it has the mouse focus.
#pragma once

#include <memory>

#include "jmaths/vec.h"
#include "jserver/export.h"

namespace J {

class KeyboardListener;
class MouseListener;
class Screen;

class JSERVER_API Layer {
 public:
  struct Impl;

  Layer() = default;
  virtual ~Layer();
  Layer(const Layer& other) = default;
  Layer& operator=(const Layer& other) = default;

  bool valid() const { return impl_ != nullptr; }
  bool operator==(const Layer& other) const { return impl_ == other.impl_; }
  bool operator!=(const Layer& other) const { return impl_ != other.impl_; }

  int depth() const;
  unsigned int setDepth(int depth);
  bool visible() const;
  unsigned int setVisible(bool visible);
  // The listener is the caller's and must outlive its registration.
  unsigned int addListener(KeyboardListener* listener);
  unsigned int removeListener(KeyboardListener* listener);
  unsigned int addListener(MouseListener* listener);
  unsigned int removeListener(MouseListener* listener);
  // A point of the virtual extent in the layer's coordinates: from the layer's bottom left corner for layers
  // placed in a rectangle, the virtual extent's own for the others.
  Maths::Vec2<float> screenToLayer(const Maths::Vec2<float>& point) const;
  // The rectangle of a layer placed in one (camera and image layers): its size and its bottom left corner in
  // the virtual extent. Refused by the other layers, whose extent is (0, 0).
  Maths::Vec2<float> extent() const;
  unsigned int setExtent(const Maths::Vec2<float>& extent);
  unsigned int setCenter(const Maths::Vec2<float>& centre);
  // Takes the layer off its screen for good; the handles that are left draw nothing.
  unsigned int destroy();

  // The record and a handle over one, for the run time's own use.
  Impl* impl() const { return impl_.get(); }
  const std::shared_ptr<Impl>& handle() const { return impl_; }
  explicit Layer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

 protected:

  std::shared_ptr<Impl> impl_;
};

}  // namespace J
