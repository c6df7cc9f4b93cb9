/*
 * Opens properties dialogs and keeps a list of the modeless ones, so that asking again for an
 * object raises its dialog. Each dialog is wired to the tool in both directions: its changes go to
 * the tool, and the tool's change and lifetime signals come back to it. List entries hold guarded
 * pointers, which turn null when a dialog is deleted elsewhere, so each use checks them first.
 */
#include "props/props_dialogs.h"

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jemanager/user_interface_manager.h"

namespace JEditor {

namespace {

QWidget* dialogParentOfEditor() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  return ui ? ui->dialogParent() : nullptr;
}

}  // namespace

PropsDialogs::PropsDialogs(JData& tool) : tool_(tool) {}

PropsDialogs::~PropsDialogs() { closeAll(); }

QWidget* PropsDialogs::show(JObjectItemBuilder* builder, const J::Object& object, QWidget* parent, bool readOnly,
                            bool modal) {
  auto* properties = dynamic_cast<JOIBProperties*>(builder);
  if (!properties) return nullptr;
  if (!modal) {
    // An open dialog is reused as it is; `parent` and `readOnly` have no effect on it.
    if (JPropsDlg* open = openDialog(object)) {
      open->show();
      open->raise();
      open->activateWindow();
      return open;
    }
  }
  JPropsDlg* dialog =
      properties->createPropertiesDialog(object, parent ? parent : dialogParentOfEditor(), modal, readOnly);
  if (!dialog) return nullptr;
  wire(*dialog);
  if (modal) {
    // runForm returns once the dialog is done. A modal dialog never enters the list, so it is
    // deleted here and null is returned.
    Prompter::current().runForm(*dialog);
    delete dialog;
    return nullptr;
  }
  // Qt matches these signatures as text at run time, so renaming the signal or slot still compiles
  // but breaks the connection.
  QObject::connect(dialog, SIGNAL(dialogClosed(J::Object)), &tool_, SLOT(propsDlgClosed(J::Object)));
  open_.emplace_back(object, QPointer<JPropsDlg>(dialog));
  dialog->show();
  return dialog;
}

void PropsDialogs::wire(JPropsDlg& dialog) {
  QObject::connect(&dialog, &JPropsDlg::nameChanged, &tool_, &JData::onNameChanged);
  QObject::connect(&dialog, &JPropsDlg::childrenChanged, &tool_, &JData::onChildrenChanged);
  QObject::connect(&dialog, &JPropsDlg::objectChanged, &tool_, &JData::onObjectChanged);
  QObject::connect(&tool_, &JData::objectChanged, &dialog, &JPropsDlg::onObjectChanged);
  QObject::connect(&tool_, &JData::objectLifetime, &dialog, &JPropsDlg::onObjectLifetime);
}

JPropsDlg* PropsDialogs::openDialog(const J::Object& object) const {
  for (const auto& entry : open_) {
    if (entry.first == object && entry.second) return entry.second.data();
  }
  return nullptr;
}

// Entries whose dialog has already been deleted are swept out along the way, whatever object they
// belong to.
void PropsDialogs::forget(const J::Object& object) {
  for (auto entry = open_.begin(); entry != open_.end();) {
    entry = entry->first == object || !entry->second ? open_.erase(entry) : entry + 1;
  }
}

void PropsDialogs::closeAll() {
  std::vector<std::pair<J::Object, QPointer<JPropsDlg>>> open;
  // The list is emptied before any dialog closes, because closing notifies the tool, and a call to
  // forget from there would otherwise erase entries under the loop.
  open.swap(open_);
  for (auto& entry : open) {
    if (entry.second) entry.second->close();
  }
}

// The matching dialogs are collected first, since closing one can change the list. Their pointers
// are checked again in the second loop because closing one dialog may delete another.
void PropsDialogs::closeIn(const J::Database& database) {
  std::vector<QPointer<JPropsDlg>> closing;
  for (const auto& entry : open_) {
    if (entry.second && entry.first.isPersistent() && tool_.database(entry.first) == database) {
      closing.push_back(entry.second);
    }
  }
  for (const QPointer<JPropsDlg>& dialog : closing) {
    if (dialog) dialog->close();
  }
}

}  // namespace JEditor
