// The undo step of a change of the screen's background: the override flag and the colour before and after,
// put back through the screen tool, which passes them to the scene-data tool.
#pragma once

#include <QtCore/QPointer>

#include "jemanager/history_manager.h"

namespace JEditor {

class ScreenImpl;

class ScreenBGHistItem : public HistoryItem {
 public:
  explicit ScreenBGHistItem(ScreenImpl& tool);
  ~ScreenBGHistItem() override;

  void setUndoState(bool on, unsigned int colour);
  void setRedoState(bool on, unsigned int colour);

  QString undoText() override;
  QString redoText() override;
  void undo() override;
  void redo() override;

 private:
  struct State {
    bool on;
    // 32-bit ARGB.
    unsigned int colour;
  };

  void apply(const State& state);

  QPointer<ScreenImpl> tool_;
  State undo_ = {false, 0xff000000u};
  State redo_ = {false, 0xff000000u};
};

}  // namespace JEditor
