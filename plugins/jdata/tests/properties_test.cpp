// The properties dialogs the scene-data tool opens through the objects' builders, found by the object, its
// class type or its class name: one open dialog per object, read-only over a read-only file, a modal one run
// and gone when it returns, the dialog of a destroyed object closed, a change announced by one dialog shown
// by another, and every dialog closed with the project.
#include <QtCore/QPointer>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <functional>

#include "jejwidgets/j_props_dlg.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/group.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Properties = SceneTree;

// Null goes through as null, and a widget of another class becomes null too, so the tests can
// check one pointer both for a dialog's presence and for its kind.
JEditor::JPropsDlg* dialogOf(QWidget* widget) { return qobject_cast<JEditor::JPropsDlg*>(widget); }

TEST_F(Properties, ASecondCallRaisesTheOpenDialogAndAClosedOneIsForgotten) {
  ASSERT_TRUE(openSample().valid());
  QPointer<JEditor::JPropsDlg> first = dialogOf(tool()->showProperties(group("plinth")));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->readOnly());
  EXPECT_EQ(first->parentWidget(), JEditor::Manager::instance()->uiManager()->dialogParent())
      << "over the editor's dialog parent when no parent is given";
  EXPECT_EQ(dialogOf(tool()->showProperties(group("plinth"))), first.data());
  JEditor::JPropsDlg* other = dialogOf(tool()->showProperties(instance("crate")));
  EXPECT_NE(other, first.data()) << "one dialog per object";

  first->close();
  // A deferred delete normally waits for the event loop, which the test does not run. It is
  // delivered here by hand, the null receiver meaning every object, so that a closed dialog
  // awaiting deletion is gone before the next request.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  JEditor::JPropsDlg* again = dialogOf(tool()->showProperties(group("plinth")));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
}

TEST_F(Properties, AnObjectOfAReadOnlyFileGetsAReadOnlyDialog) {
  ASSERT_TRUE(openSample("read").valid());
  JEditor::JPropsDlg* dialog = dialogOf(tool()->showProperties(group("plinth")));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->readOnly());
  EXPECT_TRUE(dialog->windowTitle().endsWith(" (read only)")) << dialog->windowTitle();
}

