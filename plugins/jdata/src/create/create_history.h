// The undo step of the creation of an engine object: undo destroys the object, redo makes it again from the
// snapshot taken when it was made, with the properties the snapshot recorded. The step keeps only the
// snapshot, which names the object, and no handle.
#pragma once

#include "jejwidgets/j_object_data.h"
#include "jemanager/history_manager.h"

namespace JEditor {

class CreateHistory : public HistoryItem {
 public:
  // Takes the snapshot of the new object now; `label` is the class's label.
  CreateHistory(const QString& label, const J::Object& object, const Utils::Ref<JObjectData>& snapshot);
  ~CreateHistory() override;

  QString undoText() override;
  QString redoText() override;
  // Announces the object as going, then destroys it.
  void undo() override;
  // Makes the object again and announces it, without a further undo step.
  void redo() override;

 private:
  QString label_;
  Utils::Ref<JObjectData> snapshot_;
};

}  // namespace JEditor
