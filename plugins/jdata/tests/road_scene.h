// The editor's roads over the demo's sample scene, offscreen with the engine screen headless: the sample
// opened with the run time stepping fixed ticks, its export by the data shell kept as "before.jml", the screen
// at 200x150 through the sample's camera, its pictures and the entries of the tree rows' menus.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>

#include "jemanager/tree_item.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "scene_tree_support.h"

class QWidget;

namespace JDataTest {

// The objects of an exported document, each the text of one element below the root, without the package
// that made it, in order.
QStringList elementsOf(const QByteArray& document);
int differingPixels(const QImage& a, const QImage& b);
// How many of the picture's pixels pass the test.
int pixelsWhere(const QImage& picture, const std::function<bool(QRgb)>& test);

class RoadScene : public SceneTree {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The sample as the road opens it; a road that needs more in the file opens it so here.
  virtual J::Database openRoadSample() { return openSample(); }
  // The screen's size, and the camera it shows once the sample is open: the sample's "camera" unless a road
  // says otherwise.
  virtual QSize screenSize() const { return QSize(200, 150); }
  virtual void chooseRoadCamera();

  static void turn(int count);
  QImage picture();
  // The picture, also saved under that name in the test's folder.
  QImage picture(const char* savedAs);
  // Triggers the entry of the item's context menu.
  static void trigger(JEditor::TreeItem& item, const char* text);

  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

}  // namespace JDataTest
