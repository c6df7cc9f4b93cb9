/*
 * Takes a snapshot of a geometry's flags and of its instances' flags, compares two such snapshots,
 * and writes one back. Reading and writing both run from the base class's part to the geometry and
 * then to the instances. A write compares with the live state at that moment, so an instance is
 * checked after the geometry's setters have run. The geometry's flags go through a table of member
 * pointers; the instances' flags go through separate helpers because two of them belong to the
 * tool.
 */
#include "geom/geom_data.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jutils/vector.h"

namespace JEditor {

namespace {

// One flag: where the snapshot keeps it and how the engine reads and sets it.
struct Flag {
  // Pointers to members name a field or method without an object; read and write bind them to
  // flags_ and to the geometry. The table's order therefore need not match the order of the
  // fields.
  bool GeomData::Flags::*field;
  bool (J::Geom::*get)() const;
  unsigned int (J::Geom::*set)(bool);
};

// In the order the engine is read and written.
const Flag kFlags[] = {
    {&GeomData::Flags::visible, &J::Geom::visible, &J::Geom::setVisible},
    {&GeomData::Flags::collidee, &J::Geom::collidee, &J::Geom::setCollidee},
    {&GeomData::Flags::collider, &J::Geom::collider, &J::Geom::setCollider},
    {&GeomData::Flags::boundsEvent, &J::Geom::boundsEvent, &J::Geom::setBoundsEvent},
    {&GeomData::Flags::lightable, &J::Geom::lightable, &J::Geom::setLightable},
    {&GeomData::Flags::intersectable, &J::Geom::intersectable, &J::Geom::setIntersectable},
    {&GeomData::Flags::disabled, &J::Geom::disabled, &J::Geom::setDisabled},
};

// Compares field by field. A flag added to the struct needs a place here, in kFlags, in flagsOf
// and in writeInstance, or it is left out of that step.
bool sameFlags(const GeomData::Flags& a, const GeomData::Flags& b) {
  return a.visible == b.visible && a.intersectable == b.intersectable && a.collidee == b.collidee &&
         a.collider == b.collider && a.boundsEvent == b.boundsEvent && a.lightable == b.lightable &&
         a.disabled == b.disabled;
}

// Each flag must come from the same source that writeInstance compares it with; otherwise an
// untouched instance would look changed and be written.
GeomData::Flags flagsOf(const J::Instance& instance, JData& tool) {
  GeomData::Flags flags;
  flags.visible = instance.visible();
  flags.intersectable = tool.isIntersectable(instance);
  flags.collidee = instance.collidee();
  flags.collider = instance.collider();
  flags.boundsEvent = instance.boundsEvent();
  flags.lightable = instance.lightable();
  flags.disabled = tool.isDisabled(instance);
  return flags;
}

// True means that the setter was called; the setter's own result is not looked at.
bool writeFlag(J::Instance& instance, bool wanted, bool (J::Instance::*get)() const,
               unsigned int (J::Instance::*set)(bool)) {
  if ((instance.*get)() == wanted) return false;
  (instance.*set)(wanted);
  return true;
}

}  // namespace

GeomData::GeomData() = default;
GeomData::~GeomData() = default;

void GeomData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Geom geom = J::Geom::cast(object);
  if (!geom.valid()) return;
  for (const Flag& flag : kFlags) flags_.*flag.field = (geom.*flag.get)();
  // Emptied before the test of copy, so that a snapshot once read in full keeps no old instances
  // after a copy read.
  instances_.clear();
  if (!copy) readInstances(geom);
}

void GeomData::readInstances(const J::Geom& geom) {
  JData* tool = getJData();
  if (!tool) return;
  Utils::Vector<J::Object> found;
  tool->findGeomInstances(found, geom, J::Object(), true);
  for (unsigned int index = 0; index < found.count(); ++index) {
    const J::Instance instance = J::Instance::cast(found[index]);
    if (instance.valid())
      instances_.push_back(InstanceFlags{instance, flagsOf(instance, *tool), tool->isHidden(instance)});
  }
}

bool GeomData::writeInstance(InstanceFlags& recorded) {
  J::Instance& instance = recorded.instance;
  const Flags& flags = recorded.flags;
  JData* tool = getJData();
  // Visibility is written only when the instance was not hidden at the read and is not hidden now.
  // Without the tool the recorded state alone decides.
  const bool ownVisibility = !recorded.hidden && !(tool && tool->isHidden(instance));
  bool changed = ownVisibility && writeFlag(instance, flags.visible, &J::Instance::visible, &J::Instance::setVisible);
  // The |= form evaluates its right side even when changed is already true, so an earlier write
  // never skips a later flag. A short-circuiting || would stop after the first change.
  changed |= writeFlag(instance, flags.collidee, &J::Instance::collidee, &J::Instance::setCollidee);
  changed |= writeFlag(instance, flags.collider, &J::Instance::collider, &J::Instance::setCollider);
  changed |= writeFlag(instance, flags.boundsEvent, &J::Instance::boundsEvent, &J::Instance::setBoundsEvent);
  changed |= writeFlag(instance, flags.lightable, &J::Instance::lightable, &J::Instance::setLightable);
  // The last two flags are reached only through the tool; without it they stay as they are.
  if (!tool) return changed;
  if (tool->isIntersectable(instance) != flags.intersectable) {
    tool->setIntersectable(instance, flags.intersectable);
    changed = true;
  }
  if (tool->isDisabled(instance) != flags.disabled) {
    tool->setDisabled(instance, flags.disabled);
    changed = true;
  }
  return changed;
}

bool GeomData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::Geom geom = J::Geom::cast(object);
  if (!geom.valid()) return changed;
  // If only visible differs, one setter runs, the other six flags are passed over, and the result
  // is true.
  for (const Flag& flag : kFlags) {
    const bool wanted = flags_.*flag.field;
    if ((geom.*flag.get)() == wanted) continue;
    (geom.*flag.set)(wanted);
    changed = true;
  }
  if (copy) return changed;
  for (InstanceFlags& recorded : instances_) {
    // An instance destroyed since the read has an invalid handle and is skipped. The others are
    // announced only after all their flags are written.
    if (!recorded.instance.valid() || !writeInstance(recorded)) continue;
    changed = true;
    emit objectChanged(recorded.instance);
  }
  return changed;
}

// An instance with collider on in one snapshot and off in the other makes them unequal, while one
// recorded in only one of them is passed over. Each pair of instances is compared, so 100 on both
// sides take up to 10,000 handle comparisons.
bool GeomData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const GeomData*>(&other);
  if (!same || !JObjectDataImpl::equals(other)) return false;
  if (!sameFlags(flags_, same->flags_)) return false;
  // Instances made or destroyed meanwhile are no change of this geometry's.
  for (const InstanceFlags& mine : instances_) {
    for (const InstanceFlags& theirs : same->instances_) {
      if (mine.instance == theirs.instance && !sameFlags(mine.flags, theirs.flags)) return false;
    }
  }
  return true;
}

}  // namespace JEditor
