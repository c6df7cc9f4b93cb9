/*
 * Brings the sample scene up in the editor for the road tests and gives them the means to compare
 * exports and pictures. SetUp() starts the run time, opens and exports the sample, sizes the
 * screen, chooses the camera and lets events run before it looks for the view widget. Pictures are
 * grabbed from that widget, so they need a completed SetUp(). The free functions keep no state and
 * work only on what they are handed.
 */
#include "road_scene.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "jejwidgets/lookups.h"
#include "jserver/camera.h"
#include "menu_entries.h"

namespace JDataTest {

// Relies on the export's indentation: a line with exactly two spaces before an opening tag starts
// an element, deeper lines and its closing tag are appended to it, and unindented lines such as
// the root's are dropped. Sorting makes two exports comparable whatever order their objects were
// written in.
QStringList elementsOf(const QByteArray& document) {
  QStringList elements;
  QString current;
  for (const QString& line : QString::fromUtf8(document).split(QLatin1Char('\n'))) {
    const bool opens = line.startsWith(QLatin1String("  <")) && !line.startsWith(QLatin1String("  </"));
    if (opens && !current.isEmpty()) {
      elements.append(current);
      current.clear();
    }
    if (line.startsWith(QLatin1String("  "))) current += line + QLatin1Char('\n');
  }
  if (!current.isEmpty()) elements.append(current);
  for (QString& element : elements) element.remove(QRegularExpression(QStringLiteral(" creatorPackage=\"[^\"]*\"")));
  std::sort(elements.begin(), elements.end());
  return elements;
}

// The loops run over the first picture's size, so both pictures must have the same dimensions.
int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

int pixelsWhere(const QImage& picture, const std::function<bool(QRgb)>& test) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

void RoadScene::SetUp() {
  ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
  if (IsSkipped()) return;
  ASSERT_TRUE(startFixedStepRunTime());
  ASSERT_TRUE(openRoadSample().valid());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  screen_ = JEditor::getScreen();
  cameras_ = JEditor::getCameraSelect();
  ASSERT_TRUE(screen_ && cameras_);
  screen_->setSize(screenSize().width(), screenSize().height());
  chooseRoadCamera();
  turn(12);
  for (QWidget* widget : QApplication::allWidgets()) {
    // Matching by class name needs no declaration of the view's class here. If several widgets
    // match, the last one is kept.
    if (widget->inherits("JEditor::ScreenView")) view_ = widget;
  }
  ASSERT_NE(view_, nullptr);
}

void RoadScene::TearDown() {
  // The reference is dropped before the base class tears down, so the fixture does not hold the
  // camera selector while that runs.
  cameras_ = Utils::Ref<JEditor::CameraSelect>();
  SceneTree::TearDown();
}

void RoadScene::chooseRoadCamera() { cameras_->setCamera(J::Camera::find("camera"), false, false); }

void RoadScene::turn(int count) {
  for (int i = 0; i < count; ++i) QApplication::processEvents();
}

QImage RoadScene::picture() {
  turn(6);
  // One fixed format without alpha lets pixels from different grabs be compared by value.
  return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage RoadScene::picture(const char* savedAs) {
  const QImage taken = picture();
  taken.save(path(savedAs));
  return taken;
}

void RoadScene::trigger(JEditor::TreeItem& item, const char* text) {
  // The member hides the free function of the same name, so the call has to be qualified.
  JDataTest::trigger(item, QString::fromUtf8(text));
}

}  // namespace JDataTest
