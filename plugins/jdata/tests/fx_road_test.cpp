// The fx instances' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: a right click on the crate's face (the hall has no floor) offers "Create instance of
// FxSourceCuboid"; in its dialog the geometry chooser's New button makes the cuboid "spray", and a group with an
// fx instance of it lands at the pick; "Mark" on the instance shows the four boxes at the cuboid's corners that
// stand out of the crate towards the camera in the normal colour, a gap between them, and a marker of the active
// kind shows them in the active colour; one undo takes the group and the instance out, a redo puts them back,
// and after Save All the data shell's export holds the group at the pick with the fx instance of "spray" in it,
// the cuboid, and no marker.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidgetItem>
#include <cmath>
#include <vector>

#include "control/controller_impl.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/service_keys.h"
#include "jeplugcore/tree_node.h"
#include "jserver/fx_instance.h"
#include "road_scene.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

// The lamp brightens the markers' shaders: the test gives them a pure red, whose empty channels stay dark.
bool red(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }
bool green(QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) > 200 && qBlue(pixel) < 90; }

int greenPixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += green(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// The red pixels in each quarter around the middle of the red ones: the four boxes at the corners that face
// the camera, with the gap between them at the middle.
std::vector<int> redQuarters(const QImage& picture, bool& middleRed) {
  long sumX = 0;
  long sumY = 0;
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!red(picture.pixel(x, y))) continue;
      sumX += x;
      sumY += y;
      ++count;
    }
  }
  std::vector<int> quarters(4, 0);
  if (count == 0) return quarters;
  const int midX = static_cast<int>(sumX / count);
  const int midY = static_cast<int>(sumY / count);
  middleRed = red(picture.pixel(midX, midY));
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (red(picture.pixel(x, y))) ++quarters[(x < midX ? 0 : 1) + (y < midY ? 0 : 2)];
    }
  }
  return quarters;
}

int redPixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += red(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

// The local position of the named group in an exported document.
Maths::Vec3<float> exportedPosition(const QString& element) {
  const QRegularExpression position(QStringLiteral("<position>\\s*<x>([^<]+)</x>\\s*<y>([^<]+)</y>\\s*<z>([^<]+)</z>"));
  const QRegularExpressionMatch found = position.match(element);
  if (!found.hasMatch()) return Maths::Vec3<float>(NAN, NAN, NAN);
  return Maths::Vec3<float>(found.captured(1).toFloat(), found.captured(2).toFloat(), found.captured(3).toFloat());
}

class FxRoad : public RoadScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RoadScene::SetUp());
    if (IsSkipped()) return;
    page_ = dynamic_cast<JEditor::PrefsPageBuilder*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Visualisation/FxSourceCuboid")));
    ASSERT_NE(page_, nullptr);
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setInt("CageSize", 10);
    bag->setColour("FXSCVCNormalCage", Maths::Color4b(0xFFFF0000u));
    bag->setColour("FXSCVCActiveCage", Maths::Color4b(0xFF00FF00u));
    page_->read(bag);
    // A scene four times the default's scale, so that each box takes some pixels.
    scale_ = dynamic_cast<JEditor::SceneScalePref*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        QString::fromUtf8(JEditor::TypeKey::kProjPrefsPage), QStringLiteral("Core/Scene Scale")));
    ASSERT_NE(scale_, nullptr);
    scale_->setScale(4.0f);
    controller_ = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
    ASSERT_NE(controller_, nullptr);
  }

  void TearDown() override {
    if (page_) page_->read(Utils::Ref<JEditor::PropertyBag>());
    RoadScene::TearDown();
  }

  QImage shot(const char* name) {
    const QImage taken = picture();
    const QString folder = qEnvironmentVariable("FX_ROAD_SCREENSHOTS");
    if (!folder.isEmpty()) taken.save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    return taken;
  }

  // The menu a right click at the point opens.
  QMenu* rightClick(const QPoint& at) {
    QTest::mouseMove(view_, at);
    turn(3);
    QTest::mousePress(view_, Qt::RightButton, Qt::NoModifier, at);
    turn(3);
    QTest::mouseRelease(view_, Qt::RightButton, Qt::NoModifier, at);
    turn(3);
    return controller_->openMenu();
  }

  JEditor::PrefsPageBuilder* page_ = nullptr;
  JEditor::SceneScalePref* scale_ = nullptr;
  JEditor::ControllerImpl* controller_ = nullptr;
};

