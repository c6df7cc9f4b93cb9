// The zones' road through the editor, offscreen with the engine screen headless, over a project of two files:
// the package's duck as the 3ds Max exporter's host exports it and the demo's sample database. The duck's zone
// reads "Zone"; its "Mark" draws the magenta cage round the duck seen through the duck's camera; "Duplicate" of
// the hall named "hall2" makes a zone with the hall's environment; after Save All the data shell's export of
// the sample holds hall2 with "hall air" and nothing else new, and the duck's file has not changed a byte.
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "duck_road.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/camera_select.h"

namespace JDataTest {
namespace {

// The cage's colour, opaque magenta, as the screen shows it: much red and blue, little green.
bool magenta(QRgb pixel) { return qRed(pixel) > 180 && qBlue(pixel) > 180 && qGreen(pixel) < 90; }
int magentaPixels(const QImage& picture) { return pixelsWhere(picture, magenta); }

// The duck's camera with its light, as the demo's project of the duck has them.
class ZoneRoad : public DuckRoad {
 protected:
  QSize screenSize() const override { return QSize(320, 240); }
  DuckProjectView projectView() const override { return {"camera1", true, true}; }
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
  const QImage marked = picture("marked.png");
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
  expectDuckUnchanged();
  QStringList saved = savedElements();
  const auto made = std::find_if(saved.begin(), saved.end(),
                                 [](const QString& element) { return element.startsWith("  <Zone name=\"hall2\""); });
  ASSERT_NE(made, saved.end());
  EXPECT_TRUE(made->contains("<environmentRef>\n      <name>hall air</name>")) << made->toStdString();
  saved.erase(made);
  EXPECT_EQ(saved, elementsBefore()) << "no cage, nothing else new";
  const JkitTesting::CommandOutcome zones = runJds(folder_.path(), "r sample.j -c 'list zone'");
  EXPECT_NE(zones.output.find("hall2"), std::string::npos) << zones.output;
}

}  // namespace
}  // namespace JDataTest
