/*
 * Builds two cubes at the point of the ring where a rotate drag began, one hung below the zone
 * root and one below the dragged group, so that only the second follows the group. make places
 * everything in root coordinates, then turns the white cube's branch to the snapped angle. remove
 * takes it all down and is also called by make and the destructor, so at most one set exists.
 * unplug and replug only detach and reattach the two topmost groups.
 */
#include "group/tripod_drag_aids.h"

#include <cmath>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/matrix3f.h"
#include "jmaths/quat4f.h"
#include "jserver/database.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

// A difference between the snapped and the picked angle up to this size counts as none.
constexpr float kAngleTolerance = 0.001f;
const Maths::Color4b kWhite(255, 255, 255);
const Maths::Color4b kYellow(255, 255, 0);

// A vector of length zero has no direction to normalise, so the caller names the one to use then.
Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
  if (v.modulusSquared() <= 0.0f) return fallback;
  Vec3 unit = v;
  return unit.normalize();
}

J::Mesh cube(float half, const Maths::Color4b& colour) {
  J::Mesh mesh = J::Mesh::create(nullptr, J::Database::transient());
  // The cubes are only for show: pointer rays must pass through them.
  mesh.setIntersectable(false);
  mesh.addBox(Maths::Box3f(-half, -half, -half, half, half, half), VisHelpers::uniformShader(colour));
  return mesh;
}

J::Instance showing(const J::Mesh& mesh, const J::Group& group) {
  J::Instance instance = J::Instance::create(nullptr, mesh, group, J::Database::transient());
  instance.setIntersectable(false);
  instance.setVisible(true);
  return instance;
}

void destroyed(J::Object& object) {
  if (object.valid()) object.destroy();
}

}  // namespace

TripodDragAids::~TripodDragAids() { remove(); }

void TripodDragAids::make(const Start& start) {
  remove();
  const J::Zone zone = start.group.zone();
  if (!start.group.valid() || !zone.valid()) return;
  BusyMark busy;
  const J::Database transient = J::Database::transient();
  group_ = start.group;
  root_ = zone.root();
  const Maths::Matrix3f tripod(start.markerGroup.orientation(root_));
  const Vec3 axis = unitOr(tripod[start.axis], Vec3(0, 1, 0));
  // The pick gives only a direction; its length is replaced by the ring's radius. A point of (3,
  // 4, 0) at scale 2 becomes (1.2, 1.6, 0) before it goes to world space.
  const Vec3 onRing = MathsHelpers::worldPos(unitOr(start.point, Vec3(0, 0, 0)) * start.scale, start.markerGroup);
  const Vec3 origin = group_.position(root_);
  const Maths::Quat4f facing(unitOr(onRing - origin, Vec3(0, 0, 1)), Vec3(0, 1, 0));
  Maths::Quat4f swing;
  swing.setIdentity();
  // With a pick at 27 and a snapped angle of 30 the swing is a turn of 3 about the ring's axis.
  if (std::fabs(start.snappedAngle - start.angle) > kAngleTolerance) {
    swing = Maths::Quat4f(axis, start.snappedAngle - start.angle);
  }
  aidGroups_[0] = J::Group::create(nullptr, root_, transient);
  aidGroups_[0].setPosition(origin, root_);
  aidGroups_[1] = J::Group::create(nullptr, aidGroups_[0], transient);
  aidGroups_[2] = J::Group::create(nullptr, group_, transient);
  for (J::Group* placed : {&aidGroups_[1], &aidGroups_[2]}) {
    placed->setOrientation(facing, root_);
    placed->setPosition(onRing, root_);
    placed->setScale(Vec3(start.scale, start.scale, start.scale));
  }
  // The swing comes last: group 1 was placed in root coordinates under an unturned group 0, so
  // turning group 0 now carries the white cube round the origin. Set earlier, the swing would be
  // cancelled by that placing.
  aidGroups_[0].setOrientation(swing, root_);
  fixedMesh_ = cube(start.cubeHalfSize, kWhite);
  carriedMesh_ = cube(start.cubeHalfSize, kYellow);
  fixedCube_ = showing(fixedMesh_, aidGroups_[1]);
  carriedCube_ = showing(carriedMesh_, aidGroups_[2]);
}

void TripodDragAids::remove() {
  if (!shown() && !aidGroups_[0].valid() && !aidGroups_[2].valid()) return;
  BusyMark busy;
  // Instances go before the meshes they show, and group 1 before its parent, group 0.
  for (J::Object* made : std::initializer_list<J::Object*>{&fixedCube_, &fixedMesh_, &carriedCube_, &carriedMesh_,
                                                           &aidGroups_[1], &aidGroups_[0], &aidGroups_[2]}) {
    destroyed(*made);
  }
  // Emptied handles make shown() false and let a second remove return at once.
  fixedCube_ = J::Instance();
  carriedCube_ = J::Instance();
  fixedMesh_ = J::Mesh();
  carriedMesh_ = J::Mesh();
  for (J::Group& group : aidGroups_) group = J::Group();
}

void TripodDragAids::unplug() {
  BusyMark busy;
  // Group 1 needs no call of its own, since it hangs below group 0.
  aidGroups_[0].setParent(J::Group());
  aidGroups_[2].setParent(J::Group());
}

void TripodDragAids::replug() {
  BusyMark busy;
  if (root_.valid()) aidGroups_[0].setParent(root_);
  if (group_.valid()) aidGroups_[2].setParent(group_);
}

}  // namespace JEditor
