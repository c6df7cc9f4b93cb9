// What the tests of the properties dialogs share: the sample database opened in the editor with the core
// plug-in's tree, a dialog opened as the user does (the tree row's "Properties"), its pages found by their Qt
// object names and brought to the front, widgets edited through QTest, the dialog made the active window and
// left again (which closes its undo record), the prompter scripted, and a file's save made to fail.
#pragma once

#include <sys/resource.h>

#include <QtCore/QString>

#include "jejwidgets/j_props_dlg.h"
#include "jemanager/history_manager.h"
#include "scene_tree_support.h"

#include <memory>

class QAbstractButton;
class QTabWidget;

namespace JDataTest {

// While it lives no file of the process may grow beyond a few bytes: writes fail as on a full disk.
class FullDisk {
 public:
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_;
  void (*previous_)(int);
};

class DialogTest : public SceneTree {
 protected:
  void TearDown() override;

  // The dialog the tree row's "Properties" opens or raises (the row at the path of texts, as row() finds it);
  // null when there is none.
  JEditor::JPropsDlg* openFromTree(const QString& rowPath);
  // The dialog's tab labels in order.
  static QStringList tabLabels(JEditor::JPropsDlg& dialog);
  // The dialog's page of that Qt object name, brought to the front; null when there is none.
  template <class Page>
  static Page* page(JEditor::JPropsDlg& dialog, const char* name) {
    Page* found = dialog.findChild<Page*>(QString::fromUtf8(name));
    if (found) bringToFront(dialog, *found);
    return found;
  }
  // The widget of that Qt object name on the page.
  template <class Widget>
  static Widget* widget(QWidget& page, const char* name) {
    return page.findChild<Widget*>(QString::fromUtf8(name));
  }
  // A click of the user on the button: its page is brought to the front first.
  static void click(QAbstractButton& button);
  // The dialog becomes the active window, as the user's click on it makes it; its undo record opens.
  void activate(QWidget& dialog);
  // Another window becomes the active one: the dialog's undo record closes and, with a change, is one step.
  void deactivate();
  // The open properties dialogs.
  static QList<JEditor::JPropsDlg*> openDialogs();
  // Runs posted events and deferred deletes.
  static void settle();

  JEditor::HistoryManager& history();

 private:
  static void bringToFront(JEditor::JPropsDlg& dialog, QWidget& page);

  std::unique_ptr<QWidget> elsewhere_;
};

}  // namespace JDataTest
