/*
 * Hangs a light on the active camera by making a light, a group under the camera's group and an
 * instance that joins the two. The three handles are filled together in add and emptied together
 * in remove, and the instance's validity tells whether there is a light. Adding runs the same
 * update as a change of the preferences, so radius and colour come from one place.
 */
#include "camera/camera_light.h"

#include <cstdlib>

#include "camera/cam_light_pref.h"
#include "jejwidgets/vis_manager.h"
#include "jserver/database.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

constexpr float kRadiusPerScale = 20.0f;
constexpr float kNoVisualiserScale = 25.0f;

}  // namespace

float CameraLight::radius(float sceneScale, int range) {
  // With a scene scale of 25 the plain radius is 500; a range of 2 makes it 500 x 1.8 = 900, a
  // range of -5 makes it 500 x 0.6 = 300.
  const float plain = sceneScale * kRadiusPerScale;
  if (range > 0) return plain * (1.0f + 0.1f * 4.0f * static_cast<float>(range));
  if (range < 0) return plain * (1.0f - 0.1f * 0.8f * static_cast<float>(std::abs(range)));
  return plain;
}

float CameraLight::sceneScale() {
  const Utils::Ref<VisManager> visualiser = VisManager::find();
  return visualiser ? visualiser->sceneScale() : kNoVisualiserScale;
}

void CameraLight::add(const J::Camera& camera) {
  BusyBracket busy;
  J::Group cameraGroup = camera.group();
  if (!cameraGroup.valid()) return;
  const J::Database shown = J::Database::transient();
  light_ = J::Light::create(nullptr, shown);
  update();
  light_.setIntensityO(1.0f);
  light_.setIntensityR(0.5f);
  // The camera's group is asked to stay resident while the light hangs under it; remove gives that
  // advice back.
  cameraGroup.adviseResidency(J::Object::kKeepResident, J::Object::kThisObject, nullptr);
  group_ = J::Group::create(nullptr, cameraGroup, shown);
  instance_ = J::Instance::create(nullptr, light_, group_, shown);
}

void CameraLight::remove() {
  BusyBracket busy;
  if (!instance_.valid()) return;
  // Read before the group is detached, which would lose the way to it.
  J::Group parent = group_.parent();
  instance_.destroy();
  group_.setParent(J::Group());
  group_.destroy();
  light_.destroy();
  instance_ = J::Instance();
  group_ = J::Group();
  light_ = J::Light();
  parent.adviseResidency(J::Object::kResidentAsNeeded, J::Object::kThisObject, nullptr);
}

void CameraLight::update() {
  if (!light_.valid()) return;
  const CamLightPref& prefs = CamLightPref::instance();
  light_.setRadius(radius(sceneScale(), prefs.range()));
  light_.setColor(static_cast<Maths::Vec3<float>>(prefs.color()));
}

}  // namespace JEditor
