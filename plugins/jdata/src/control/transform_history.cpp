/*
 * Reads, applies and announces the placement of a group, and replays a stored one for undo and
 * redo. Reading and applying both go through dragFrame, which is looked up afresh each time, so a
 * stored placement means the same place only while the group stays in its zone. Undo and redo
 * share put and differ only in the placement they pass.
 */
#include "control/transform_history.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/zone.h"

namespace JEditor {

J::Group dragFrame(const J::Group& group) {
  const J::Zone zone = group.zone();
  return zone.valid() ? zone.root() : J::Group();
}

Placement Placement::of(const J::Group& group) {
  const J::Group frame = dragFrame(group);
  return {group.position(frame), group.orientation(frame)};
}

void Placement::applyTo(J::Group& group) const {
  const J::Group frame = dragFrame(group);
  group.setPosition(position, frame);
  group.setOrientation(orientation, frame);
}

// Compares exactly, without tolerance; a quaternion and its negative count as different although
// they are the same turn.
bool Placement::operator==(const Placement& other) const {
  return position.x == other.position.x && position.y == other.position.y && position.z == other.position.z &&
         orientation.x == other.orientation.x && orientation.y == other.orientation.y &&
         orientation.z == other.orientation.z && orientation.w == other.orientation.w;
}

void announceMoved(const J::Group& group) {
  JData* data = getJData();
  if (!data || !group.valid()) return;
  data->markChanged(group);
  data->onObjectChanged(group);
}

TransformHistory::TransformHistory(const J::Group& group, const Placement& before, const Placement& after,
                                   const QString& text)
    : group_(group), before_(before), after_(after), text_(text) {}

QString TransformHistory::undoText() { return text_; }
QString TransformHistory::redoText() { return text_; }
void TransformHistory::undo() { put(before_); }
void TransformHistory::redo() { put(after_); }

void TransformHistory::put(const Placement& placement) {
  // The group may have been destroyed since the step was recorded; the step then does nothing.
  if (!group_.valid()) return;
  placement.applyTo(group_);
  announceMoved(group_);
}

}  // namespace JEditor
