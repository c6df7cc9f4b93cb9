/*
 * Sets up the sample scene on a fixed-step run time and converts between world points, layer
 * points and pixels for the tripod's tests. SetUp has to succeed first, because aiming, picking
 * and picture taking go through the screen, layer and view it fills in. Picks and pictures process
 * events beforehand, so that they see the scene after its latest changes.
 */
#include "tripod_support.h"

#include <QtWidgets/QApplication>

#include <cstdlib>

#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jewidgets/maths_helpers.h"
#include "jserver/camera.h"
#include "jserver/list.h"

namespace JDataTest {

void TripodScene::SetUp() {
  ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
  if (IsSkipped()) return;
  ASSERT_TRUE(startFixedStepRunTime());
  ASSERT_TRUE(openSample(access()).valid());
  screen_ = JEditor::getScreen();
  cameras_ = JEditor::getCameraSelect();
  controller_ = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
  ASSERT_TRUE(screen_ && cameras_ && controller_);
  screen_->setSize(200, 150);
  cameras_->setCamera(J::Camera::find("camera"), true, false);
  turn(12);
  // The last matching widget is kept. With no match view_ stays null, which the assertion after
  // the loop catches.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->inherits("JEditor::ScreenView")) view_ = widget;
  }
  ASSERT_NE(view_, nullptr);
  ASSERT_TRUE(layer());
}

void TripodScene::TearDown() {
  // The camera reference is given up before the base class takes the scene down.
  cameras_ = Utils::Ref<JEditor::CameraSelect>();
  SceneTree::TearDown();
}

// The inner group is recognised by holding exactly seven instances. The search looks two levels
// down, through non-persistent children, and returns the first match or an empty Parts.
TripodScene::Parts TripodScene::partsOf(const J::Group& group) {
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) {
    const J::Group marker = J::Group::cast(children.at(i));
    if (marker.isPersistent()) continue;
    const J::List inner = marker.children(0);
    for (unsigned int j = 0; j < inner.size(); ++j) {
      Parts parts{J::Group::cast(inner.at(j)), {}};
      const J::List instances = parts.inner.instances();
      for (unsigned int k = 0; k < instances.size(); ++k) parts.instances.push_back(J::Instance::cast(instances.at(k)));
      if (parts.instances.size() == 7) return parts;
    }
  }
  return {};
}

Vec3 TripodScene::onTripod(const Parts& parts, const Vec3& unit) {
  return JEditor::MathsHelpers::worldPos(unit, parts.inner);
}

// The layer's points lie on the view window as an affine map of the layer's coordinates.
Vec2 TripodScene::aim(const Vec3& world) {
  const float step = 100.0f;
  Vec3 eye, origin, across, up;
  layer()->getPointerRay(Vec2(0, 0), eye, origin);
  layer()->getPointerRay(Vec2(step, 0), eye, across);
  layer()->getPointerRay(Vec2(0, step), eye, up);
  const Vec3 u = across - origin;
  const Vec3 v = up - origin;
  const Vec3 normal = Maths::cross(u, v);
  // t scales the line from eye to world so that it ends on the window's plane: window 2 ahead,
  // point 10 ahead, t is 0.2. A point level with the eye, parallel to the window, would make the
  // divisor 0.
  const float t = dot(origin - eye, normal) / dot(world - eye, normal);
  const Vec3 onWindow = eye + (world - eye) * t - origin;
  const double uu = dot(u, u), uv = dot(u, v), vv = dot(v, v), wu = dot(onWindow, u), wv = dot(onWindow, v);
  // u and v need not be perpendicular, so their weights come from a 2x2 system. With uv 0 and
  // onWindow half of u, wu / uu is 0.5 and x is 50.
  const double determinant = uu * vv - uv * uv;
  return Vec2(float((wu * vv - wv * uv) / determinant * step), float((wv * uu - wu * uv) / determinant * step));
}

// The run time files what moved or was made with the zone's cells as it ticks.
J::RayInfo TripodScene::pickAt(const Vec2& at) {
  turn(2);
  J::RayInfo hit;
  layer()->pick(at, &hit);
  return hit;
}

JEditor::PointerEvent TripodScene::pointerAt(const Vec2& at) {
  JEditor::PointerEvent event;
  event.setLayer(layer().get());
  event.setLayerPos(at);
  event.setChanges(JEditor::kPositionedChange);
  return event;
}

void TripodScene::turn(int count) {
  for (int i = 0; i < count; ++i) QApplication::processEvents();
}

QImage TripodScene::picture() {
  turn(6);
  return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int TripodScene::count(const QImage& picture, const std::function<bool(QRgb)>& passes) {
  int found = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) found += passes(picture.pixel(x, y)) ? 1 : 0;
  }
  return found;
}

std::function<bool(QRgb)> TripodScene::near(int red, int green, int blue) {
  // The colour is captured by value because the returned test outlives this call. near(200, 0, 0)
  // accepts red from 176 to 224, with green and blue up to 24.
  return [red, green, blue](QRgb pixel) {
    return std::abs(qRed(pixel) - red) <= 24 && std::abs(qGreen(pixel) - green) <= 24 &&
           std::abs(qBlue(pixel) - blue) <= 24;
  };
}

int TripodScene::undoCount() { return JEditor::Manager::instance()->historyManager()->undoCount(); }

}  // namespace JDataTest
