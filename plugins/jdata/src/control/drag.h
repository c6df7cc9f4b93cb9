// One drag in the 3-D screen and what it does to a group, from where the pointer went down: the camera's group
// turned (yaw about its zone's up, pitch about its own side) or moved across the view; the active group moved
// across the view along two axes of the chosen system, snapped by the grid-snap tool, or turned about the
// system's up. Each drag ends in one undo step, none when nothing moved.
#pragma once

#include "jejwidgets/controller.h"
#include "jemanager/history_manager.h"
#include "jmaths/matrix3f.h"
#include "jmaths/vec.h"
#include "jserver/group.h"
#include "control/transform_history.h"

namespace JEditor {

class GridSnap;
class JeCameraLayer;

class Drag {
 public:
  enum Kind { kCameraTurn, kCameraMove, kObjectMove, kObjectTurn };

  struct Settings {
    Controller::Coordinate system = Controller::World;
    // How far in front of the camera a move across the view is measured, in metres.
    float distance = 10.0f;
    // The camera's axes in the group's frame: side, up and view direction.
    Maths::Matrix3f cameraAxes;
    GridSnap* snap = nullptr;
  };

  Drag(Kind kind, const J::Group& group, const Maths::Vec2<float>& start, const Settings& settings);

  // The pointer is at the layer position now.
  void update(JeCameraLayer* layer, const Maths::Vec2<float>& now);
  const J::Group& group() const { return group_; }
  Kind kind() const { return kind_; }
  // Whether the pointer left the point it went down at.
  bool moved() const { return moved_; }
  // The undo step of the whole drag, or none when the group is where it was or has gone.
  Utils::Ref<HistoryItem> finish();

  // The camera's group one step along its view per wheel notch (120), a step being the scene scale.
  static Utils::Ref<HistoryItem> wheel(J::Group& cameraGroup, float amount, float sceneScale);

 private:
  // Radians of turn per layer unit: the layer's angle of view over its extent.
  float anglePerUnit(JeCameraLayer* layer) const;
  Maths::Matrix3f systemAxes() const;
  void turnCamera(const Maths::Vec2<float>& delta, float perUnit);
  void moveCamera(const Maths::Vec2<float>& delta, float perUnit);
  void moveObject(JeCameraLayer* layer, const Maths::Vec2<float>& now);
  void turnObject(const Maths::Vec2<float>& delta, float perUnit);

  Kind kind_;
  J::Group group_;
  Maths::Vec2<float> start_;
  Settings settings_;
  Placement before_;
  bool moved_ = false;
};

}  // namespace JEditor
