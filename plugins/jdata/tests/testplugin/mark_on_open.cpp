/*
 * Runs an editor session without a user: a static object registers itself with the plug-in manager
 * when it is constructed, and after start-up it waits for a file to finish opening. It then marks
 * the group named by an environment variable through the group's own context menu, reports the
 * result on stderr and chooses the exit entry. Without the variable it connects nothing, and the
 * editor runs as usual.
 */
#include "mark_on_open.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <cstdio>
#include <cstdlib>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/group.h"
#include "jserver/list.h"

namespace JDataTestPlugin {

namespace {

constexpr const char kVariable[] = "JEPLUGJDATA_TEST_MARK";

// Triggers the entry of the group row's context menu; false when the row has none of that text.
bool trigger(const J::Group& group, const char* text) {
  JEditor::JObjectItemBuilder* groups = JEditor::findObjectItemBuilder(QStringLiteral("JtMover"));
  if (!groups) return false;
  // The item is created just to fill the menu, so the action runs without the menu being shown.
  // The first entry with exactly this text is taken.
  const Utils::Ref<JEditor::TreeItem> item = groups->createConceptItem(group);
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
  for (QAction* action : menu.actions()) {
    if (action->text() == QLatin1String(text)) {
      action->trigger();
      return true;
    }
  }
  return false;
}

// The groups below the group that are in no database: what the editor hangs there to show it.
unsigned int shownBelow(const J::Group& group) {
  unsigned int shown = 0;
  const J::List below = group.children(1);
  // Of three children with one stored in a database, the other two count.
  for (unsigned int index = 0; index < below.size(); ++index) shown += below.at(index).isPersistent() ? 0 : 1;
  return shown;
}

void chooseExit() {
  JEditor::Manager* manager = JEditor::Manager::instance();
  const Utils::Ref<JEditor::UIManager> ui = manager ? manager->uiManager() : Utils::Ref<JEditor::UIManager>();
  JEditor::MainWindow* window = ui ? ui->mainWindow() : nullptr;
  if (!window) return;
  for (QAction* action : window->widget()->findChildren<QAction*>()) {
    // The action's text keeps its mnemonic ampersand, so the match needs it too.
    if (action->text() == QLatin1String("E&xit")) return action->trigger();
  }
}

MarkOnOpen theDriver;

}  // namespace

MarkOnOpen::MarkOnOpen() {
  if (JEditor::Manager* manager = JEditor::Manager::instance()) {
    if (Utils::Ref<JEditor::PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

MarkOnOpen::~MarkOnOpen() = default;

QString MarkOnOpen::type() { return QStringLiteral("vesk/test/driver"); }
QString MarkOnOpen::name() { return QStringLiteral("mark on open"); }

void MarkOnOpen::postStart() {
  if (!getenv(kVariable)) return;
  JEditor::Manager* manager = JEditor::Manager::instance();
  const Utils::Ref<JEditor::FileManager> files = manager ? manager->fileManager() : Utils::Ref<JEditor::FileManager>();
  if (files) connect(files.get(), &JEditor::FileManager::openCompleted, this, &MarkOnOpen::onOpenCompleted);
}

void MarkOnOpen::onOpenCompleted() {
  // Not null here, since postStart connects this slot only when the variable is set.
  const char* name = getenv(kVariable);
  const J::Group group = J::Group::find(name);
  if (group.valid() && trigger(group, "Mark")) {
    fprintf(stderr, "test driver: marked '%s', %u groups shown below it\n", name, shownBelow(group));
  }
  // Exit is queued even when the group is missing or has no such entry, so the run still ends and
  // the absent stderr line tells of it. The zero timer lets the handlers of openCompleted return
  // before the editor starts closing.
  QTimer::singleShot(0, this, &chooseExit);
}

}  // namespace JDataTestPlugin
