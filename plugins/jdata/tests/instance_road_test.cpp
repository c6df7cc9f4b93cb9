// The instances' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: "Duplicate" on the crate's row makes "crate2" in the plinth, one undo takes it out and brings back
// the first picture, a redo puts it back; after Save All the data shell's export holds crate2 in the plinth
// with the crate's geometry and flags, and everything else as it was.
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jejwidgets/lookups.h"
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

class InstanceRoad : public SceneTree {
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

TEST_F(InstanceRoad, DuplicatesUndoesRedoesAndSavesAnInstance) {
  QTreeWidgetItem* crate = row("J Data/hall/plinth/crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->text(1), "Instance");
  const QImage first = picture();

  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("crate2"));
    form.accept();
    return int(QDialog::Accepted);
  });
  trigger(*dynamic_cast<JEditor::TreeNode*>(crate)->item(), "Duplicate");
  const J::Instance copy = instance("crate2");
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("plinth"));
  EXPECT_EQ(copy.geom(), instance("crate").geom());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), (QStringList{"crate", "crate2"}));

  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  history.undo();
  EXPECT_FALSE(instance("crate2").valid());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), QStringList{"crate"});
  EXPECT_EQ(differingPixels(picture(), first), 0) << "the first picture again";
  history.redo();
  ASSERT_TRUE(instance("crate2").valid());
  EXPECT_EQ(instance("crate2").group(), group("plinth"));

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  QStringList after = elementsOf(bytesOf(path("after.jml")));
  const auto added = std::find_if(after.begin(), after.end(), [](const QString& element) {
    return element.startsWith("  <Instance name=\"crate2\"");
  });
  ASSERT_NE(added, after.end());
  QString asCrate = *added;
  asCrate.replace(QStringLiteral("name=\"crate2\""), QStringLiteral("name=\"crate\""));
  after.erase(added);
  const QStringList before = elementsOf(bytesOf(path("before.jml")));
  EXPECT_TRUE(before.contains(asCrate)) << "in the plinth with the crate's geometry and flags:\n"
                                        << asCrate.toStdString();
  EXPECT_EQ(after, before) << "the crate unchanged, nothing else changed";
}

}  // namespace
}  // namespace JDataTest
