// The meshes' road through the editor, offscreen with the engine screen headless, over a project of two files:
// the package's duck as the 3ds Max exporter's host exports it and the demo's sample database, seen through
// the sample's camera. The crate's and the duck's meshes read "Mesh" with their shaders below them; a right
// click on the hall's floor (a grey slab the test lays there, in the run time's transient database) makes a
// crate there through "Create Instance", one undo takes its group and instance out and a redo puts them back;
// after Save All the data shell's export holds both and nothing else new; the sample's crate disabled
// through the tool and the plinth marked with its instances show the copy's cyan where the crate stood, a
// changed colour (magenta) recolours it, and a second Save All stores no marker.
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>
#include <algorithm>

#include "control/controller_impl.h"
#include "duck_road.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/mesh.h"
#include "prefs_pages.h"

namespace JDataTest {
namespace {

// The floor's grey, drawn unlit.
bool floorPixel(QRgb pixel) {
  return std::abs(qRed(pixel) - 0x60) < 12 && std::abs(qGreen(pixel) - 0x60) < 12 && std::abs(qBlue(pixel) - 0x60) < 12;
}
// The copy's half transparent cyan over whatever lies behind it: little red, much green and blue alike.
bool cyanPixel(QRgb pixel) {
  return qRed(pixel) < 50 && qGreen(pixel) > 70 && qBlue(pixel) > 70 && std::abs(qGreen(pixel) - qBlue(pixel)) < 20;
}
bool magentaPixel(QRgb pixel) { return qRed(pixel) > 180 && qBlue(pixel) > 180 && qGreen(pixel) < 90; }

// The lowest pixel of the kind in the middle column; (-1, -1) when there is none.
QPoint lowestInMiddle(const QImage& picture, bool (*kind)(QRgb)) {
  const int x = picture.width() / 2;
  for (int y = picture.height() - 1; y >= 0; --y) {
    if (kind(picture.pixel(x, y))) return QPoint(x, y - 2);
  }
  return QPoint(-1, -1);
}

QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

void choose(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  combo.setCurrentIndex(index);
  emit combo.activated(index);
  emit combo.textActivated(text);
}

class MeshRoad : public DuckRoad {
 protected:
  // A grey slab below the crate, under the hall's root, made only to be picked.
  void layFloor() {
    floorGroup_ = J::Group::create(nullptr, zone("hall").root(), J::Database::transient());
    slab_ = J::Mesh::create(nullptr, J::Database::transient());
    slab_.addBox(Maths::Box3f(-6.0f, -1.6f, 1.0f, 6.0f, -1.5f, 12.0f),
                JEditor::VisHelpers::uniformShader(Maths::Color4b(0xFF606060u)));
    floor_ = J::Instance::create(nullptr, slab_, floorGroup_, J::Database::transient());
    floor_.setVisible(true);
    floor_.setIntersectable(true);
  }

  void takeUpFloor() {
    floorGroup_.setParent(J::Group());
    floor_.destroy();
    floorGroup_.destroy();
    slab_.destroy();
  }

