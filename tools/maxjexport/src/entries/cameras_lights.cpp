// The builders of cameras and lights: an engine camera with its clip planes and square screen in the node's
// group, and an engine light with its colour, radius, intensities and cones, instanced in the node's group.
#include <math.h>

#include "export_options.h"
#include "exporter_log.h"
#include "jexport.h"
#include "jserver/camera.h"
#include "jserver/light.h"
#include "maxsdk/inode.h"
#include "maxsdk/lights_cameras.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// The intensity at the light's radius for the intensity at its origin and its near attenuation's end.
float intensityAtRadius(const char* name, float atOrigin, float nearEnd, float radius) {
  // An intensity at the origin below 1 would make the curve below rise with distance, and a near
  // end of 0 would leave nothing to divide, so both cases take the fixed value.
  if (nearEnd == 0.0f || atOrigin < 1.01f) {
    EXPORTER_WARNING("Setting Light '%s' intensity at radius to 0.1 (intensity at origin < 1.01)", name);
    return 0.1f;
  }
  // The reciprocal of the intensity grows with the square of the distance, from 1 / atOrigin at
  // the origin to 1 at nearEnd. With atOrigin 2, nearEnd 10 and radius 20, a is 100, b is 400 and
  // c is 0.5, giving 100 / (200 + 50) = 0.4.
  const float a = nearEnd * nearEnd, b = radius * radius, c = 1.0f / atOrigin;
  return a / ((1.0f - c) * b + c * a);
}

}  // namespace

J::Object JExport::exportCamera(INode* node, const J::Group& parent) {
  const Utils::String name = engineName(node);
  CameraState state;
  Interval valid;
  CameraObject* object = dynamic_cast<CameraObject*>(node->EvalWorldState(0, TRUE).obj);
  if (object) object->EvalCameraState(0, valid, &state);
  if (state.isOrtho) {
    EXPORTER_WARNING("Not exporting camera '%s' as it is orthographic.", static_cast<const char*>(name));
    return J::Object();
  }
  // The group is made after the orthographic check, so a camera turned away there leaves no empty
  // group behind.
  const J::Group group = createGroup(node, parent);
  J::Camera camera = J::Camera::find(name);
  if (!camera.valid()) {
    camera = J::Camera::create(name, group, J::Database());
    if (!camera.valid()) {
      EXPORTER_ERROR("Can't create J Camera object '%s'", static_cast<const char*>(name));
      return J::Object();
    }
    tagCreated(camera);
  }
  float front = exportScale * 3.0f, far = exportScale * 2000.0f;
  if (state.manualClip) {
    front = exportScale * state.nearRange;
    // The limit applies after scaling: a near range of 5 at an export scale of 0.01 becomes 0.05
    // and is raised to 0.1. It has to come before the screen size, which is computed from the
    // front plane.
    if (front < 0.1f) {
      EXPORTER_WARNING("Camera '%s' frontClipping plane is less than 0.1, constraining to 0.1",
                       static_cast<const char*>(name));
      front = 0.1f;
    }
    far = exportScale * state.farRange;
  }
  // Half the width of the view at the front plane, with the field of view in radians. For 90
  // degrees the tangent is 1, so a front plane at 3 gives a square from -3 to 3.
  const float h = tanf(state.fov * 0.5f) * front;
  camera.setFrontClip(front);
  camera.setFarClip(far);
  camera.setFrustumScreen(Maths::Box2<float>(-h, -h, h, h));
  animMgr->addNode(node, group);
  applyPropertyEntries(node, group, camera);
  return group;
}

J::Object JExport::exportLight(INode* node, const J::Group& parent) {
  const Utils::String name = engineName(node);
  LightState state;
  Interval valid;
  LightObject* object = dynamic_cast<LightObject*>(node->EvalWorldState(0, TRUE).obj);
  if (object) object->EvalLightState(0, valid, &state);
  // A node whose object is not a light fails the cast and is turned away here as well, before an
  // engine light or a group is made.
  if (!object || (state.type != OMNI_LGT && state.type != SPOT_LGT)) {
    EXPORTER_WARNING("Not exporting light '%s' - not a spot or omni light", static_cast<const char*>(name));
    return J::Object();
  }
  J::Light light = J::Light::find(name);
  if (!light.valid()) {
    light = J::Light::create(name, J::Database());
    if (!light.valid()) {
      EXPORTER_ERROR("Can't create J Light object '%s'", static_cast<const char*>(name));
      return J::Object();
    }
    tagCreated(light);
  }
  const float radius = exportScale * state.attenEnd;
  light.setColor(Maths::Vec3<float>(state.color.x, state.color.y, state.color.z));
  light.setRadius(radius);
  light.setIntensityO(state.intens);
  // The near end is scaled like the radius because the formula depends on their ratio; scaling
  // only one of them would change the intensity.
  light.setIntensityR(intensityAtRadius(name, state.intens, exportScale * state.nearAttenEnd, radius));
  // The cone angles arrive in degrees and are set in radians, so 45 becomes about 0.785. An omni
  // light's angles are not touched.
  if (state.type == SPOT_LGT) {
    light.setMinAngle(state.hotsize * kRadiansPerDegree);
    light.setMaxAngle(state.fallsize * kRadiansPerDegree);
  }
  // The group follows the light, so a failure to create the light leaves no group.
  const J::Group group = createGroup(node, parent);
  // The light is looked up by name and does not itself belong to the group; the instance places it
  // there, and the node's properties are applied to that instance.
  const J::Instance instance = createInstance(name, light, group);
  animMgr->addNode(node, group);
  applyPropertyEntries(node, group, instance);
  return group;
}
