// What the tripod's tests share: the sample scene open in the editor, its 3-D screen drawn headless through
// the stored camera; the tripod's parts found below a group, world points aimed at in the camera layer and
// the pixels of a colour counted in the screen's picture.
#pragma once

#include <QtGui/QImage>

#include <functional>
#include <vector>

#include "control/controller_impl.h"
#include "jemanager/je_event.h"
#include "jemanager/je_screen.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "scene_tree_support.h"

namespace JDataTest {

using Vec3 = Maths::Vec3<float>;
using Vec2 = Maths::Vec2<float>;

class TripodScene : public SceneTree {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The access the sample database is opened with.
  virtual const char* access() const { return "read-modify-create"; }

  // The tripod's seven part instances below the group, by part, and the group that scales them.
  struct Parts {
    J::Group inner;
    std::vector<J::Instance> instances;
  };
  static Parts partsOf(const J::Group& group);
  // A point of the tripod's unit space, in the zone's coordinates.
  static Vec3 onTripod(const Parts& parts, const Vec3& unit);
  // The layer point whose ray goes through the world point.
  Vec2 aim(const Vec3& world);
  // What a pick meets there once the run time has ticked.
  J::RayInfo pickAt(const Vec2& at);
  JEditor::PointerEvent pointerAt(const Vec2& at);
  JEditor::HJeCameraLayer layer() { return screen_->cameraLayer(); }

  static void turn(int count);
  QImage picture();
  // The pixels that pass the test.
  static int count(const QImage& picture, const std::function<bool(QRgb)>& passes);
  // Near the colour, each channel within 24.
  static std::function<bool(QRgb)> near(int red, int green, int blue);

  int undoCount();

  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  JEditor::ControllerImpl* controller_ = nullptr;
  QWidget* view_ = nullptr;
};

}  // namespace JDataTest
