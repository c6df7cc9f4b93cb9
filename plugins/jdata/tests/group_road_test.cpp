// The groups' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: the plinth's row reads "Group", deleting it from its menu takes the crate out of the 3-D screen
// and an undo brings back the first picture; "Create Group" on the hall's root makes "annex" there, and after
// Save All the data shell's export holds the annex below the hall's root and everything else as it was.
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jeplugcore/tree_node.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// The objects of an exported document, each the text of one element below the root, without the package
// that made it, in order.
QStringList elementsOf(const QByteArray& document) {
  QStringList elements;
  QString current;
  for (const QString& line : QString::fromUtf8(document).split(QLatin1Char('\n'))) {
    const bool opens = line.startsWith(QLatin1String("  <")) && !line.startsWith(QLatin1String("  </"));
    if (opens && !current.isEmpty()) {
      elements.append(current);
      current.clear();
    }
    if (line.startsWith(QLatin1String("  "))) current += line + QLatin1Char('\n');
  }
  if (!current.isEmpty()) elements.append(current);
  for (QString& element : elements) element.remove(QRegularExpression(QStringLiteral(" creatorPackage=\"[^\"]*\"")));
  std::sort(elements.begin(), elements.end());
  return elements;
}

int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

class GroupRoad : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
    const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(screen_ && cameras_);
    screen_->setSize(200, 150);
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    turn(12);
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->inherits("JEditor::ScreenView")) view_ = widget;
    }
    ASSERT_NE(view_, nullptr);
  }

  void TearDown() override {
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }

  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }

  QImage picture() {
    turn(6);
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Triggers the entry of the item's context menu.
  static void trigger(JEditor::TreeItem& item, const char* text) {
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action->trigger();
    }
    ADD_FAILURE() << "no entry " << text;
  }

  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

TEST_F(GroupRoad, DeletesUndoesCreatesAndSavesAGroup) {
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  EXPECT_EQ(plinth->text(1), "Group");
  EXPECT_EQ(childTexts(plinth), QStringList{"crate"});
  const QImage first = picture();

  prompter_->answerForm([](QDialog& form) {
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(*dynamic_cast<JEditor::TreeNode*>(plinth)->item(), "Delete");
  ASSERT_FALSE(group("plinth").valid());
  const QImage without = picture();
  EXPECT_GT(differingPixels(first, without), 200) << "the crate is gone from the screen";

  JEditor::Manager::instance()->historyManager()->undo();
  ASSERT_TRUE(group("plinth").valid());
  EXPECT_EQ(picture(), first) << "the first picture again";

  JEditor::JObjectItemBuilder* groups = JEditor::findObjectItemBuilder(QStringLiteral("JtMover"));
  ASSERT_NE(groups, nullptr);
  const Utils::Ref<JEditor::TreeItem> hallRoot = groups->createConceptItem(zone("hall").root());
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("annex"));
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(*hallRoot, "Create Group");
  ASSERT_TRUE(group("annex").valid());
  EXPECT_EQ(group("annex").parent(), zone("hall").root());
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"annex", "doorway", "hall air", "plinth", "viewpoint"}));

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  QStringList after = elementsOf(bytesOf(path("after.jml")));
  const auto annex = std::find_if(after.begin(), after.end(),
                                  [](const QString& element) { return element.startsWith("  <Group name=\"annex\""); });
  ASSERT_NE(annex, after.end());
  EXPECT_TRUE(annex->contains("<parentRef>\n      <name></name>")) << "below the hall's unnamed root";
  EXPECT_TRUE(annex->contains("<zoneRef>\n      <name>hall</name>")) << annex->toStdString();
  after.erase(annex);
  EXPECT_EQ(after, elementsOf(bytesOf(path("before.jml")))) << "the plinth where it was, nothing else changed";
}

}  // namespace
}  // namespace JDataTest
