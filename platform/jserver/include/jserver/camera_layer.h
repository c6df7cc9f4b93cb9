// Camera layers: the world as a camera sees it, drawn into a rectangle of the screen. The camera's clip planes
// and the width of its view window give the projection; the window's height follows the layer's shape in
// pixels, so that the picture is never stretched. A point of the layer (its coordinates run from (0, 0) at the
// bottom left corner to its extent) lies on the view window, and the ray from the camera through it is what
// the layer shows there: picks and drags follow it.
#pragma once

#include "jmaths/vec.h"
#include "jserver/camera.h"
#include "jserver/layer.h"
#include "jserver/shader.h"

namespace J {

// What a pick met: the nearest instance that the ray hits, the point hit in the world, the unit normal of the
// face hit in the world and the shader of the triangle hit (invalid for a geometry without shaders).
struct RayInfo {
  bool hit = false;
  Instance instance;
  Maths::Vec3<float> point{0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> normal{0.0f, 0.0f, 0.0f};
  Shader shader;
};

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

  // The world point of the view window at the layer point, where the camera stands now; (0, 0, 0) without a
  // camera in the world.
  Maths::Vec3<float> layerToWorld(const Maths::Vec2<float>& point) const;
  // The ray from the camera through the layer point against the intersectable instances of the camera's zone
  // (and the zones seen through its portals), up to the far clip plane: true, with the nearest instance,
  // its point, face normal and shader in `info`, on a hit; false, with `info` emptied, otherwise.
  bool pick(const Maths::Vec2<float>& point, RayInfo* info) const;
  // Where the ray through the layer point meets the plane through `planePoint` across `planeNormal`; the plane
  // point itself when the ray runs along the plane or meets it behind the camera.
  Maths::Vec3<float> dragPointInPlane(const Maths::Vec2<float>& point, const Maths::Vec3<float>& planePoint,
                                      const Maths::Vec3<float>& planeNormal) const;

 private:
  explicit CameraLayer(std::shared_ptr<Impl> impl) : Layer(std::move(impl)) {}
};

}  // namespace J
