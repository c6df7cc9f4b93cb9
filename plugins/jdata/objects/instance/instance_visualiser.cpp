#include "instance/instance_visualiser.h"

#include <QtCore/QPointer>

#include <vector>

#include "common/residency_holds.h"
#include "instance/cage_change_router.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"
#include "jserver/zone.h"
#include "vis/facing.h"

namespace JEditor {

namespace {

constexpr float kBoxTolerance = 0.001f;

// The root group of the zone of the instance's group; empty when the group is in no zone.
J::Group zoneRoot(const J::Instance& instance) {
  const J::Zone zone = instance.group().zone();
  return zone.valid() ? zone.root() : J::Group();
}

}  // namespace

class InstanceVisualiser::Impl {
 public:
  Impl(InstanceVisualiser& owner, const J::Instance& shown)
      : owner_(owner), instance(shown), manager_(getVisManager()) {}

  bool active() const { return owner_.kind() == 1; }

  void removeCage(Cage& cage) {
    if (manager_) manager_->unregisterObject(cage.marker, &owner_);
    if (cage.marker.valid()) cage.marker.destroy();
    cage.marker = J::Instance();
    if (cage.mesh.valid()) cage.mesh.destroy();
    cage.mesh = J::Mesh();
  }

  void buildCage(Cage& cage, const Maths::Box3f& box, bool clickable, int colour) {
    cage.box = box;
    cage.mesh = J::Mesh::create(nullptr, J::Database::transient());
    if (!cage.mesh.valid()) return;
    cage.mesh.setIntersectable(clickable);
    const InstVis* prefs = instVis();
    VisHelpers::addCage(cage.mesh, box, prefs->cageWidth(), VisHelpers::uniformShader(prefs->colour(colour)));
    cage.marker = J::Instance::create(nullptr, cage.mesh, cage.group, J::Database::transient());
    if (manager_ && cage.marker.valid()) manager_->registerObject(cage.marker, &owner_);
  }

  void rebuildLocal() {
    BusyMark busy;
    removeCage(local);
    const InstVis* prefs = instVis();
    if (!prefs->showLocalBox() || !instance.valid()) return;
    buildCage(local, instance.box(), prefs->clickLocalBox(), active() ? kActiveLocal : kNormalLocal);
  }

  void rebuildWorld() {
    BusyMark busy;
    removeCage(world);
    const InstVis* prefs = instVis();
    if (!prefs->showWorldBox() || !instance.valid()) return;
    // The local group sits at the origin of the instance's group, whose zone the engine knows.
    const Maths::Box3f box = instance.box().transform(MathsHelpers::worldMatrix(instance.group()));
    buildCage(world, box, prefs->clickWorldBox(), active() ? kActiveWorld : kNormalWorld);
  }

  // After an ancestor changed: the world group goes under the root of the zone the instance is in now.
  void followZone() {
    const J::Group wanted = zoneRoot(instance);
    const J::Group old = world.group.parent();
    if (old == wanted) return;
    world.group.setParent(wanted);
    holdRoot(wanted);
  }

  // The zone's root stays resident while the world cage hangs under it; the marks of a zone share the hold,
  // so that only the last one lets the zone go.
  void holdRoot(const J::Group& root) {
    ResidencyHolds::hold(root);
    ResidencyHolds::release(heldRoot_);
    heldRoot_ = root;
  }
  void releaseRoot() {
    ResidencyHolds::release(heldRoot_);
    heldRoot_ = J::Group();
  }

  // After the instance went into another group: the local group follows it, the world cage is remade where
  // the instance is now, and the router hears of the groups above it. False when it stayed in its group.
  bool moveToGroup() {
    const J::Group now = instance.group();
    if (!local.group.valid() || !local.group.parent().valid() || local.group.parent() == now) return false;
    BusyMark busy;
    local.group.setParent(now);
    followZone();
    rebuildLocal();
    rebuildWorld();
    follow();
    return true;
  }

  // The instance and every group above it, filed with the router.
  void follow() {
    std::vector<J::Object> followed{instance};
    for (J::Group at = instance.group(); at.valid(); at = at.parent()) followed.push_back(at);
    CageChangeRouter::instance().follow(&owner_, followed);
  }

