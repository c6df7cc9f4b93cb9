/*
 * Replays a creation backwards and forwards through a snapshot, which finds, destroys and remakes
 * the object. The snapshot's own work runs under a BusyMark, while the scene-data tool is told
 * outside it.
 */
#include "create/create_history.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"

namespace JEditor {

CreateHistory::CreateHistory(const QString& label, const J::Object& object, const Utils::Ref<JObjectData>& snapshot)
    : label_(label), snapshot_(snapshot) {
  BusyMark busy;
  snapshot_->read(object, false);
}

CreateHistory::~CreateHistory() = default;

QString CreateHistory::undoText() { return QStringLiteral("Create ") + label_; }

QString CreateHistory::redoText() { return undoText(); }

void CreateHistory::undo() {
  const J::Object object = snapshot_->find();
  if (!object.valid()) return;
  // Announced before the destruction, while the object can still be read.
  if (const Utils::Ref<JData> tool = JData::find()) {
    tool->onObjectLifetime(object, false);
    tool->markChanged(object);
  }
  BusyMark busy;
  snapshot_->destroy();
}

void CreateHistory::redo() {
  J::Object object;
  {
    // This scope ends the BusyMark before the new object is announced.
    BusyMark busy;
    object = snapshot_->create();
    if (object.valid()) snapshot_->write(object, false);
  }
  if (!object.valid()) return;
  if (const Utils::Ref<JData> tool = JData::find()) {
    tool->objectCreated(object, false);
    tool->markChanged(object);
  }
}

}  // namespace JEditor
