// Deleting engine objects through their builders: the builder's check and the objects it names, the other
// users the tool's listeners report, the question when asked for, and one undo step that makes again, from
// snapshots taken before, every object the deletion took and gives its users their links back. Groups named
// by the builder go with the object (a group with its whole subtree), and so do the instances named that show
// it or hang in it; other objects named only refer to it: they stay and are announced changed.
#pragma once

#include <QtCore/QStringList>
#include <vector>

#include "jejwidgets/j_object_data.h"
#include "jemanager/history_manager.h"
#include "jserver/object.h"

namespace JEditor {

class JData;

class Deletion {
 public:
  // Bit 0 of the flags: ask before deleting, naming what goes and who else uses the object.
  static constexpr int kAsk = 1;

  explicit Deletion(JData& tool) : tool_(tool) {}

  bool canDelete(const J::Object& object) const;
  // False when the builder refuses (its reason shown), the user says No, or without asking others use it.
  bool deleteObject(const J::Object& object, int flags);

 private:
  JData& tool_;
};

// The undo step of a deletion: undo makes the objects again, parents first, each with the properties its
// snapshot recorded, then writes back the snapshots of the users that kept referring to them, so that their
// links return; redo destroys the objects again.
class DeleteHistory : public HistoryItem {
 public:
  DeleteHistory(const QString& label, std::vector<Utils::Ref<JObjectData>> snapshots,
                std::vector<Utils::Ref<JObjectData>> users);
  ~DeleteHistory() override;

  QString undoText() override;
  QString redoText() override;
  void undo() override;
  void redo() override;

 private:
  void restoreUsers(JData* tool);

  QString label_;
  std::vector<Utils::Ref<JObjectData>> snapshots_;
  std::vector<Utils::Ref<JObjectData>> users_;
};

}  // namespace JEditor
