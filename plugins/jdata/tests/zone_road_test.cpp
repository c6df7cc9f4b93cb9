// The zones' road through the editor, offscreen with the engine screen headless, over a project of two files:
// the package's duck as the 3ds Max exporter's host exports it and the demo's sample database. The duck's zone
// reads "Zone"; its "Mark" draws the magenta cage round the duck seen through the duck's camera; "Duplicate" of
// the hall named "hall2" makes a zone with the hall's environment; after Save All the data shell's export of
// the sample holds hall2 with "hall air" and nothing else new, and the duck's file has not changed a byte.
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>
#include <algorithm>
#include <fstream>

#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/project_content.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jeplugcore/tree_node.h"
#include "jserver/camera.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

const char kDuck[] = "/usr/share/assimp/models/Collada/duck.dae";

// The top-level elements of an exported document, without the package that made them, sorted.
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

// The cage's colour, opaque magenta, as the screen shows it: much red and blue, little green.
int magentaPixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      count += qRed(pixel) > 180 && qBlue(pixel) > 180 && qGreen(pixel) < 90 ? 1 : 0;
    }
  }
  return count;
}

class ZoneRoad : public SceneTree {
 protected:
  void SetUp() override {
    if (!std::ifstream(kDuck)) GTEST_SKIP() << "the package's duck is not installed";
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    const JkitTesting::CommandOutcome exported = JkitTesting::runCommand(
        "cd '" + folder_.path() + "' && '" + std::string(JMAXHOST_PROGRAM) +
        "' --batch --prop DoBatchExport= --prop JBaseFilename=base.j --zone ZONE_Duck '" + kDuck + "' duck_max.j 2>&1");
    ASSERT_EQ(exported.status, 0) << exported.output;
    duckBytes_ = bytesOf(path("duck_max.j"));
    ASSERT_FALSE(duckBytes_.isEmpty());
    ASSERT_TRUE(startFixedStepRunTime());
    openProject(writeDuckProject());
    ASSERT_EQ(handler().itemCount(), 2);
    const JkitTesting::CommandOutcome before = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
    ASSERT_EQ(before.status, 0) << before.output;
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(screen_ && cameras_);
    screen_->setSize(320, 240);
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

  // Both files, writable, and the duck's camera with its light, as the demo's project of the duck has them.
  QString writeDuckProject() {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Duck and sample");
    for (const QString& file : {path("duck_max.j"), sampleDatabase()}) {
      Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("access", "read-modify-create");
      content.files.push_back({-1, file, bag});
    }
    Utils::Ref<JEditor::PropertyBag> cameras = JEditor::PropertyBag::create();
    cameras->setString("HaveCamera", "true");
    cameras->setString("HaveCameraLight", "true");
    cameras->setString("LockToReference", "true");
    cameras->setString("Name", "camera1");
    content.data.push_back({-1, QStringLiteral("vesk/core/cameraselect"), cameras});
    EXPECT_GT(JEditor::writeProjectContent(path("both.jep"), content), 0);
    return path("both.jep");
  }

  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }

  QImage picture() {
    turn(6);
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  static JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }

  // Triggers the entry of the item's context menu.
  static void trigger(JEditor::TreeItem& item, const char* text) {
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action->trigger();
    }
    ADD_FAILURE() << "no entry " << text;
  }

  QByteArray duckBytes_;
  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

TEST_F(ZoneRoad, MarksTheDucksZoneDuplicatesTheHallAndSavesOnlyWhatTheUserMade) {
  QTreeWidgetItem* duck = row("J Data/ZONE_Duck");
  ASSERT_NE(duck, nullptr);
  EXPECT_EQ(duck->text(1), "Zone");
  EXPECT_EQ(nameOf(cameras_->referenceCamera()), "camera1");
  EXPECT_TRUE(cameras_->cameraLight());
  const QImage plain = picture();
  EXPECT_EQ(magentaPixels(plain), 0) << "no cage yet";

  trigger(itemOf(duck), "Mark");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(zone("ZONE_Duck")));
  const QImage marked = picture();
  marked.save(path("marked.png"));
  EXPECT_GT(magentaPixels(marked), 40) << "the cage round the duck, in " << path("marked.png");

  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("hall2"));
    form.accept();
    return form.result();
  });
  QTreeWidgetItem* hall = row("J Data/hall");
  ASSERT_NE(hall, nullptr);
  trigger(itemOf(hall), "Duplicate");
  const J::Zone copy = zone("hall2");
  ASSERT_TRUE(copy.valid());
  EXPECT_TRUE(copy.root().valid() && !(copy.root() == zone("hall").root()));

  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(magentaPixels(picture()), 40) << "the cage is back after the save";
  EXPECT_EQ(bytesOf(path("duck_max.j")), duckBytes_) << "the duck's file is as the exporter wrote it";
  const JkitTesting::CommandOutcome after = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(after.status, 0) << after.output;
  QStringList saved = elementsOf(bytesOf(path("after.jml")));
  const auto made = std::find_if(saved.begin(), saved.end(),
                                 [](const QString& element) { return element.startsWith("  <Zone name=\"hall2\""); });
  ASSERT_NE(made, saved.end());
  EXPECT_TRUE(made->contains("<environmentRef>\n      <name>hall air</name>")) << made->toStdString();
  saved.erase(made);
  EXPECT_EQ(saved, elementsOf(bytesOf(path("before.jml")))) << "no cage, nothing else new";
  const JkitTesting::CommandOutcome zones = runJds(folder_.path(), "r sample.j -c 'list zone'");
  EXPECT_NE(zones.output.find("hall2"), std::string::npos) << zones.output;
}

}  // namespace
}  // namespace JDataTest
