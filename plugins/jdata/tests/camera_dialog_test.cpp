// The camera dialog over the sample's "camera": the instance tabs and "Frustum"; a front clip moved at 90
// degrees rebuilding the square window so that the angle stays; the angle already shown writing nothing; a
// window that is not square shown by its width's angle and replaced by a square one; a front clip of 0
// refused and a far clip of 0 taken; only a change of the camera itself re-reading it; and a read-only
// dialog's sliders disabled.
#include "asset_dialog_support.h"
#include "environment_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jserver/camera.h"

namespace JDataTest {
namespace {

// Types values into the three sliders of the camera's "Frustum" page and checks them against the
// camera itself, the announcements heard, the undo count and the file's changed state. SetUp()
// finds the camera and open() builds the dialog and fills the slider pointers, so a test opens
// before it touches a slider. Values a test needs at the start are written to the camera before
// open(). Edits are typed between activate() and deactivate(), and the undo count and the changed
// state are read after deactivate().
class CameraDialog : public AssetDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    // A skip in the base's SetUp() is no fatal failure, so the macro above lets it through and it
    // has to be asked for here.
    if (IsSkipped()) return;
    camera_ = J::Camera::find("camera");
    ASSERT_TRUE(camera_.valid());
  }

  // False when the page or one of its sliders is missing, so asserting the result also guards the
  // pointers.
  bool open(bool readOnly = false) {
    QWidget* found = AssetDialogTest::open(camera_, J::Camera::classType(), "CameraFrustumPPImpl", readOnly);
    if (!found) return false;
    front_ = widget<FloatScaledSlider>(*found, "fssFrontClip_");
    far_ = widget<FloatScaledSlider>(*found, "fssFarClip_");
    fov_ = widget<FloatScaledSlider>(*found, "fssFOV_");
    return front_ && far_ && fov_;
  }
  void expectScreen(float x0, float y0, float x1, float y1) {
    const Maths::Box2<float> screen = camera_.frustumScreen();
    EXPECT_NEAR(screen.x0, x0, 1e-5f);
    EXPECT_NEAR(screen.y0, y0, 1e-5f);
    EXPECT_NEAR(screen.x1, x1, 1e-5f);
    EXPECT_NEAR(screen.y1, y1, 1e-5f);
  }

  J::Camera camera_;
  FloatScaledSlider* front_ = nullptr;
  FloatScaledSlider* far_ = nullptr;
  FloatScaledSlider* fov_ = nullptr;
};

TEST_F(CameraDialog, ShowsTheClipsAndTheFieldOfViewUnderTheInstanceTabs) {
  ASSERT_TRUE(open());
  EXPECT_EQ(dialog_->objectName(), "CameraPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "Camera camera - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Scene Graph", "Capabilities", "Box", "Frustum"}));
  EXPECT_EQ(shownValue(*front_), "0.3");
  EXPECT_EQ(shownValue(*far_), "100");
  // 2 * atan(0.2 / 0.3) = 2 * 33.69 = 67.38 degrees: half the window's width over the front clip.
  EXPECT_EQ(shownValue(*fov_), "67.3801") << "twice the angle of 0.2 over 0.3";
}

TEST_F(CameraDialog, TheFrontClipMovedAtNinetyDegreesRebuildsTheSquareWindowAndTheAngleStays) {
  ASSERT_EQ(camera_.setFrontClip(1.0f), 0u);
  ASSERT_EQ(camera_.setFrustumScreen(Maths::Box2<float>(-1, -1, 1, 1)), 0u);
  ASSERT_TRUE(open());
  activate(*dialog_);
  EXPECT_EQ(shownValue(*fov_), "90");
  // The window's half width is front clip * tan(angle / 2): 2 * tan(45) = 2, hence -2 to 2.
  type(*front_, "2");
  EXPECT_FLOAT_EQ(camera_.frontClip(), 2.0f);
  expectScreen(-2, -2, 2, 2);
  EXPECT_EQ(heard(), QStringList{"object"});
  dialog_->onObjectChanged(camera_);
  EXPECT_EQ(shownValue(*fov_), "90");
  forget();
  // 2 * tan(45.00005 degrees) is about 2.0000035, far inside the tolerance of 0.001.
  type(*fov_, "90.0001");
  EXPECT_EQ(heard(), QStringList()) << "the window it makes is the stored one within 0.001";
  expectScreen(-2, -2, 2, 2);
  deactivate();
  EXPECT_TRUE(fileChanged());
}

TEST_F(CameraDialog, AWindowThatIsNotSquareShowsItsWidthsAngleAndAnEditMakesItSquare) {
  ASSERT_EQ(camera_.setFrontClip(1.0f), 0u);
  // The width gives 2 * atan(1 / 1) = 90 degrees; the height would give about 53.
  ASSERT_EQ(camera_.setFrustumScreen(Maths::Box2<float>(-1, -0.5f, 1, 0.5f)), 0u);
  ASSERT_TRUE(open());
  activate(*dialog_);
  EXPECT_EQ(shownValue(*fov_), "90");
  type(*fov_, "60");
  // Half of 60 degrees in radians; with the front clip at 1 the tangent, about 0.577, is the half
  // width itself.
  const float half = std::tan(30.0f * 0.017453292f);
  expectScreen(-half, -half, half, half);
  EXPECT_EQ(heard(), QStringList{"object"});
}

TEST_F(CameraDialog, AFrontClipOfZeroIsRefusedAndAFarClipOfZeroTaken) {
  ASSERT_TRUE(open());
  const int steps = history().undoCount();
  activate(*dialog_);
  type(*front_, "0");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 0 is smaller than min value 0.01");
  deactivate();
  EXPECT_FLOAT_EQ(camera_.frontClip(), 0.3f);
  EXPECT_EQ(history().undoCount(), steps);
  EXPECT_FALSE(fileChanged());
  EXPECT_EQ(heard(), QStringList());
  activate(*dialog_);
  type(*far_, "0");
  deactivate();
  EXPECT_EQ(camera_.farClip(), 0.0f);
  EXPECT_EQ(history().undoCount(), steps + 1);
}

TEST_F(CameraDialog, OnlyAChangeOfTheCameraItselfReReadsIt) {
  ASSERT_TRUE(open());
  // Written past the dialog, which keeps showing 100 until it is told of this camera; news of the
  // camera's own group is not enough.
  ASSERT_EQ(camera_.setFarClip(250.0f), 0u);
  tool()->onObjectChanged(group("viewpoint"));
  EXPECT_EQ(shownValue(*far_), "100");
  tool()->onObjectChanged(camera_);
  EXPECT_EQ(shownValue(*far_), "250");
}

TEST_F(CameraDialog, AReadOnlyDialogDisablesAllThree) {
  ASSERT_TRUE(open(true));
  for (FloatScaledSlider* slider : {front_, far_, fov_}) EXPECT_FALSE(slider->isEnabled()) << slider->objectName();
}

}  // namespace
}  // namespace JDataTest
