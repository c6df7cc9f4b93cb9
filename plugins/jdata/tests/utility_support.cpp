/*
 * Searches the editor's utility builders and tool bar buttons one by one and returns the first
 * match or null, so a test can tell an absent entry from a present one.
 */
#include "utility_support.h"

#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolBar>

#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"

namespace JDataTest {

JEditor::Builder* utility(const char* name) {
  const Utils::Vector<JEditor::Builder*> builders =
      JEditor::editorPlugins()->builders(QString::fromUtf8(JEditor::TypeKey::kUtility));
  for (unsigned int i = 0; i < builders.count(); ++i) {
    if (builders[i]->name() == name) return builders[i];
  }
  return nullptr;
}

QAction* utilityEntry(const char* text) {
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  auto* bar = window->findChild<QToolBar*>(QStringLiteral("Utilities"));
  if (!bar) return nullptr;
  for (QAction* action : bar->actions()) {
    // iconText falls back to the action's text without its mnemonic mark, so callers pass the
    // plain label.
    if (action->iconText() == text) return action;
  }
  return nullptr;
}

}  // namespace JDataTest