  InstanceVisualiser& owner_;
  J::Instance instance;
  Cage local;
  Cage world;

 private:
  // Taken when made: the manager may be on its way out when the visualiser goes.
  QPointer<VisManager> manager_;
  J::Group heldRoot_;
};

InstanceVisualiser::InstanceVisualiser(VisType type, InstanceVisualisee* visualisee)
    : VisualiserImpl(type, visualisee), impl_(std::make_unique<Impl>(*this, visualisee->instance())) {
  BusyMark busy;
  const J::Group root = zoneRoot(impl_->instance);
  impl_->holdRoot(root);
  impl_->local.group = J::Group::create(nullptr, impl_->instance.group(), J::Database::transient());
  impl_->world.group = J::Group::create(nullptr, root, J::Database::transient());
  impl_->local.box.invalidate();
  impl_->world.box.invalidate();
  impl_->rebuildLocal();
  impl_->rebuildWorld();
  const InstVis* prefs = instVis();
  connect(prefs, &InstVis::ivcColorChanged, this, &InstanceVisualiser::onIvcColorChanged);
  connect(prefs, &InstVis::cageThicknessChanged, this, &InstanceVisualiser::onCageThicknessChanged);
  connect(prefs, &InstVis::showLocalBoxToggled, this, &InstanceVisualiser::onLocalToggled);
  connect(prefs, &InstVis::clickLocalBoxToggled, this, &InstanceVisualiser::onLocalToggled);
  connect(prefs, &InstVis::showWorldBoxToggled, this, &InstanceVisualiser::onWorldToggled);
  connect(prefs, &InstVis::clickWorldBoxToggled, this, &InstanceVisualiser::onWorldToggled);
  impl_->follow();
}

InstanceVisualiser::~InstanceVisualiser() {
  CageChangeRouter::instance().forget(this);
  BusyMark busy;
  impl_->removeCage(impl_->local);
  impl_->removeCage(impl_->world);
  for (J::Group* group : {&impl_->local.group, &impl_->world.group}) {
    if (group->valid()) group->destroy();
    *group = J::Group();
  }
  impl_->releaseRoot();
}

const InstanceVisualiser::Cage& InstanceVisualiser::localCage() const { return impl_->local; }

const InstanceVisualiser::Cage& InstanceVisualiser::worldCage() const { return impl_->world; }

void InstanceVisualiser::unplug() {
  BusyMark busy;
  if (impl_->local.group.valid()) impl_->local.group.setParent(J::Group());
  if (impl_->world.group.valid()) impl_->world.group.setParent(J::Group());
}

void InstanceVisualiser::replug() {
  BusyMark busy;
  if (impl_->local.group.valid()) impl_->local.group.setParent(impl_->instance.group());
  if (impl_->world.group.valid()) impl_->world.group.setParent(zoneRoot(impl_->instance));
}

void InstanceVisualiser::onCageThicknessChanged() {
  impl_->rebuildLocal();
  impl_->rebuildWorld();
}

void InstanceVisualiser::onObjectChanged(const J::Object& object) {
  if (object == impl_->instance) {
    if (impl_->moveToGroup()) return;
    if (impl_->instance.box().equal(impl_->local.box, kBoxTolerance)) return;
    impl_->rebuildLocal();
    impl_->rebuildWorld();
    return;
  }
  if (!groupContains(object, impl_->instance)) return;
  BusyMark busy;
  if (instVis()->showWorldBox()) impl_->rebuildWorld();
  impl_->followZone();
  impl_->follow();
}

void InstanceVisualiser::onLocalToggled() { impl_->rebuildLocal(); }

void InstanceVisualiser::onWorldToggled() { impl_->rebuildWorld(); }

void InstanceVisualiser::onIvcColorChanged(InstVisColor index) {
  const bool active = impl_->active();
  if ((index == kNormalLocal && !active) || (index == kActiveLocal && active)) impl_->rebuildLocal();
  if ((index == kNormalWorld && !active) || (index == kActiveWorld && active)) impl_->rebuildWorld();
}

}  // namespace JEditor
