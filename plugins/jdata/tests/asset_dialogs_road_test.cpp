// The road of the camera, shader, light and portal-instance dialogs through the editor, offscreen, over the
// demo's sample: each dialog opened from its tree row and activated as the user does; the camera's far clip
// typed as 500, "Additive Blend" ticked on "CRATE" and its diffuse colour picked, the lamp's radius typed,
// "Load Through" unticked on "hall door"; Save All, and the data shell's export showing exactly those four
// objects changed, each as edited, the portal stored without loading through while its live flag stays on;
// then one undo per dialog activation, newest first.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "asset_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgba_picker.h"
#include "jserver/camera.h"
#include "jserver/light.h"
#include "jserver/portal.h"
#include "jserver/shader.h"

namespace JDataTest {
namespace {

class AssetDialogsRoad : public AssetDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    if (IsSkipped()) return;
    before_ = exported("before.jml");
    ASSERT_FALSE(before_.isEmpty());
  }

  // The page of the row's dialog, the dialog made the active window.
  QWidget* openPage(const char* row, const char* pageName) {
    JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(row));
    EXPECT_NE(dialog, nullptr) << row;
    if (!dialog) return nullptr;
    QWidget* found = page<QWidget>(*dialog, pageName);
    EXPECT_NE(found, nullptr) << pageName;
    activate(*dialog);
    return found;
  }

  QStringList before_;
};

TEST_F(AssetDialogsRoad, EditsInFourDialogsAreSavedExactlyAndUndoneOneActivationAtATime) {
  J::Camera camera = J::Camera::find("camera");
  J::Shader crate = J::Shader::find("CRATE");
  J::Light lamp = J::Light::find("lamp");
  J::PortalInstance hallDoor = J::PortalInstance::find("hall door");
  ASSERT_TRUE(camera.valid() && crate.valid() && lamp.valid() && hallDoor.valid());
  const int steps = history().undoCount();

  QWidget* frustum = openPage("J Data/hall/viewpoint/camera", "CameraFrustumPPImpl");
  ASSERT_NE(frustum, nullptr);
  type(*widget<FloatScaledSlider>(*frustum, "fssFarClip_"), "500");
  deactivate();
  ASSERT_EQ(camera.farClip(), 500.0f);

  QWidget* effects = openPage("J Data/Reusable assets/Shaders/CRATE", "EffectsPPImpl");
  ASSERT_NE(effects, nullptr);
  widget<QCheckBox>(*effects, "chkAdditiveBlend_")->click();
  QWidget* diffuse = page<QWidget>(*qobject_cast<JEditor::JPropsDlg*>(effects->window()), "DiffusePPImpl");
  prompter_->answerColour(QColor(200, 100, 50));
  click(*widget<RGBAPicker>(*diffuse, "rgbaDiffuse_")->findChild<QPushButton*>(QStringLiteral("btnSwatch_")));
  deactivate();
  ASSERT_TRUE(crate.additiveBlend());
  ASSERT_EQ(Maths::Color4b(crate.diffuseColor()).value(), 0xffc86432u);

  QWidget* light = openPage("J Data/Reusable assets/Lights/lamp", "LightCIPPImpl");
  ASSERT_NE(light, nullptr);
  type(*widget<FloatScaledSlider>(*light, "fssRadius_"), "75");
  deactivate();
  ASSERT_EQ(lamp.radius(), 75.0f);

  QWidget* portal = openPage("J Data/hall/doorway/hall door", "PortalInstPPImpl");
  ASSERT_NE(portal, nullptr);
  click(*widget<QCheckBox>(*portal, "chkLoadThrough_"));
  deactivate();
  ASSERT_FALSE(tool()->loadThrough(hallDoor));
  EXPECT_EQ(history().undoCount(), steps + 4) << "one step per activation";

  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(hallDoor.loadThrough()) << "the live flag stays on";
  const QStringList after = exported("after.jml");
  QStringList changed;
  for (const QString& element : after) {
    if (!before_.contains(element)) changed.append(element);
  }
  const QString all = changed.join(QString());
  ASSERT_EQ(changed.size(), 4) << all;
  const QString savedCamera = elementWith(changed, "<Camera name=\"camera\"");
  EXPECT_TRUE(savedCamera.contains("<farClip>500.000000</farClip>")) << savedCamera;
  EXPECT_TRUE(savedCamera.contains("<frontClip>0.300000</frontClip>")) << savedCamera;
  const QString savedShader = elementWith(changed, "<Shader name=\"CRATE\"");
  EXPECT_TRUE(savedShader.contains("<additiveBlend>true</additiveBlend>")) << savedShader;
  EXPECT_TRUE(savedShader.contains("<x>0.781250</x>") && savedShader.contains("<y>0.390625</y>")) << savedShader;
  const QString savedLight = elementWith(changed, "<Light name=\"lamp\"");
  EXPECT_TRUE(savedLight.contains("<radius>75.000000</radius>")) << savedLight;
  const QString savedPortal = elementWith(changed, "<PortalInstance name=\"hall door\"");
  EXPECT_TRUE(savedPortal.contains("<loadThrough>false</loadThrough>")) << savedPortal;
  for (const QString& element : before_) {
    const bool edited = element.contains("<Camera name=\"camera\"") || element.contains("<Shader name=\"CRATE\"") ||
                        element.contains("<Light name=\"lamp\"") ||
                        element.contains("<PortalInstance name=\"hall door\"");
    if (!edited) {
      EXPECT_TRUE(after.contains(element)) << "kept:\n" << element;
    }
  }

  history().undo();
  EXPECT_TRUE(tool()->loadThrough(hallDoor));
  EXPECT_EQ(lamp.radius(), 75.0f) << "the radius is the next step";
  history().undo();
  EXPECT_EQ(lamp.radius(), 50.0f);
  EXPECT_TRUE(crate.additiveBlend());
  history().undo();
  EXPECT_FALSE(crate.additiveBlend());
  EXPECT_EQ(Maths::Color4b(crate.diffuseColor()).value(), 0xffffffffu);
  EXPECT_EQ(camera.farClip(), 500.0f);
  history().undo();
  EXPECT_EQ(camera.farClip(), 100.0f);
}

}  // namespace
}  // namespace JDataTest
