/*
 * Helpers shared by the simulator code: names as text, access to the editor's managers, settings
 * and tree, and window flags for its dialogs. The accessors pass a missing manager on as a null
 * reference, so callers must test what they get.
 */
#include "simulation/sim_support.h"

#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jeplugcore/tree.h"
#include "jserver/list.h"

namespace JEditor {

QString engineName(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

QString shownName(const QString& name) { return name.isEmpty() ? QStringLiteral("<unnamed>") : name; }

Utils::Ref<FileManager> editorFileManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->fileManager() : Utils::Ref<FileManager>();
}

Utils::Ref<UIManager> editorUIManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->uiManager() : Utils::Ref<UIManager>();
}

// Without a manager, file manager or project the answer is false.
bool projectReadOnly() {
  const Utils::Ref<FileManager> files = editorFileManager();
  Project* project = files ? files->project() : nullptr;
  return project && project->readOnly();
}

void refreshTree() {
  if (Tree* tree = getTree()) tree->update();
}

// Counts by walking the whole bag, which must not be null.
unsigned int entriesOf(const Utils::Ref<PropertyBag>& bag) {
  unsigned int entries = 0;
  for (Utils::Ref<PropertyBagIterator> at = bag->iterator(); at->valid(); at->next()) ++entries;
  return entries;
}

Utils::Ref<SettingsFile> openSettings(bool forWrite) {
  const Utils::Ref<FileManager> files = editorFileManager();
  return files ? files->openSettingsFile(forWrite, QString()) : Utils::Ref<SettingsFile>();
}

Qt::WindowFlags toolDialogFlags(bool modal, Qt::WindowFlags flags) {
  if (modal) return flags;
  // CustomizeWindowHint drops the default title bar buttons, so just the hints named here apply; a
  // close button is not among them.
  return flags | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint;
}

void addGroupNames(const J::Group& group, QStringList& names) {
  const J::List children = group.children(0);
  for (unsigned int index = 0; index < children.size(); ++index) {
    const J::Group child = J::Group::cast(children.at(index));
    // Skipping a group skips everything beneath it too. Names come parent first: A holding B,
    // followed by C, gives A, B, C.
    if (!child.valid() || !child.isPersistent()) continue;
    names << engineName(child);
    addGroupNames(child, names);
  }
}

}  // namespace JEditor
