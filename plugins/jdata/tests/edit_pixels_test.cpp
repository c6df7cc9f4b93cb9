// What the edits show in the engine's own picture: the sample scene drawn offscreen through the camera
// selection and the screen, the crate hidden with its group and the background override's colour.
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include "jejwidgets/lookups.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/camera_select.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

class EditPixels : public SceneTree {
 protected:
  void SetUp() override {
    // A fatal failure in the base's SetUp() returns from the base alone; the macro stops this one
    // too.
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    ASSERT_TRUE(openSample().valid());
    ASSERT_TRUE(startFixedStepRunTime());
    QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
    window->resize(640, 480);
    window->show();
    view_ = window->findChild<QWidget*>(QStringLiteral("ScreenView"));
    ASSERT_NE(view_, nullptr);
    view_->window()->show();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(cameras_);
    cameras_->setCamera(J::Camera::find("camera"), true, false);
  }
  // Also runs after a SetUp() that stopped early, when cameras_ may still be null. The selection
  // is cleared and released before the base takes down the rest.
  void TearDown() override {
    if (cameras_) cameras_->clear();
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }
  QImage painted() {
    // Lets queued events, and those they post in turn, be handled before the widget is grabbed.
    for (int i = 0; i < 12; ++i) QApplication::processEvents();
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRgb middle() {
    const QImage picture = painted();
    // An empty picture gives 0, whose red is not above 24, so it counts as not wooden.
    return picture.isNull() ? QRgb(0) : picture.pixel(picture.width() / 2, picture.height() / 2);
  }
  // A brown such as 0x805020 passes, as 128 > 80 > 32; a grey fails because its channels are
  // equal, and a near black fails the limit of 24.
  static bool wooden(QRgb pixel) {
    return qRed(pixel) > 24 && qRed(pixel) > qGreen(pixel) && qGreen(pixel) > qBlue(pixel);
  }

  QWidget* view_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
};

TEST_F(EditPixels, HidingThePlinthTakesTheCrateOutOfThePictureAndShowingBringsItBack) {
  ASSERT_TRUE(wooden(middle())) << std::hex << middle();
  tool()->setVisibility(group("plinth"), false, 1);
  EXPECT_FALSE(wooden(middle())) << std::hex << middle();
  tool()->setVisibility(group("plinth"), true, 1);
  EXPECT_TRUE(wooden(middle())) << std::hex << middle();
}

TEST_F(EditPixels, TheBackgroundOverrideFillsTheBackgroundWithItsColour) {
  const QImage before = painted();
  ASSERT_FALSE(before.isNull());
  const QRgb corner = before.pixel(2, 2);
  tool()->setBackgroundColour(0xff2040c0u);
  tool()->setBackgroundOverride(true);
  const QImage fogged = painted();
  // The mask drops alpha, leaving 0x2040c0 of 0xff2040c0.
  EXPECT_EQ(fogged.pixel(2, 2) & 0xffffffu, 0x2040c0u) << std::hex << fogged.pixel(2, 2);
  tool()->setBackgroundOverride(false);
  // Switching the override off must give back the very colour sampled before it.
  EXPECT_EQ(painted().pixel(2, 2), corner);
}

}  // namespace
}  // namespace JDataTest
