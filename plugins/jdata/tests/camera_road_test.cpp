// The cameras' road through the editor, offscreen with the engine screen headless, over a project of two
// files: the package's duck as the 3ds Max exporter's host exports it and the demo's sample database. The
// sample's "camera" and the duck's "camera1" read "Camera"; "View through this Camera" on "camera1" shows the
// yellow duck about the middle of the view; "Mark + instances" on "viewpoint" shows the camera's model in its
// blue to a view a little behind it; after Save All the data shell's export of the sample is as before, with no
// marker in it, and the duck's file has not changed a byte.
#include <QtWidgets/QTreeWidgetItem>

#include <functional>

#include "duck_road.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/camera_select.h"
#include "jewidgets/maths_helpers.h"
#include "jserver/camera.h"

namespace JDataTest {
namespace {

// The duck's texture under the camera light: green nearly as strong as red, little blue; the hall's wooden
// crate is orange, its green well below its red.
bool yellow(QRgb pixel) {
  return qRed(pixel) > 120 && qGreen(pixel) > 0.8 * qRed(pixel) && qBlue(pixel) < 0.5 * qGreen(pixel);
}
// The camera model's translucent blue over what lies behind it.
bool blue(QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 60 && qBlue(pixel) > qGreen(pixel) + 60; }

struct Found {
  int count = 0;
  double x = 0.0;
  double y = 0.0;
};

// How many pixels pass, and their mean place as a fraction of the picture's width and height.
Found find(const QImage& picture, const std::function<bool(QRgb)>& test) {
  Found found;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (!test(picture.pixel(x, y))) continue;
      ++found.count;
      found.x += x;
      found.y += y;
    }
  }
  if (found.count == 0) return found;
  found.x /= found.count * double(picture.width());
  found.y /= found.count * double(picture.height());
  return found;
}

// The view locked to the sample's camera, with the camera light.
class CameraRoad : public DuckRoad {
 protected:
  QSize screenSize() const override { return QSize(320, 240); }
  DuckProjectView projectView() const override { return {"camera", true, true}; }

  // The view a copy of the camera, stepped back along its line of sight.
  void lookAtFromBehind(const J::Camera& camera, float distance) {
    cameras_->setCamera(camera, false, false);
    J::Group place = cameras_->activeCamera().group();
    place.setPosition(JEditor::MathsHelpers::worldPos(Maths::Vec3<float>(0.0f, 0.0f, -distance), place));
  }
};

TEST_F(CameraRoad, ViewsThroughTheDucksCameraMarksTheViewpointAndSavesNoMarker) {
  QTreeWidgetItem* sampleCamera = row("J Data/hall/viewpoint/camera");
  QTreeWidgetItem* duckCamera = row("J Data/ZONE_Duck/camera1/camera1");
  ASSERT_TRUE(sampleCamera && duckCamera);
  EXPECT_EQ(sampleCamera->text(1), "Camera");
  EXPECT_EQ(duckCamera->text(1), "Camera");
  ASSERT_EQ(nameOf(cameras_->referenceCamera()), "camera");
  ASSERT_TRUE(cameras_->locked());
  EXPECT_EQ(find(picture("hall.png"), yellow).count, 0) << "no duck in the hall";

  trigger(itemOf(duckCamera), "View through this Camera");
  EXPECT_EQ(nameOf(cameras_->referenceCamera()), "camera1");
  EXPECT_TRUE(cameras_->locked()) << "the lock as it stood";
  const Found duck = find(picture("duck.png"), yellow);
  EXPECT_GT(duck.count, 1000) << "the duck, in " << path("duck.png");
  EXPECT_NEAR(duck.x, 0.5, 0.15) << "about the middle";
  EXPECT_NEAR(duck.y, 0.5, 0.15) << "about the middle";

  lookAtFromBehind(J::Camera::find("camera"), 0.6f);
  const int blueBefore = find(picture("behind.png"), blue).count;
  trigger(itemOf(row("J Data/hall/viewpoint")), "Mark + instances");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(J::Camera::find("camera")));
  const Found model = find(picture("marked.png"), blue);
  EXPECT_GT(model.count, blueBefore + 100) << "the camera's model, in " << path("marked.png");
  EXPECT_NEAR(model.x, 0.5, 0.15) << "straight ahead";

  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(find(picture("saved.png"), blue).count, blueBefore + 100) << "the model is back after the save";
  expectDuckUnchanged();
  EXPECT_EQ(savedElements(), elementsBefore()) << "no marker, nothing else new";
}

}  // namespace
}  // namespace JDataTest