  J::Group floorGroup_;
  J::Instance floor_;
  J::Mesh slab_;
};

TEST_F(MeshRoad, MeshesReadMeshACrateIsPlacedOnTheFloorAndADisabledCrateShowsItsCopy) {
  for (const char* mesh : {"J Data/Reusable assets/Meshes/CRATE", "J Data/Reusable assets/Meshes/LOD3sp"}) {
    QTreeWidgetItem* shown = row(mesh);
    ASSERT_NE(shown, nullptr) << mesh;
    EXPECT_EQ(shown->text(1), "Mesh") << mesh;
    ASSERT_GT(shown->childCount(), 0) << mesh;
    for (int index = 0; index < shown->childCount(); ++index) {
      EXPECT_EQ(shown->child(index)->text(1), "Shader") << mesh << " " << shown->child(index)->text(0);
    }
  }
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/Meshes/CRATE")), QStringList{"CRATE"});

  layFloor();
  const QImage bare = picture("floor.png");
  const QPoint onFloor = lowestInMiddle(bare, floorPixel);
  ASSERT_GE(onFloor.y(), 0) << "the floor in " << path("floor.png");
  prompter_->answerForm([](QDialog& form) {
    nameEdit(form, "groupName_").setText("stand");
    nameEdit(form, "instName_").setText("stand crate");
    choose(*form.findChild<QComboBox*>(QStringLiteral("comboGeomType_")), "Mesh");
    choose(*form.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(
               QStringLiteral("combo_")),
           "CRATE");
    auto* files = form.findChild<QComboBox*>(QStringLiteral("comboDB_"));
    choose(*files, files->itemText(files->findText(QStringLiteral("sample"), Qt::MatchContains)));
    form.accept();
    return int(QDialog::Accepted);
  });
  QTest::mouseMove(view_, onFloor);
  turn(3);
  QTest::mousePress(view_, Qt::RightButton, Qt::NoModifier, onFloor);
  turn(3);
  QTest::mouseRelease(view_, Qt::RightButton, Qt::NoModifier, onFloor);
  turn(3);
  auto* controller = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controller->openMenu(), nullptr);
  QAction* create = nullptr;
  for (QAction* action : controller->openMenu()->actions()) {
    if (action->text() == "Create Instance") create = action;
  }
  ASSERT_NE(create, nullptr);
  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  const int steps = history.undoCount();
  create->trigger();
  controller->openMenu()->hide();
  const J::Instance placed = instance("stand crate");
  ASSERT_TRUE(placed.valid());
  EXPECT_EQ(placed.geom(), J::Geom::cast(J::Mesh::find("CRATE")));
  EXPECT_EQ(placed.group(), group("stand"));
  EXPECT_EQ(group("stand").zone(), zone("hall"));
  const Maths::Vec3<float> at = group("stand").position(zone("hall").root());
  EXPECT_NEAR(at.y, -1.5f, 0.01f) << "on the floor's top";
  EXPECT_GT(at.z, 1.0f);
  ASSERT_EQ(history.undoCount(), steps + 1) << "one step";
  history.undo();
  EXPECT_FALSE(group("stand").valid());
  EXPECT_FALSE(instance("stand crate").valid());
  history.redo();
  ASSERT_TRUE(instance("stand crate").valid());
  EXPECT_EQ(instance("stand crate").group(), group("stand"));
  takeUpFloor();

  ASSERT_TRUE(files().saveAll());
  QStringList saved = savedElements();
  for (const char* made : {"  <Group name=\"stand\"", "  <Instance name=\"stand crate\""}) {
    const auto found = std::find_if(saved.begin(), saved.end(),
                                    [made](const QString& element) { return element.startsWith(made); });
    ASSERT_NE(found, saved.end()) << made;
    saved.erase(found);
  }
  EXPECT_EQ(saved, elementsBefore()) << "nothing else new";

  const int cyanBefore = pixelsWhere(picture(), cyanPixel);
  tool()->setDisabled(instance("crate"), true);
  trigger(itemOf(row("J Data/hall/plinth")), "Mark + instances");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(instance("crate").geom(), instance("crate")));
  const QImage marked = picture("copy.png");
  EXPECT_GT(pixelsWhere(marked, cyanPixel), cyanBefore + 200)
      << "the copy where the crate stood, in " << path("copy.png");

  auto* page = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Mesh");
  ASSERT_NE(page, nullptr);
  const Utils::Ref<JEditor::PropertyBag> magenta = JEditor::PropertyBag::create();
  magenta->setColour("MVCInactive", Maths::Color4b(0xFFFF00FFu));
  page->read(magenta);
  const QImage recoloured = picture("recoloured.png");
  EXPECT_GT(pixelsWhere(recoloured, magentaPixel), 200) << "in " << path("recoloured.png");
  EXPECT_LE(pixelsWhere(recoloured, cyanPixel), cyanBefore);

  tool()->markChanged(group("plinth"));
  ASSERT_TRUE(files().saveAll());
  const QStringList again = savedElements();
  const QString everything = again.join(QString());
  EXPECT_EQ(everything.count(QStringLiteral("<Group ")), bytesOf(path("before.jml")).count("<Group ") + 1)
      << "the stand and no group of the marker";
  EXPECT_EQ(everything.count(QStringLiteral("<Instance ")), bytesOf(path("before.jml")).count("<Instance ") + 1)
      << "the stand's crate and no copy";
  EXPECT_GT(pixelsWhere(picture(), magentaPixel), 200) << "the copy back after the save";
}

}  // namespace
}  // namespace JDataTest
