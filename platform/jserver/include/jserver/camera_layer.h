// Camera layers: the world as a camera sees it, drawn into a rectangle of the screen. The camera's clip planes
// and the width of its view window give the projection; the window's height follows the layer's shape in
// pixels, so that the picture is never stretched.
#pragma once

#include "jmaths/vec.h"
#include "jserver/camera.h"
#include "jserver/layer.h"

namespace J {

class JSERVER_API CameraLayer : public Layer {
 public:
  CameraLayer() = default;
  // A layer whose rectangle starts at `centre` (its bottom left corner in the virtual extent) and measures
  // `extent`; the third vector is not read. Invalid without a valid screen.
  static CameraLayer create(const Screen& screen, const Camera& camera, const Maths::Vec2<float>& centre,
                            const Maths::Vec2<float>& extent, const Maths::Vec2<float>& unused);
  // The layer as a camera layer, or an invalid handle for another kind of layer.
  static CameraLayer cast(const Layer& layer);

  Camera camera() const;
  unsigned int setCamera(const Camera& camera);
  Maths::Vec2<float> extent() const;
  unsigned int setExtent(const Maths::Vec2<float>& extent);
  Maths::Vec2<float> centre() const;
  unsigned int setCentre(const Maths::Vec2<float>& centre);

 private:
  explicit CameraLayer(std::shared_ptr<Impl> impl) : Layer(std::move(impl)) {}
};

}  // namespace J
