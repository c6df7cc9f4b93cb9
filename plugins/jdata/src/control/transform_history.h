// The undo step of a drag in the 3-D screen: the place and turn of one group, in its zone root's frame,
// before and after. Undo and redo put the group back and tell the scene-data tool that it changed.
#pragma once

#include <QtCore/QString>

#include "jemanager/history_manager.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/group.h"

namespace JEditor {

struct Placement {
  Maths::Vec3<float> position{0.0f, 0.0f, 0.0f};
  Maths::Quat4f orientation{0.0f, 0.0f, 0.0f, 1.0f};

  // The group's, in its zone root's frame (its parent's outside every zone).
  static Placement of(const J::Group& group);
  void applyTo(J::Group& group) const;
  bool operator==(const Placement& other) const;
};

// The frame drags work in: the group's zone root, or none outside every zone.
J::Group dragFrame(const J::Group& group);
// Tells the scene-data tool that the group moved: its views follow and its file is marked changed.
void announceMoved(const J::Group& group);

class TransformHistory : public HistoryItem {
 public:
  TransformHistory(const J::Group& group, const Placement& before, const Placement& after, const QString& text);

  QString undoText() override;
  QString redoText() override;
  void undo() override;
  void redo() override;

 private:
  void put(const Placement& placement);

  J::Group group_;
  Placement before_;
  Placement after_;
  QString text_;
};

}  // namespace JEditor
