// The undo records of property edits: none for objects that cannot have one, one step for a rename made while
// an object's dialog was the active window (undone and redone, the tree following), none for a stretch
// without changes, and a step whose object is gone doing nothing.
#include <QtWidgets/QApplication>

#include <memory>

#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/j_props_dlg.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jserver/clip.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

class PropertyUndo : public SceneTree {
 protected:
  void TearDown() override {
    elsewhere_.reset();
    SceneTree::TearDown();
  }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  // Makes the widget the active window, as the user's click would.
  void activate(QWidget& widget) {
    widget.show();
    QApplication::setActiveWindow(&widget);
  }

  // Another window, made once the application runs.
  QWidget& elsewhere() {
    if (!elsewhere_) elsewhere_ = std::make_unique<QWidget>();
    return *elsewhere_;
  }

  std::unique_ptr<QWidget> elsewhere_;
};

TEST_F(PropertyUndo, NoRecordForAnInvalidOrTransientObjectOrOneWithoutSnapshots) {
  ASSERT_TRUE(openSample().valid());
  const struct {
    const char* what;
    J::Object object;
  } cases[] = {
      {"an invalid handle", J::Object()},
      {"a transient group", J::Group::create("", J::Database::transient())},
      {"a clip, whose class has no snapshot", J::Clip::find("PLANKS_1", nullptr)},
  };
  for (const auto& test : cases) {
    EXPECT_FALSE(tool()->trackPropertyChanges(test.object)) << test.what;
  }
  EXPECT_TRUE(tool()->trackPropertyChanges(group("plinth"))) << "a stored group has one";
}

TEST_F(PropertyUndo, ARenameWhileTheDialogIsActiveIsOneStepUndoneAndRedone) {
  ASSERT_TRUE(openSample().valid());
  ASSERT_NE(row("J Data/hall/plinth"), nullptr);
  J::Group plinth = group("plinth");
  JEditor::JPropsDlg* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(plinth));
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  ASSERT_EQ(plinth.rename("pedestal"), 0u);
  activate(elsewhere());
  ASSERT_EQ(history().undoCount(), 1);
  EXPECT_EQ(history().undoItem(0)->undoText(), "Group Properties");

  history().undo();
  EXPECT_EQ(nameOf(plinth), "plinth");
  EXPECT_NE(row("J Data/hall/plinth"), nullptr) << "the row shows the name again";
  history().redo();
  EXPECT_EQ(nameOf(plinth), "pedestal");
  EXPECT_EQ(row("J Data/hall/plinth"), nullptr);
  EXPECT_NE(row("J Data/hall/pedestal"), nullptr);
}

TEST_F(PropertyUndo, AStretchWithoutChangesAddsNoStep) {
  ASSERT_TRUE(openSample().valid());
  const Utils::Ref<JEditor::JObjectPropsHistory> record = tool()->trackPropertyChanges(group("plinth"));
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->finish());
  JEditor::JPropsDlg* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(group("plinth")));
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  activate(elsewhere());
  EXPECT_EQ(history().undoCount(), 0);
}

TEST_F(PropertyUndo, AStepWhoseObjectIsGoneChangesNothing) {
  const J::Database database = openSample();
  J::Instance crate = instance("crate");
  const Utils::Ref<JEditor::JObjectPropsHistory> record = tool()->trackPropertyChanges(crate);
  ASSERT_EQ(crate.rename("box"), 0u);
  ASSERT_TRUE(record->finish());
  ASSERT_EQ(crate.destroy(), 0u);
  // The record finds its object by the name it took, and only among objects of its class.
  const J::Group made = J::Group::create("box", group("plinth"), database);
  record->undo();
  EXPECT_EQ(nameOf(made), "box") << "a group of the new name is no instance of it";
  EXPECT_FALSE(J::Instance::find("crate").valid());
}

}  // namespace
}  // namespace JDataTest
