/*
 * Tests directions against a camera or a view direction, and climbs a group's parents to test
 * membership; nothing is kept between calls. Both camera tests take the eye from a pointer ray's
 * start and answer false without a layer and a valid camera.
 */
#include "vis/facing.h"

#include "jemanager/je_screen.h"
#include "jserver/group.h"

namespace JEditor {

namespace {

// With unit vectors the angle between them must exceed about 95.7 degrees, so a nearly edge-on
// face does not count.
constexpr float kFrontFacing = -0.1f;

bool cameraPosition(JeCameraLayer* layer, Maths::Vec3<float>& position) {
  if (!layer || !layer->camera().valid()) return false;
  Maths::Vec3<float> through;
  layer->getPointerRay(Maths::Vec2<float>(0.0f, 0.0f), position, through);
  return true;
}

}  // namespace

bool pickCameraFacingAxis(JeCameraLayer* layer, unsigned int axis, const Maths::Vec3<float>& point,
                          const Maths::Matrix3f& rotation, Maths::Vec3<float>& normal) {
  Maths::Vec3<float> eye;
  if (axis > 2 || !cameraPosition(layer, eye)) return false;
  Maths::Vec3<float> towards = eye - point;
  // A point at the eye gives no direction to normalise.
  if (towards.modulusSquared() <= 0.0f) return false;
  towards.normalize();
  bool found = false;
  // Starting from 0, an edge-on direction never wins, and a tie keeps the earlier candidate.
  float best = 0.0f;
  for (unsigned int step = 1; step <= 2; ++step) {
    // For axis 2 the steps give indices 0 and 1.
    Maths::Vec3<float> along = rotation[(axis + step) % 3];
    if (along.modulusSquared() <= 0.0f) continue;
    along.normalize();
    for (const Maths::Vec3<float>& candidate : {along, -along}) {
      const float facing = dot(candidate, towards);
      if (facing > best) {
        best = facing;
        normal = candidate;
        found = true;
      }
    }
  }
  return found;
}

bool isFacingCamera(JeCameraLayer* layer, const Maths::Vec3<float>& point, const Maths::Vec3<float>& normal) {
  Maths::Vec3<float> eye;
  return cameraPosition(layer, eye) && dot(normal, eye - point) > 0.0f;
}

bool isFrontFacing(const Maths::Vec3<float>& viewDirection, const Maths::Vec3<float>& normal) {
  return dot(viewDirection, normal) < kFrontFacing;
}

bool groupContains(const J::Object& object, const J::Instance& instance) {
  const J::Group group = J::Group::cast(object);
  if (!group.valid() || !instance.valid()) return false;
  // Starts at the instance's own group, so direct membership counts; an invalid parent ends the
  // climb.
  for (J::Group at = instance.group(); at.valid(); at = at.parent()) {
    if (at == group) return true;
  }
  return false;
}

}  // namespace JEditor
