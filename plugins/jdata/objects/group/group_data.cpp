/*
 * Takes a snapshot of a group's parent and placement, compares it with others and writes it back.
 * The parent is kept as a reference name and looked up again when needed, so the snapshot holds no
 * handle to it. Writing restores the parent before the placement, since the placement is relative
 * to the parent. Create, find and destroy work from the recorded name, not from the object that
 * was read.
 */
#include "group/group_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jserver/zone.h"

namespace JEditor {

GroupData::GroupData() = default;
GroupData::~GroupData() = default;

void GroupData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Group group = J::Group::cast(object);
  // For an object that is no group, the placement and parent fields keep the values they had.
  if (!group.valid()) return;
  const J::Group parent = group.parent();
  parent_ = referenceName(parent);
  // Emptied when the parent is not the zone's root, so that a zone from an earlier read cannot
  // decide the parent later.
  rootOf_ = parent.valid() && group.zone().root() == parent ? referenceName(group.zone()) : QString();
  position_ = group.position();
  orientation_ = group.orientation();
  scale_ = group.scaleVec();
}

bool GroupData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::Group group = J::Group::cast(object);
  if (!group.valid()) return changed;
  // A copy stays under the parent it was created with and takes over the placement alone.
  if (!copy && writeParent(group)) changed = true;
  if (writePlacement(group)) changed = true;
  return changed;
}

bool GroupData::writeParent(J::Group& group) {
  const J::Group parent = recordedParent();
  // An unresolved parent counts as no change, as does one the group already has; neither emits a
  // signal.
  if (!parent.valid() || group.parent() == parent) return false;
  group.setParent(parent);
  emit childrenChanged(group);
  return true;
}

bool GroupData::writePlacement(J::Group& group) {
  bool changed = false;
  // Each part is compared and written separately, so moving a group does not rewrite its
  // orientation or scale.
  if (!sameVector(group.position(), position_)) {
    group.setPosition(position_);
    changed = true;
  }
  if (!sameOrientation(group.orientation(), orientation_)) {
    group.setOrientation(orientation_);
    changed = true;
  }
  if (!sameVector(group.scaleVec(), scale_)) {
    group.setScale(scale_);
    changed = true;
  }
  return changed;
}

bool GroupData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const GroupData*>(&other);
  return same && JObjectDataImpl::equals(other) && sameVector(position_, same->position_) &&
         sameOrientation(orientation_, same->orientation_) && sameVector(scale_, same->scale_) &&
         parent_ == same->parent_ && rootOf_ == same->rootOf_;
}

void GroupData::copy(const J::Object& source, const J::Object& target) {
  BusyMark busy;
  // Overwrites this snapshot with the source's values, so callers use an object whose contents
  // they do not need.
  read(source, true);
  write(target, true);
}

J::Object GroupData::create() {
  // Sets only name, parent and database; the recorded placement reaches a group through write.
  return J::Group::create(recordedName(), recordedParent(), recordedDatabase());
}

J::Object GroupData::find() { return J::Group::find(recordedName()); }

void GroupData::destroy() {
  J::Group group = J::Group::find(recordedName());
  if (group.valid()) group.destroy();
}

J::Group GroupData::recordedParent() const {
  // The zone takes precedence over the parent's name, and its root is looked up now, not at the
  // time of reading.
  if (!rootOf_.isEmpty()) return J::Zone::cast(referencedObject(rootOf_)).root();
  return J::Group::cast(referencedObject(parent_));
}

}  // namespace JEditor
