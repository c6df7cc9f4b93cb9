// The undo step of a property edit of one engine object: a snapshot before the edit and one after it, both
// made by the object's builder. Undo writes the before snapshot back, redo the after one. The step keeps the
// object's handle only while the edit runs; once finished it keeps the object's class and name and finds the
// object again each time, so that it neither keeps a closed database mounted nor writes onto an object that
// is gone.
#pragma once

#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_props_history.h"

namespace JEditor {

class JObjectPropsHistoryImpl : public JObjectPropsHistory {
  Q_OBJECT

 public:
  // Takes the before snapshot of the object now; `label` is the class's label.
  JObjectPropsHistoryImpl(const QString& label, const J::Object& object, const Utils::Ref<JObjectData>& before,
                          const Utils::Ref<JObjectData>& after);
  ~JObjectPropsHistoryImpl() override;

  bool finish() override;
  QString undoText() override;
  QString redoText() override;
  void undo() override;
  void redo() override;

 private:
  // The object under the name it has now; invalid when it is gone.
  J::Object located() const;
  void restore(JObjectData& snapshot);
  void passOn(JObjectData& snapshot);

  QString label_;
  J::Object editing_;
  unsigned int classType_;
  QString name_;
  Utils::Ref<JObjectData> before_;
  Utils::Ref<JObjectData> after_;
};

}  // namespace JEditor
