// What the scene tools' simulators and explosions share: an engine object's name as text, the open project's
// read-only flag, the editor's file and UI managers, the tree refresh, the settings file to export to or
// import from, their dialogs' window flags and group lists, and the flag an editor sets while it fills its
// own controls.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "jemanager/file_manager.h"
#include "jemanager/property_bag.h"
#include "jemanager/settings_file.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/group.h"
#include "jserver/object.h"

namespace JEditor {

QString engineName(const J::Object& object);
// The name an item or caption shows: "<unnamed>" for the empty one.
QString shownName(const QString& name);
// False without an open project.
bool projectReadOnly();
// Null without an editor.
Utils::Ref<FileManager> editorFileManager();
Utils::Ref<UIManager> editorUIManager();
// Re-reads the whole scene tree, when there is one.
void refreshTree();
// The number of items of the bag, nested bags counted once.
unsigned int entriesOf(const Utils::Ref<PropertyBag>& bag);
// The settings file the user names, for writing or for reading; null without a file manager.
Utils::Ref<SettingsFile> openSettings(bool forWrite);
// A non-modal tool dialog has a customised title bar.
Qt::WindowFlags toolDialogFlags(bool modal, Qt::WindowFlags flags);
// The names of the persistent groups below the group, depth first; the group itself is not listed.
void addGroupNames(const J::Group& group, QStringList& names);

// Sets the flag for the length of its scope and puts back what it was.
class Updating {
 public:
  explicit Updating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Updating() { flag_ = was_; }
  Updating(const Updating&) = delete;
  Updating& operator=(const Updating&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace JEditor
