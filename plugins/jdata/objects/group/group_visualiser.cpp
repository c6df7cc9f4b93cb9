#include "group/group_visualiser.h"

#include <QtCore/QPointer>

#include "common/residency_holds.h"
#include "group/group_tripod.h"
#include "group/group_vis.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jejwidgets/visualiser_makers.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"
#include "jserver/mesh.h"

namespace JEditor {

namespace {

constexpr VisType kMarker = 0;

// The marker mesh of every marked group, made on first use and destroyed when the preferences change it or
// the last marker goes, so that nothing of it outlives the markers. The preferences' defaults reach it while
// the library loads, whatever the order of the statics, so the handle is made on first call.
J::Mesh& sharedMarkerMesh() {
  static J::Mesh mesh;
  return mesh;
}
int markerUsers = 0;

J::Mesh buildMarkerMesh() {
  const GroupVis& prefs = *groupVis();
  const float half = prefs.markerHalfSize();
  J::Mesh mesh = J::Mesh::create(nullptr, J::Database::transient());
  mesh.setIntersectable(true);
  mesh.addBox(Maths::Box3f(-half, -half, -half, half, half, half), VisHelpers::uniformShader(prefs.markerColor()));
  return mesh;
}

J::Mesh takeMarkerMesh() {
  J::Mesh& shared = sharedMarkerMesh();
  if (!shared.valid()) shared = buildMarkerMesh();
  ++markerUsers;
  return shared;
}

void releaseMarkerMesh() {
  if (--markerUsers == 0) GroupVisualiser::dropMarkerMesh();
}

}  // namespace

class GroupVisualiser::Impl {
 public:
  explicit Impl(const J::Group& marked) : group(marked), manager(getVisManager()) {}

  // The marker group under the group, and the inner group under it that carries the marker.
  void makeGroups() {
    const J::Database shown = J::Database::transient();
    markerGroup = J::Group::create(nullptr, group, shown);
    innerGroup = J::Group::create(nullptr, markerGroup, shown);
  }

  void destroyGroups() {
    if (innerGroup.valid()) innerGroup.destroy();
    if (markerGroup.valid()) markerGroup.destroy();
    innerGroup = J::Group();
    markerGroup = J::Group();
  }

  // The marker's instance of the shared mesh, whose pointer events come to the owner.
  void makeMarker(Visualiser* owner) {
    if (!innerGroup.valid()) return;
    marker = J::Instance::create(nullptr, takeMarkerMesh(), innerGroup, J::Database::transient());
    markerHeld = true;
    if (manager) manager->registerObject(marker, owner);
  }

  void removeMarker(Visualiser* owner) {
    if (!markerHeld) return;
    if (manager) manager->unregisterObject(marker, owner);
    if (marker.valid()) marker.destroy();
    marker = J::Instance();
    markerHeld = false;
    releaseMarkerMesh();
  }

  J::Group group;
  QPointer<VisManager> manager;
  J::Group markerGroup;
  J::Group innerGroup;
  J::Instance marker;
  // Whether this visualiser counts among the shared mesh's users.
  bool markerHeld = false;
  // Whether it holds the group resident.
  bool holding = false;
  std::unique_ptr<GroupTripod> tripod;
};

Utils::Ref<Visualiser> GroupVisualiser::make(Visualisee& visualisee, VisType type) {
  auto* group = dynamic_cast<GroupVisualisee*>(&visualisee);
  return group ? Utils::Ref<Visualiser>(new GroupVisualiser(type, group)) : Utils::Ref<Visualiser>();
}

GroupVisualiser::GroupVisualiser(VisType type, GroupVisualisee* visualisee)
    : VisualiserImpl(type, visualisee), impl_(std::make_unique<Impl>(visualisee->group())) {
  J::Group& group = impl_->group;
  if (!group.valid()) return;
  BusyMark busy;
  ResidencyHolds::hold(group);
  impl_->holding = true;
  if (type != kMarker) {
    impl_->tripod = std::make_unique<GroupTripod>(group, this);
    return;
  }
  impl_->makeGroups();
  connect(groupVis(), &GroupVis::changedNormalMesh, this, &GroupVisualiser::onChangedNormalMesh);
  impl_->makeMarker(this);
}

GroupVisualiser::~GroupVisualiser() {
  BusyMark busy;
  impl_->tripod.reset();
  impl_->removeMarker(this);
  impl_->destroyGroups();
  if (impl_->holding) ResidencyHolds::release(impl_->group);
}

void GroupVisualiser::unplug() {
  if (impl_->tripod) return impl_->tripod->unplug();
  BusyMark busy;
  impl_->markerGroup.setParent(J::Group());
}

void GroupVisualiser::replug() {
  if (impl_->tripod) return impl_->tripod->replug();
  if (!impl_->group.valid()) return;
  BusyMark busy;
  impl_->markerGroup.setParent(impl_->group);
}

void GroupVisualiser::onButtonPress(const PointerEvent& event, const J::RayInfo* pick) {
  if (impl_->tripod) impl_->tripod->onButtonPress(event, pick);
}

void GroupVisualiser::onButtonRelease(const PointerEvent& event) {
  if (impl_->tripod) impl_->tripod->onButtonRelease(event);
}

void GroupVisualiser::onPosition(const PointerEvent& event) {
  if (impl_->tripod) impl_->tripod->onPosition(event);
}

void GroupVisualiser::onMouseOver(const PointerEvent& event, bool entered, const J::RayInfo* pick) {
  if (impl_->tripod) impl_->tripod->onMouseOver(event, entered, pick);
}

void GroupVisualiser::dropMarkerMesh() {
  J::Mesh& shared = sharedMarkerMesh();
  if (!shared.valid()) return;
  BusyMark busy;
  shared.destroy();
  shared = J::Mesh();
}

void GroupVisualiser::onChangedNormalMesh() {
  BusyMark busy;
  impl_->removeMarker(this);
  impl_->makeMarker(this);
}

GroupVisualiserMaker::GroupVisualiserMaker() {
  VisualiserMakers::file(QStringLiteral("Group"), &GroupVisualiser::make);
}

GroupVisualiserMaker::~GroupVisualiserMaker() { VisualiserMakers::withdraw(QStringLiteral("Group")); }

}  // namespace JEditor
