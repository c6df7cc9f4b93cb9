/*
 * Turns the pointer's travel since the press into a new placement of one group and applies it at
 * once. The constructor records the starting placement, and each update computes from that and the
 * whole travel, not from the update before, so rounding and snapping do not pile up. update picks
 * the calculation by kind and then announces the group; finish compares start and end and builds
 * the undo step without moving anything. wheel needs no Drag: each call moves, announces and
 * returns a step of its own.
 */
#include "control/drag.h"

#include <cmath>

#include "jemanager/je_screen.h"
#include "jeplugcore/grid_snap.h"
#include "jmaths/quat4f.h"
#include "jserver/camera_layer.h"

namespace JEditor {

namespace {

constexpr float kFallbackAnglePerUnit = 0.01f;
constexpr float kWheelNotch = 120.0f;

Maths::Matrix3f axesOf(const Maths::Quat4f& orientation) { return Maths::Matrix3f(orientation); }

// The axis need not have unit length, but it must not be zero, as it is normalised here.
Maths::Matrix3f rotation(const Maths::Vec3<float>& axis, float angle) {
  Maths::Vec3<float> unit = axis;
  unit.normalize();
  Maths::Matrix3f turn;
  turn.setRotation(unit, angle);
  return turn;
}

// The axes turned by the first rotation and then by the second.
Maths::Quat4f turned(const Maths::Matrix3f& axes, const Maths::Matrix3f& first, const Maths::Matrix3f& second) {
  Maths::Matrix3f step;
  step.mult(axes, first);
  Maths::Matrix3f result;
  result.mult(step, second);
  Maths::Quat4f orientation;
  orientation.setMatrix(result, true);
  return orientation;
}

// The plane a move of that constraint keeps the untouched coordinate in.
int planeConstraint(unsigned int acrossAxis) {
  static const int kPlanes[] = {GridSnap::kYZ, GridSnap::kXZ, GridSnap::kXY};
  return kPlanes[acrossAxis];
}

}  // namespace

// The starting placement is read here, so the Drag has to be built before the group is moved.
Drag::Drag(Kind kind, const J::Group& group, const Maths::Vec2<float>& start, const Settings& settings)
    : kind_(kind), group_(group), start_(start), settings_(settings), before_(Placement::of(group)) {}

// Horizontal values serve both directions. A view 1.2 radians wide over 800 units gives 0.0015 per
// unit, so 100 units of travel turn by 0.15 radians. No layer, or an angle or extent that is not
// positive, gives the fallback instead of a division by zero.
float Drag::anglePerUnit(JeCameraLayer* layer) const {
  if (!layer) return kFallbackAnglePerUnit;
  Maths::Vec2<float> angle(0.0f, 0.0f);
  layer->getAngleOfView(angle);
  const Maths::Vec2<float> extent = J::CameraLayer::cast(*layer).extent();
  if (angle.x <= 0.0f || extent.x <= 0.0f) return kFallbackAnglePerUnit;
  return angle.x / extent.x;
}

void Drag::update(JeCameraLayer* layer, const Maths::Vec2<float>& now) {
  if (!group_.valid()) return;
  const Maths::Vec2<float> delta(now.x - start_.x, now.y - start_.y);
  // Stays set once the pointer has left its start, so a drag that comes back is still told from a
  // click.
  if (delta.x != 0.0f || delta.y != 0.0f) moved_ = true;
  const float perUnit = anglePerUnit(layer);
  switch (kind_) {
    case kCameraTurn: turnCamera(delta, perUnit); break;
    case kCameraMove: moveCamera(delta, perUnit); break;
    case kObjectMove: moveObject(layer, now); break;
    case kObjectTurn: turnObject(delta, perUnit); break;
  }
  announceMoved(group_);
}

// Pitch leaves the camera's side axis alone and the yaw after it, about the frame's y, keeps that
// axis at its height, so turning adds no roll.
void Drag::turnCamera(const Maths::Vec2<float>& delta, float perUnit) {
  const Maths::Matrix3f axes = axesOf(before_.orientation);
  Placement placement = before_;
  placement.orientation = turned(axes, rotation(axes.side(), -delta.y * perUnit),
                                 rotation(Maths::Vec3<float>(0.0f, 1.0f, 0.0f), delta.x * perUnit));
  placement.applyTo(group_);
}

// The scene follows the pointer: the camera goes the other way.
void Drag::moveCamera(const Maths::Vec2<float>& delta, float perUnit) {
  const Maths::Matrix3f axes = axesOf(before_.orientation);
  // Angle times distance gives the length at that distance: at 10 metres and 0.0015 radians per
  // unit, one unit moves the camera 0.015 metres.
  const float metres = settings_.distance * perUnit;
  Placement placement = before_;
  placement.position = before_.position - (axes.side() * delta.x + axes.up() * delta.y) * metres;
  placement.applyTo(group_);
}

// Local axes come from the starting orientation and so stay fixed during the drag; World is the
// identity, the axes of the frame placements are given in.
Maths::Matrix3f Drag::systemAxes() const {
  switch (settings_.system) {
    case Controller::Local: return axesOf(before_.orientation);
    case Controller::Camera: return settings_.cameraAxes;
    case Controller::World: break;
  }
  Maths::Matrix3f world;
  world.setIdentity();
  return world;
}

// Across the view in the plane of the two system axes that face the camera most.
void Drag::moveObject(JeCameraLayer* layer, const Maths::Vec2<float>& now) {
  if (!layer) return;
  const Maths::Matrix3f axes = systemAxes();
  const Maths::Vec3<float> view = settings_.cameraAxes.direction();
  // Finds the axis most nearly along the view. With world axes and a view of (0.2, -0.9, 0.4) that
  // is axis 1, so the group moves in x and z. A tie keeps the lower axis.
  unsigned int across = 0;
  for (unsigned int axis = 1; axis < 3; ++axis) {
    if (std::fabs(dot(axes[axis], view)) > std::fabs(dot(axes[across], view))) across = axis;
  }
  // Both points lie in one plane through the starting position, and only their difference is used,
  // so the group does not jump to the pointer.
  const Maths::Vec3<float> from = layer->dragPointInPlane(start_, before_.position, axes[across]);
  const Maths::Vec3<float> to = layer->dragPointInPlane(now, before_.position, axes[across]);
  Placement placement = before_;
  placement.position = before_.position + (to - from);
  if (settings_.snap && settings_.system == Controller::World) {
    settings_.snap->snapPosition(placement.position, planeConstraint(across));
  }
  placement.applyTo(group_);
}

void Drag::turnObject(const Maths::Vec2<float>& delta, float perUnit) {
  float angle = delta.x * perUnit;
  // The whole angle since the press is snapped, so slow movement still adds up to a step.
  if (settings_.snap) angle = settings_.snap->snapAngle(angle);
  const Maths::Matrix3f axes = axesOf(before_.orientation);
  Maths::Matrix3f none;
  none.setIdentity();
  Placement placement = before_;
  placement.orientation = turned(axes, rotation(systemAxes().up(), angle), none);
  placement.applyTo(group_);
}

Utils::Ref<HistoryItem> Drag::finish() {
  if (!group_.valid()) return {};
  const Placement after = Placement::of(group_);
  // Placements are compared, since a moved pointer can leave the group in place. kTexts is indexed
  // by Kind and has to keep its order.
  if (after == before_) return {};
  static const char* const kTexts[] = {"Turn Camera", "Move Camera", "Move Object", "Turn Object"};
  return Utils::Ref<HistoryItem>(new TransformHistory(group_, before_, after, QString::fromUtf8(kTexts[kind_])));
}

Utils::Ref<HistoryItem> Drag::wheel(J::Group& cameraGroup, float amount, float sceneScale) {
  if (!cameraGroup.valid() || amount == 0.0f) return {};
  const Placement before = Placement::of(cameraGroup);
  Placement after = before;
  // An amount of 120 at scale 2 moves the camera 2 forward, -60 moves it 1 back.
  after.position = before.position + axesOf(before.orientation).direction() * (amount / kWheelNotch * sceneScale);
  after.applyTo(cameraGroup);
  announceMoved(cameraGroup);
  return Utils::Ref<HistoryItem>(new TransformHistory(cameraGroup, before, after, QStringLiteral("Move Camera")));
}

}  // namespace JEditor