TEST_F(Properties, AModalDialogRunsThroughThePrompterAndIsGoneWhenTheCallReturns) {
  ASSERT_TRUE(openSample().valid());
  QPointer<JEditor::JPropsDlg> ran;
  // The prompter calls this with the form it is asked to run, and the code returned stands for the
  // user's answer. The form is kept only as a guarded pointer, which turns null when the dialog is
  // deleted.
  prompter_->answerForm([&ran](QDialog& form) {
    ran = qobject_cast<JEditor::JPropsDlg*>(&form);
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(tool()->showProperties(group("plinth"), nullptr, true), nullptr);
  // The checks on the questions come before the one on the pointer, which would be null as well if
  // no form had run.
  ASSERT_FALSE(prompter_->questions().empty());
  EXPECT_EQ(prompter_->questions().back().kind, JEditor::Prompter::Kind::Form);
  EXPECT_EQ(prompter_->questions().back().text, "GroupPropDlg");
  EXPECT_TRUE(prompter_->questions().back().caption.contains("plinth")) << prompter_->questions().back().caption;
  EXPECT_TRUE(ran.isNull()) << "the dialog ran and was deleted afterwards";
  QPointer<JEditor::JPropsDlg> open = dialogOf(tool()->showProperties(group("plinth")));
  EXPECT_TRUE(open) << "a modal run leaves no open dialog behind";
}

TEST_F(Properties, TheDialogOfADestroyedObjectCloses) {
  ASSERT_TRUE(openSample().valid());
  QPointer<JEditor::JPropsDlg> dialog = dialogOf(tool()->showProperties(instance("crate")));
  ASSERT_TRUE(dialog);
  // The crate stays in the database; only the tool's handler is called, with false for an object
  // that has gone, so the test covers the reaction and not the destruction itself.
  tool()->onObjectLifetime(instance("crate"), false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Deleted or merely hidden both count as closed, and the null test must come first because the
  // pointer is dereferenced after it.
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

TEST_F(Properties, AChangeOneDialogAnnouncesReachesTheOthers) {
  ASSERT_TRUE(openSample().valid());
  JEditor::JPropsDlg* plinth = dialogOf(tool()->showProperties(group("plinth")));
  J::Instance crate = instance("crate");
  JEditor::JPropsDlg* crateDialog = dialogOf(tool()->showProperties(crate));
  ASSERT_TRUE(plinth && crateDialog);
  // Zero is success. The rename alone leaves the open dialog's title as it was, which the next
  // check pins down so that the later change can only come from the signal.
  ASSERT_EQ(crate.rename("box"), 0u);
  EXPECT_FALSE(crateDialog->windowTitle().contains("box"));
  // Sent by the plinth's dialog about an object that is not its own, so the crate's dialog can
  // learn of it only if announcements are passed between dialogs.
  emit plinth->objectChanged(crate);
  EXPECT_TRUE(crateDialog->windowTitle().contains("box")) << crateDialog->windowTitle();
}

TEST_F(Properties, EachFormFindsTheBuilderByObjectClassTypeOrClassName) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  // Parent of the dialogs made in the loop, which Qt deletes with it when the test body ends,
  // before the fixture is torn down.
  QWidget parent;
  using Show = std::function<QWidget*(JEditor::JData&, const J::Object&)>;
  struct Form {
    const char* what;
    Show show;
    // Whether the object is stored. The first form names no class and so needs a stored object;
    // the others name one and work with a transient, unnamed group.
    bool persistent;
    bool readOnly;
  };
  const Form forms[] = {
      {"by object", [&](JEditor::JData& data, const J::Object& o) { return data.showProperties(o, &parent); }, true,
       false},
      {"by class type",
       [&](JEditor::JData& data, const J::Object& o) {
         return data.showProperties(J::Group::classType(), o, &parent, false);
       },
       false, false},
      {"by class name",
       [&](JEditor::JData& data, const J::Object& o) {
         return data.showProperties(QStringLiteral("JtMover"), o, &parent, false);
       },
       false, false},
      {"by class type, read-only",
       [&](JEditor::JData& data, const J::Object& o) {
         return data.showProperties(J::Group::classType(), o, &parent, true, false);
       },
       false, true},
  };
  int made = 0;
  for (const Form& form : forms) {
    // Only a stored shelf takes the name, so the table's first row makes "shelf1"; the array keeps
    // the characters alive for the call.
    const QByteArray name = QStringLiteral("shelf%1").arg(++made).toUtf8();
    const J::Group shelf = form.persistent ? J::Group::create(name.constData(), group("plinth"), database)
                                           : J::Group::create("", J::Database::transient());
    JEditor::JPropsDlg* dialog = dialogOf(form.show(*tool(), shelf));
    ASSERT_NE(dialog, nullptr) << form.what;
    EXPECT_EQ(dialog->object(), shelf) << form.what;
    EXPECT_EQ(dialog->parentWidget(), &parent) << form.what;
    EXPECT_EQ(dialog->readOnly(), form.readOnly) << form.what;
    EXPECT_TRUE(dialog->isVisible()) << form.what;
  }
  EXPECT_EQ(tool()->showProperties(J::Group::create("", J::Database::transient())), nullptr)
      << "an object that is not stored has no class of its own to find its builder by";
  EXPECT_EQ(tool()->showProperties(QStringLiteral("JtNothing"), group("plinth"), nullptr, false), nullptr)
      << "no builder, no dialog";
  EXPECT_EQ(tool()->showProperties(QStringLiteral("JtTexture"), group("plinth"), nullptr, false), nullptr)
      << "a builder without dialogs";
}

TEST_F(Properties, ClosingTheProjectClosesEveryOpenDialog) {
  ASSERT_TRUE(openSample().valid());
  QPointer<JEditor::JPropsDlg> plinth = dialogOf(tool()->showProperties(group("plinth")));
  QPointer<JEditor::JPropsDlg> crate = dialogOf(tool()->showProperties(instance("crate")));
  ASSERT_TRUE(plinth && crate);
  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  // Deletions still pending after the close are carried out first, so the pointers show the final
  // state.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(plinth.isNull() || !plinth->isVisible());
  EXPECT_TRUE(crate.isNull() || !crate->isVisible());
}

}  // namespace
}  // namespace JDataTest