TEST_F(FxRoad, AGroupWithAnFxInstanceOfANewCuboidAtThePickMarkedUndoneRedoneAndSaved) {
  const QImage first = shot("first");
  ASSERT_EQ(redPixels(first), 0);

  // The geometry chooser's New button makes the cuboid through its builder, named in a dialog of its own.
  prompter_->answerForm([this](QDialog& form) {
    auto* chooser = form.findChild<ClassCombo*>(QStringLiteral("comboGeom_"));
    chooser->findChild<QPushButton*>(QStringLiteral("btnNew_"))->click();
    nameEdit(form, "groupName_").setText("fount");
    nameEdit(form, "instName_").setText("spray jet");
    form.accept();
    return int(QDialog::Accepted);
  });
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("spray"));
    form.accept();
    return int(QDialog::Accepted);
  });
  QMenu* menu = rightClick(QPoint(view_->width() / 2, view_->height() / 2));
  ASSERT_NE(menu, nullptr);
  QAction* entry = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == "Create instance of FxSourceCuboid") entry = action;
  }
  ASSERT_NE(entry, nullptr);
  const int steps = JEditor::Manager::instance()->historyManager()->undoCount();
  entry->trigger();
  menu->hide();

  const J::FxSourceCuboid spray = J::FxSourceCuboid::find("spray");
  ASSERT_TRUE(spray.valid()) << "made through the chooser's New button";
  const J::FxInstance jet = J::FxInstance::find("spray jet");
  ASSERT_TRUE(jet.valid());
  EXPECT_EQ(jet.fxSource(), spray);
  const J::Group fount = group("fount");
  ASSERT_TRUE(fount.valid());
  EXPECT_EQ(jet.group(), fount);
  EXPECT_EQ(fount.parent(), zone("hall").root());
  const Maths::Vec3<float> placed = fount.position(zone("hall").root());
  const Maths::Vec3<float> crate = group("plinth").position(zone("hall").root());
  EXPECT_LT(placed.z, crate.z) << "on the crate's face towards the camera, where the pick hit";
  EXPECT_NEAR(placed.x, crate.x, 0.1f);
  QTreeWidgetItem* jetRow = row("J Data/hall/fount/spray jet");
  ASSERT_NE(jetRow, nullptr);
  EXPECT_EQ(jetRow->text(1), "FxInstance");
  trigger(*dynamic_cast<JEditor::TreeNode*>(jetRow)->item(), "Mark");
  const QImage marked = shot("marked");
  EXPECT_GT(redPixels(marked), 40) << "the corner boxes in the normal colour";
  EXPECT_LT(differingPixels(first, marked), 200 * 150 / 8) << "small boxes, no more";
  bool middleRed = true;
  const std::vector<int> quarters = redQuarters(marked, middleRed);
  EXPECT_FALSE(middleRed) << "a gap between the boxes";
  for (int quarter = 0; quarter < 4; ++quarter) EXPECT_GT(quarters[quarter], 8) << "a box in quarter " << quarter;

  EXPECT_EQ(greenPixels(marked), 0);

  // The marker of the active kind, in the active colour.
  trigger(*dynamic_cast<JEditor::TreeNode*>(row("J Data/hall/fount/spray jet"))->item(), "Unmark");
  JEditor::getVisManager()->visualise(true, 1, spray, jet);
  const QImage active = shot("active");
  EXPECT_EQ(redPixels(active), 0);
  EXPECT_GT(greenPixels(active), redPixels(marked) / 2);
  JEditor::getVisManager()->visualise(false, 1, spray, jet);
  trigger(*dynamic_cast<JEditor::TreeNode*>(row("J Data/hall/fount/spray jet"))->item(), "Mark");

  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  history.undo();
  EXPECT_FALSE(group("fount").valid());
  EXPECT_FALSE(J::FxInstance::find("spray jet").valid());
  EXPECT_EQ(differingPixels(shot("undone"), first), 0) << "the marker went with its instance";
  history.redo();
  ASSERT_TRUE(J::FxInstance::find("spray jet").valid());
  ASSERT_TRUE(group("fount").valid());
  EXPECT_EQ(J::FxInstance::find("spray jet").group(), group("fount"));
  EXPECT_EQ(J::FxInstance::find("spray jet").fxSource(), J::FxSourceCuboid::find("spray"));
  EXPECT_GT(history.undoCount(), steps);

  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_EQ(exported.output.find("arning"), std::string::npos) << exported.output;
  QStringList after = elementsOf(bytesOf(path("after.jml")));
  const auto take = [&after](const char* start) {
    const auto found =
        std::find_if(after.begin(), after.end(), [start](const QString& element) { return element.startsWith(start); });
    if (found == after.end()) return QString();
    const QString element = *found;
    after.erase(found);
    return element;
  };
  const QString groupElement = take("  <Group name=\"fount\"");
  ASSERT_FALSE(groupElement.isEmpty());
  EXPECT_TRUE(groupElement.contains("<zoneRef>\n      <name>hall</name>")) << groupElement.toStdString();
  EXPECT_TRUE(exportedPosition(groupElement).equals(placed, 1e-4f)) << "at the pick:\n" << groupElement.toStdString();
  const QString jetElement = take("  <FxInstance name=\"spray jet\"");
  ASSERT_FALSE(jetElement.isEmpty());
  EXPECT_TRUE(jetElement.contains("<name>fount</name>")) << jetElement.toStdString();
  EXPECT_TRUE(jetElement.contains("<name>spray</name>")) << jetElement.toStdString();
  EXPECT_FALSE(take("  <FxSourceCuboid name=\"spray\"").isEmpty());
  EXPECT_EQ(after, elementsOf(bytesOf(path("before.jml")))) << "no marker, nothing else changed";
}

}  // namespace
}  // namespace JDataTest
