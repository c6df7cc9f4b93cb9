// The new-scene wizard over the three states of a project's databases: no zone at all (cameras and lights
// elsewhere do not count), zones without camera or light, and a zone with a camera but no light. Each shows
// the pages of what is missing, sums up what Finish creates and creates it: the camera's group stands back
// from its zone's centre by the distance, the far clip reaches across the zone, and the light rides on the
// camera. A name that its class has already is refused with nothing created.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <cmath>

#include "jdata_test_support.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jml_io_support.h"
#include "jscene_wizard_impl.h"
#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/light.h"
#include "jserver/zone.h"

namespace JDataTest {
namespace {

class SceneWizard : public Editor {
 protected:
  // A database of the sample's scene without the named elements, opened as the project's one file.
  J::Database openSampleWithout(const std::vector<std::pair<const char*, const char*>>& left) {
    QByteArray document = bytesOf(QString(SAMPLE_SCENE));
    for (const auto& [kind, name] : left) document.replace(elementOf(document, kind, name), "");
    writeBytes(path("scene.jml"), document);
    const JkitTesting::CommandOutcome made = runJds(folder_.path(), "newfile scene.j -c 'importXML scene.jml'");
    EXPECT_EQ(made.status, 0) << made.output;
    return openOnly(path("scene.j"));
  }
  J::Database openOnly(const QString& file) {
    openProject(writeProject("level.jep", {file}));
    if (handler().itemCount() != 1) return J::Database();
    return dynamic_cast<JEditor::JFileItem&>(*handler().item(0)).database();
  }

  template <class Widget>
  Widget* field(const char* name) {
    return wizard_->findChild<Widget*>(QString::fromUtf8(name));
  }
  void start() {
    wizard_ = std::make_unique<JEditor::JSceneWizardImpl>(nullptr, "JSceneWizard", true);
    wizard_->show();
    wizard_->restart();
  }
  // The titles of the pages from the current one to the last, going on with Next.
  QStringList pagesOnward() {
    QStringList titles = {wizard_->currentPage()->title()};
    while (wizard_->currentPage()->isComplete() && wizard_->nextId() != -1) {
      wizard_->next();
      titles.append(wizard_->currentPage()->title());
    }
    return titles;
  }
  QStringList summary() {
    return {field<QLabel>("lblObject1_")->text(), field<QLabel>("lblObject2_")->text(),
            field<QLabel>("lblObject3_")->text()};
  }
  bool finishEnabled() { return wizard_->button(QWizard::FinishButton)->isEnabled(); }
  void finish() { wizard_->button(QWizard::FinishButton)->click(); }

