// The temporary light that can go with the active camera: a light of its own in a group under the camera's
// group, made in the run time's transient database so that it is never saved. Its radius follows the scene
// scale and the preference range, its colour the preference colour.
#pragma once

#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/light.h"

namespace JEditor {

class CameraLight {
 public:
  // 20 x the scene scale, made larger by 0.4 per step of a positive range and smaller by 0.08 per step of a
  // negative one.
  static float radius(float sceneScale, int range);
  // The visualiser's scene scale; 25 without a visualiser.
  static float sceneScale();

  bool exists() const { return instance_.valid(); }
  const J::Light& light() const { return light_; }
  // The group that holds the light's instance, under the camera's group.
  const J::Group& group() const { return group_; }
  // Into the camera's group; nothing when the camera has none.
  void add(const J::Camera& camera);
  void remove();
  // The radius and colour from the preferences again.
  void update();

 private:
  J::Light light_;
  J::Group group_;
  J::Instance instance_;
};

}  // namespace JEditor
