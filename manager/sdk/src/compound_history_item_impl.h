// A step made of several: the items added while a history context lived, undone from the last to the first and
// redone from the first to the last.
#pragma once

#include "jemanager/history_manager.h"
#include "jutils/vector.h"

namespace JEditor {

class CompoundHistoryItemImpl : public HistoryItem {
 public:
  CompoundHistoryItemImpl(const QString& undoText, const QString& redoText);

  QString undoText() override { return undoText_; }
  QString redoText() override { return redoText_; }
  void undo() override;
  void redo() override;

  void addChild(const Utils::Ref<HistoryItem>& child) { children_.add(child); }
  uint32_t childCount() const { return children_.count(); }

 private:
  QString undoText_;
  QString redoText_;
  Utils::Vector<Utils::Ref<HistoryItem>> children_;
};

}  // namespace JEditor