  std::unique_ptr<JEditor::JSceneWizardImpl> wizard_;
};

const QString kWelcome = "New J Scene Wizard";
const QString kZone = "Create a Zone";
const QString kCamera = "Create a Camera";
const QString kLight = "Create a Light";
const QString kFinished = "Finished";

float length(const Maths::Vec3<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// No zone: the camera and light pages are offered although a camera and a light exist outside any zone; a
// ticked box with an empty name holds Next; without a zone nothing follows its page; a distance of 0 keeps
// the camera's own far clip and gives the light the page's 10 metres.
TEST_F(SceneWizard, WithoutAZoneEveryPageIsOfferedAndDistanceZeroKeepsTheDefaults) {
  const J::Database database = openOnly(path("base.j"));
  ASSERT_TRUE(database.valid());
  const J::Group loose = J::Group::create("loose", database);
  ASSERT_TRUE(J::Camera::create("stray", loose, database).valid());
  ASSERT_TRUE(J::Light::create("bulb", database).valid());
  start();
  EXPECT_FALSE(field<QComboBox>("comboInZone_")->isEnabled());
  EXPECT_EQ(field<QComboBox>("comboInZone_")->count(), 0);
  EXPECT_FALSE(field<QComboBox>("comboOnCamera_")->isEnabled());
  EXPECT_EQ(pagesOnward(), QStringList({kWelcome, kZone})) << "the empty zone name holds Next";
  field<QLineEdit>("edtZone_")->setText("yard");
  field<QCheckBox>("chkCreateZone_")->setChecked(false);
  EXPECT_FALSE(field<QLineEdit>("edtZone_")->isEnabled());
  EXPECT_EQ(pagesOnward(), QStringList({kZone, kFinished}));
  EXPECT_EQ(summary(), QStringList({"", "", ""}));
  EXPECT_FALSE(finishEnabled()) << "nothing to create";

  wizard_->back();
  field<QCheckBox>("chkCreateZone_")->setChecked(true);
  EXPECT_EQ(pagesOnward(), QStringList({kZone, kCamera}));
  field<QLineEdit>("edtCamera_")->setText("eye");
  field<QLineEdit>("edtCamDistance_")->setText("0");
  EXPECT_EQ(pagesOnward(), QStringList({kCamera, kLight}));
  field<QLineEdit>("edtLight_")->setText("sun");
  EXPECT_EQ(pagesOnward(), QStringList({kLight, kFinished}));
  EXPECT_EQ(summary(), QStringList({"A Zone called <b>yard</b>.", "A Camera called <b>eye</b>.",
                                    "A Light called <b>sun</b>."}));
  EXPECT_TRUE(finishEnabled());
  finish();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);

  const J::Zone yard = J::Zone::find("yard");
  const J::Camera eye = J::Camera::find("eye");
  ASSERT_TRUE(yard.valid() && eye.valid());
  EXPECT_TRUE(eye.group().zone() == yard);
  EXPECT_TRUE(eye.group() == J::Group::find("eye"));
  EXPECT_FLOAT_EQ(length(eye.group().position()), 0.0f) << "at the empty zone's centre";
  EXPECT_FLOAT_EQ(eye.farClip(), J::Camera::find("stray").farClip()) << "a new camera's own far clip";
  EXPECT_FLOAT_EQ(J::Light::find("sun").radius(), 10.0f);
  EXPECT_TRUE(J::Instance::find("sun").group() == eye.group()) << "the light rides on the camera";
}

// Zones without a camera or a light: the zone page is skipped, the camera page lists every zone sorted, the
// light page's camera list is empty and off. A camera name that a group has is refused, nothing created; then
// the camera stands 3 back from the chosen zone's centre, its far clip twice the zone's depth or ten times
// the distance, and the light's radius is 1.5 times the camera's distance from the centre.
TEST_F(SceneWizard, WithZonesOnlyTheCameraGoesIntoTheChosenZone) {
  ASSERT_TRUE(openSampleWithout({{"Camera", "camera"}, {"Instance", "lamp"}, {"Light", "lamp"}}).valid());
  start();
  auto* zones = field<QComboBox>("comboInZone_");
  ASSERT_EQ(zones->count(), 2);
  EXPECT_EQ(zones->itemText(0), "garden");
  EXPECT_EQ(zones->itemText(1), "hall");
  EXPECT_EQ(zones->currentIndex(), 0);
  EXPECT_FALSE(field<QComboBox>("comboOnCamera_")->isEnabled());
  EXPECT_EQ(field<QComboBox>("comboOnCamera_")->count(), 0);
  EXPECT_EQ(field<QLineEdit>("edtCamDistance_")->text(), "3");
  EXPECT_EQ(pagesOnward(), QStringList({kWelcome, kCamera}));
  zones->setCurrentIndex(1);
  field<QLineEdit>("edtCamera_")->setText("plinth");
  field<QLineEdit>("edtLight_")->setText("sun");
  EXPECT_EQ(pagesOnward(), QStringList({kCamera, kLight, kFinished}));
  EXPECT_EQ(summary(), QStringList({"A Camera called <b>plinth</b>.", "A Light called <b>sun</b>.", ""}));
  const size_t asked = prompter_->questions().size();
  finish();
  ASSERT_EQ(prompter_->questions().size(), asked + 1);
  EXPECT_EQ(lastMessage(), "J Scene Wizard / The name plinth is taken by another Group: choose another name.");
  EXPECT_NE(wizard_->result(), QDialog::Accepted) << "the wizard stays";
  EXPECT_FALSE(J::Camera::find("plinth").valid());
  EXPECT_FALSE(J::Light::find("sun").valid());

  wizard_->back();
  wizard_->back();
  field<QLineEdit>("edtCamera_")->setText("eye");
  EXPECT_EQ(pagesOnward(), QStringList({kCamera, kLight, kFinished}));
  const J::Zone hall = J::Zone::find("hall");
  const Maths::Box3f box = hall.box();
  ASSERT_TRUE(box.valid());
  finish();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);
  const J::Camera eye = J::Camera::find("eye");
  ASSERT_TRUE(eye.valid());
  ASSERT_TRUE(eye.group().zone() == hall);
  const Maths::Vec3<float> back = eye.group().position(hall.root()) - box.centre();
  EXPECT_NEAR(back.x, 0.0f, 1e-5f);
  EXPECT_NEAR(back.y, 0.0f, 1e-5f);
  EXPECT_NEAR(back.z, -3.0f, 1e-5f) << "against the direction an unrotated group faces";
  EXPECT_FLOAT_EQ(eye.farClip(), std::max(2.0f * box.dimensions().z, 30.0f));
  const J::Light sun = J::Light::find("sun");
  EXPECT_FLOAT_EQ(sun.radius(), 4.5f);
  EXPECT_FLOAT_EQ(sun.intensityO(), 1.0f);
  EXPECT_FLOAT_EQ(sun.intensityR(), 0.5f);
  EXPECT_FLOAT_EQ(sun.color().x, 0.99609375f);
  EXPECT_TRUE(handler().item(0)->shouldSave()) << "the file is changed";
  EXPECT_EQ(JEditor::Manager::instance()->historyManager()->undoCount(), 0) << "no undo step";
}

// A zone and a camera but no light: only the light page is offered, its line takes the first label; a light
// name that an instance has is refused; the light goes on the first camera of the list.
TEST_F(SceneWizard, WithACameraOnlyTheLightIsOffered) {
  ASSERT_TRUE(openSampleWithout({{"Instance", "lamp"}, {"Light", "lamp"}}).valid());
  start();
  auto* cameras = field<QComboBox>("comboOnCamera_");
  ASSERT_TRUE(cameras->isEnabled());
  EXPECT_EQ(cameras->count(), 1);
  EXPECT_EQ(cameras->currentText(), "camera");
  EXPECT_EQ(pagesOnward(), QStringList({kWelcome, kLight}));
  field<QLineEdit>("edtLight_")->setText("crate");
  EXPECT_EQ(pagesOnward(), QStringList({kLight, kFinished}));
  EXPECT_EQ(summary(), QStringList({"A Light called <b>crate</b>.", "", ""}));
  finish();
  EXPECT_EQ(lastMessage(), "J Scene Wizard / The name crate is taken by another Instance: choose another name.");
  EXPECT_FALSE(J::Light::find("crate").valid());
  wizard_->back();
  field<QLineEdit>("edtLight_")->setText("sun");
  wizard_->next();
  finish();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);
  const J::Instance sun = J::Instance::find("sun");
  ASSERT_TRUE(sun.valid());
  EXPECT_TRUE(sun.group() == J::Camera::find("camera").group());
  EXPECT_TRUE(sun.geom() == J::Light::find("sun"));
}

}  // namespace
}  // namespace JDataTest
