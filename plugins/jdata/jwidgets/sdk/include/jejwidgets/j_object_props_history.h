// The undo record of a property change of one engine object: made by the scene-data tool with a snapshot of
// the object's properties, finished once the editing is over with a second snapshot; added to the history
// only when the two differ.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/export.h"
#include "jemanager/history_manager.h"
#include "jserver/object.h"

namespace JEditor {

class JEJWIDGETS_API JObjectPropsHistory : public QObject, public HistoryItem {
  Q_OBJECT

 public:
  JObjectPropsHistory();
  ~JObjectPropsHistory() override;

  // Under a busy mark, reads the object again into the after-snapshot; true when it differs from the before-
  // snapshot, and the caller then adds the record to the history.
  virtual bool finish() = 0;

 signals:
  // Emitted by undo and redo for the object they restored.
  void objectChanged(const J::Object& object);
  void nameChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);
};

}  // namespace JEditor
