// The properties dialogs the scene-data tool opens: one open dialog per object, raised when asked for again,
// each wired to the tool so that a change made in one reaches the others and a destroyed object's dialog
// closes. A modal dialog runs at once, through the prompter, and is deleted when it returns.
#pragma once

#include <QtCore/QPointer>

#include <utility>
#include <vector>

#include "jejwidgets/j_props_dlg.h"
#include "jserver/database.h"

namespace JEditor {

class JData;
class JObjectItemBuilder;

class PropsDialogs {
 public:
  // The tool's slot propsDlgClosed(const J::Object&) is told when a dialog closes.
  explicit PropsDialogs(JData& tool);
  ~PropsDialogs();

  // The dialog of the builder for the object: the open one raised, or a new one (over the main window's
  // dialog parent when no parent is given). A modal one has run and is gone: null. Null when the builder
  // has no dialog.
  QWidget* show(JObjectItemBuilder* builder, const J::Object& object, QWidget* parent, bool readOnly, bool modal);
  // The open dialog of the object, or null.
  JPropsDlg* openDialog(const J::Object& object) const;
  void forget(const J::Object& object);
  // Closes every open dialog.
  void closeAll();
  // Closes the open dialogs of the objects that lie in the database.
  void closeIn(const J::Database& database);

 private:
  void wire(JPropsDlg& dialog);

  JData& tool_;
  std::vector<std::pair<J::Object, QPointer<JPropsDlg>>> open_;
};

}  // namespace JEditor
