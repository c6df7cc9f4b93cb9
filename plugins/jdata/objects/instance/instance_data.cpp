/*
 * Takes a snapshot of an instance's group, geometry and flags, on top of what the base class
 * records, and can write it back, compare it or make an instance from it. Reading and writing call
 * the base class first and stop there if the object is not an instance. Group and geometry are
 * held as names and looked up afresh when needed, so the snapshot keeps no handle to either.
 * Writing touches only what differs, and its result tells whether anything did.
 */
#include "instance/instance_data.h"

#include "common/references.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/instance.h"

namespace JEditor {

namespace {

using Getter = bool (J::Instance::*)() const;
using Setter = unsigned int (J::Instance::*)(bool);

// Sets the engine's flag when it differs from the recorded one; whether it did.
bool writeFlag(J::Instance& instance, bool recorded, Getter get, Setter set) {
  if ((instance.*get)() == recorded) return false;
  (instance.*set)(recorded);
  return true;
}

}  // namespace

// A new flag has to be added here as well as in read() and writeFlags(), or a difference in it
// would go unnoticed.
bool InstanceData::Flags::operator==(const Flags& other) const {
  return visible == other.visible && intersectable == other.intersectable && collidee == other.collidee &&
         collider == other.collider && boundsEvent == other.boundsEvent && lightable == other.lightable &&
         disabled == other.disabled;
}

InstanceData::InstanceData() = default;
InstanceData::~InstanceData() = default;

void InstanceData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Instance instance = J::Instance::cast(object);
  if (!instance.valid()) return;
  group_ = referenceName(instance.group());
  geom_ = referenceName(instance.geom());
  flags_.visible = instance.visible();
  flags_.collidee = instance.collidee();
  flags_.collider = instance.collider();
  flags_.boundsEvent = instance.boundsEvent();
  flags_.lightable = instance.lightable();
  JData* tool = getJData();
  // The tool's answer includes its overrides; the engine's own flag is only the fallback when
  // there is no tool.
  flags_.intersectable = tool ? tool->isIntersectable(instance) : instance.intersectable();
  flags_.disabled = tool ? tool->isDisabled(instance) : instance.disabled();
}

// The geometry is recorded but not written back; it counts only in create() and equals().
bool InstanceData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::Instance instance = J::Instance::cast(object);
  if (!instance.valid()) return changed;
  if (!copy && writeGroup(instance)) changed = true;
  if (writeFlags(instance)) changed = true;
  return changed;
}

bool InstanceData::writeGroup(J::Instance& instance) {
  const J::Group group = findGroup();
  // A recorded name that no longer leads to a group leaves the instance where it is, rather than
  // moving it to a null group.
  if (!group.valid() || group == instance.group()) return false;
  instance.setGroup(group);
  emit childrenChanged(instance);
  return true;
}

bool InstanceData::writeFlags(J::Instance& instance) {
  bool changed = writeFlag(instance, flags_.visible, &J::Instance::visible, &J::Instance::setVisible);
  // The |= runs every comparison. With a short-circuiting || a difference in visible would leave
  // the remaining flags unwritten.
  changed |= writeFlag(instance, flags_.collidee, &J::Instance::collidee, &J::Instance::setCollidee);
  changed |= writeFlag(instance, flags_.collider, &J::Instance::collider, &J::Instance::setCollider);
  changed |= writeFlag(instance, flags_.boundsEvent, &J::Instance::boundsEvent, &J::Instance::setBoundsEvent);
  changed |= writeFlag(instance, flags_.lightable, &J::Instance::lightable, &J::Instance::setLightable);
  JData* tool = getJData();
  if (!tool) return changed;
  // Compared through the tool because read() recorded the tool's view, which may differ from the
  // engine's flag.
  if (tool->isIntersectable(instance) != flags_.intersectable) {
    tool->setIntersectable(instance, flags_.intersectable);
    changed = true;
  }
  if (tool->isDisabled(instance) != flags_.disabled) {
    tool->setDisabled(instance, flags_.disabled);
    changed = true;
  }
  return changed;
}

bool InstanceData::equals(const JObjectData& other) const {
  // Gives null for a snapshot of an unrelated class, which the test of same turns into "not equal"
  // before its fields are read.
  const auto* same = dynamic_cast<const InstanceData*>(&other);
  return same && JObjectDataImpl::equals(other) && group_ == same->group_ && geom_ == same->geom_ &&
         flags_ == same->flags_;
}

J::Group InstanceData::findGroup() const { return J::Group::cast(referencedObject(group_)); }
J::Geom InstanceData::findGeom() const { return J::Geom::cast(referencedObject(geom_)); }

// The flags are not part of this; they return only when the snapshot is then written to the new
// instance.
J::Object InstanceData::create() {
  return J::Instance::create(recordedName(), findGeom(), findGroup(), recordedDatabase());
}

J::Object InstanceData::find() { return J::Instance::find(recordedName()); }

void InstanceData::destroy() {
  // Looked up by name at the moment of deletion, so an instance that is already gone is passed
  // over.
  J::Instance instance = J::Instance::find(recordedName());
  if (instance.valid()) instance.destroy();
}

}  // namespace JEditor
