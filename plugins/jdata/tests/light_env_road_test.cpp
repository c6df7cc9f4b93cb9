// The lights' and environments' road through the editor, offscreen with the engine screen headless, over a
// project of two files: the package's duck as the 3ds Max exporter's host exports it and the demo's sample
// database. The lamp reads "Light" and the hall's air "Environment"; "Mark + instances" on the viewpoint draws
// the lamp's box in the lamp's colour, which follows the colour as it changes, inside its lilac cage;
// "Create Environment" on the garden makes the garden's environment, and after Save All the data shell's
// export of the sample holds it as the garden's, no marker, and everything else as it was.
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>

#include "duck_road.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/camera_select.h"
#include "jserver/camera.h"
#include "jserver/environment.h"
#include "jserver/light.h"
#include "jmaths/quat4f.h"

namespace JDataTest {
namespace {

// The lamp's box in pure red, half covering what lies behind it: the dark, or the blue model of the viewpoint's
// camera, which the same mark shows. Red about 127, no green; blue only from behind.
bool reddish(QRgb pixel) { return qRed(pixel) > 100 && qGreen(pixel) < 40; }
// The box in pure green.
bool greenish(QRgb pixel) { return qGreen(pixel) > 100 && qRed(pixel) < 40; }
// The camera model in its colour of a user's mark, where no box covers it.
bool cameraBlue(QRgb pixel) { return qBlue(pixel) > 100 && qRed(pixel) < 40 && qGreen(pixel) < 40; }
// The cage's lilac, (204, 102, 255).
bool lilac(QRgb pixel) {
  return qRed(pixel) > 170 && qRed(pixel) < 235 && qGreen(pixel) > 70 && qGreen(pixel) < 135 && qBlue(pixel) > 220;
}

// The duck's camera as the demo's project of the duck has it.
class LightEnvRoad : public DuckRoad {
 protected:
  DuckProjectView projectView() const override { return {"camera1"}; }

  // A temporary copy of the sample's camera, turned round and moved from the viewpoint so that the lamp is before
  // it, against the empty dark behind the viewpoint.
  void lookAtTheLamp() {
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    J::Group place = cameras_->activeCamera().group();
    ASSERT_TRUE(place.valid() && !place.isPersistent());
    const J::Group root = place.zone().root();
    place.setPosition(Maths::Vec3<float>(0.0f, 0.0f, 0.4f), root);
    place.setOrientation(Maths::Quat4f(0.0f, 1.0f, 0.0f, 0.0f), root);
  }

  void setLampColour(const Maths::Vec3<float>& colour) {
    J::Light lamp = J::Light::find("lamp");
    lamp.setColor(colour);
    tool()->onObjectChanged(lamp);
  }
};

TEST_F(LightEnvRoad, MarksTheLampInItsColourMakesTheGardensEnvironmentAndSavesOnlyThat) {
  QTreeWidgetItem* lampRow = row("J Data/Reusable assets/Lights/lamp");
  ASSERT_NE(lampRow, nullptr);
  EXPECT_EQ(lampRow->text(1), "Light");
  QTreeWidgetItem* airRow = row("J Data/hall/hall air");
  ASSERT_NE(airRow, nullptr);
  EXPECT_EQ(airRow->text(1), "Environment");

  ASSERT_NO_FATAL_FAILURE(lookAtTheLamp());
  setLampColour(Maths::Vec3<float>(1.0f, 0.0f, 0.0f));
  const QImage plain = picture("plain.png");
  EXPECT_EQ(pixelsWhere(plain, reddish), 0) << "no box yet, in " << path("plain.png");
  EXPECT_EQ(pixelsWhere(plain, lilac), 0);

  trigger(itemOf(row("J Data/hall/viewpoint")), "Mark + instances");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(J::Light::find("lamp"), instance("lamp")));
  const QImage red = picture("red.png");
  EXPECT_GT(pixelsWhere(red, reddish), 200) << "the lamp's box in red, in " << path("red.png");
  EXPECT_GT(pixelsWhere(red, lilac), 20) << "its cage";
  EXPECT_GT(pixelsWhere(red, cameraBlue), 200) << "the camera's model behind it";
  setLampColour(Maths::Vec3<float>(0.0f, 1.0f, 0.0f));
  const QImage green = picture("green.png");
  EXPECT_GT(pixelsWhere(green, greenish), 200) << "the box follows the lamp's colour, in " << path("green.png");
  EXPECT_EQ(pixelsWhere(green, reddish), 0);
  setLampColour(Maths::Vec3<float>(1.0f, 1.0f, 1.0f));

  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("garden air"));
    form.accept();
    return form.result();
  });
  trigger(itemOf(row("J Data/garden")), "Create Environment");
  const J::Environment made = J::Environment::find("garden air");
  ASSERT_TRUE(made.valid());
  EXPECT_TRUE(tool()->environment(zone("garden")) == made);
  EXPECT_TRUE(childTexts(row("J Data/garden")).contains("garden air"));

  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(pixelsWhere(picture(), lilac), 20) << "the mark is back after the save";
  QStringList saved = savedElements();
  QStringList before = elementsBefore();
  const auto startsWith = [](const char* start) {
    return [start](const QString& element) { return element.startsWith(QString::fromUtf8(start)); };
  };
  const auto environment = std::find_if(saved.begin(), saved.end(), startsWith("  <Environment name=\"garden air\""));
  ASSERT_NE(environment, saved.end());
  saved.erase(environment);
  const auto garden = std::find_if(saved.begin(), saved.end(), startsWith("  <Zone name=\"garden\""));
  ASSERT_NE(garden, saved.end());
  EXPECT_TRUE(garden->contains("<environmentRef>\n      <name>garden air</name>")) << garden->toStdString();
  saved.erase(garden);
  before.erase(std::find_if(before.begin(), before.end(), startsWith("  <Zone name=\"garden\"")));
  EXPECT_EQ(saved, before) << "no marker, nothing else new";
}

}  // namespace
}  // namespace JDataTest
