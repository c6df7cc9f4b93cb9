// The F1 key of a dock window while it floats, where the main window's own F1 entry does not reach it: a
// floating dock takes a size of 300 by 300 and one F1 key that shows the context help; docked, the key goes.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QShortcut>

#include "jemanager/export.h"

class QDockWidget;

namespace JEditor {

class HelpManager;

class JEMANAGER_API DockHelpKey {
 public:
  // The help manager may be null: the key then does nothing.
  DockHelpKey(QDockWidget& dock, HelpManager* help) : dock_(dock), help_(help) {}

  // Acts only when the place differs from the last one.
  void placeChanged(bool floating);
  bool present() const { return !key_.isNull(); }

 private:
  QDockWidget& dock_;
  HelpManager* help_;
  QPointer<QShortcut> key_;
  bool floating_ = false;
};

}  // namespace JEditor
