/*
 * Creates the shortcut when the dock starts to float and deletes it on docking.
 */
#include "help/dock_help_key.h"

#include <QtWidgets/QDockWidget>

#include "jemanager/help_manager.h"

namespace JEditor {

void DockHelpKey::placeChanged(bool floating) {
  if (floating == floating_) return;
  floating_ = floating;
  if (!floating) {
    // The QPointer becomes null by itself, so present() and the next float see no key.
    delete key_.data();
    return;
  }
  dock_.resize(300, 300);
  if (key_) return;
  key_ = new QShortcut(QKeySequence(Qt::Key_F1), &dock_);
  if (help_) QObject::connect(key_.data(), &QShortcut::activated, help_, &HelpManager::displayContextHelp);
}

}  // namespace JEditor
