/*
 * Lets the tests set the region preferences and find a handle's pixel on the screen. The setters
 * call the preference page by method name, so SetUp() must have found that page first. A handle is
 * located by taking a point on its mesh from the world to the layer and on to a pixel; that guess
 * is then checked by going back through layerPoint() and a pick. The two mappings must therefore
 * stay exact inverses of each other.
 */
#include "region_support.h"
#include "prefs_pages.h"

#include <QtWidgets/QWidget>

#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/property_bag.h"
#include "jewidgets/maths_helpers.h"
#include "jserver/camera_layer.h"

namespace JDataTest {

void RegionScene::SetUp() {
  ASSERT_NO_FATAL_FAILURE(TripodScene::SetUp());
  // A skip in the base fixture is no fatal failure, so the macro above lets it through and it has
  // to be asked for separately.
  if (IsSkipped()) return;
  ASSERT_TRUE(region().valid());
  ASSERT_TRUE(regionBox().valid());
  prefs_ = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Region");
  ASSERT_NE(prefs_, nullptr);
  prefs_->read(Utils::Ref<JEditor::PropertyBag>());
}

JEditor::RegionVisualiser* RegionScene::visualiser() {
  JEditor::VisManager* marks = JEditor::getVisManager();
  return marks ? dynamic_cast<JEditor::RegionVisualiser*>(marks->findVisualiser(region(), regionBox()).get())
               : nullptr;
}

void RegionScene::setDhSize(int step) {
  // The method is looked up by name at run time, so a renamed method or a changed argument type
  // still compiles; only the false result reveals it.
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setDhSize", Q_ARG(int, step)));
}

void RegionScene::setColour(JEditor::RegionVisColor index, unsigned int colour) {
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setRvcColor", Q_ARG(JEditor::RegionVisColor, index),
                                        Q_ARG(Maths::Color4b, Maths::Color4b(colour))));
}

Vec3 RegionScene::onHandle(unsigned int handle) {
  JEditor::RegionVisualiser* shown = visualiser();
  // A missing visualiser or handle gives the origin, not a failure.
  if (!shown || handle >= shown->parts().handleGroups.size()) return Vec3(0, 0, 0);
  const J::Mesh arrow = shown->parts().unselHandleMesh;
  // The mesh's reach along x sets the scale: a reach of 2.75 gives s = 2, and the point then lies
  // at x = 2.4, still inside the mesh's extent.
  const float s = arrow.box().max.x / 1.375f;
  return JEditor::MathsHelpers::worldPos(Vec3(1.2f * s, 0.0f, 0.0f), shown->parts().handleGroups[handle]);
}

Vec2 RegionScene::layerPoint(const QPoint& pixel) {
  const J::CameraLayer engineLayer = J::CameraLayer::cast(*layer());
  const Vec2 extent = engineLayer.extent();
  const Vec2 corner = engineLayer.centre();
  // Pixel rows count downwards and layer y upwards, hence the flip in y. With a view 200 wide, an
  // extent of 2 and a corner of 1, pixel 50 gives 0.25 * 2 - 1 = -0.5.
  return Vec2(float(pixel.x()) / float(view_->width()) * extent.x - corner.x,
              float(view_->height() - pixel.y()) / float(view_->height()) * extent.y - corner.y);
}

QPoint RegionScene::handlePixel(unsigned int handle) {
  JEditor::RegionVisualiser* shown = visualiser();
  if (!shown || handle >= shown->parts().unselHandles.size()) {
    ADD_FAILURE() << "no handles";
    return {};
  }
  const J::CameraLayer engineLayer = J::CameraLayer::cast(*layer());
  const Vec2 extent = engineLayer.extent();
  const Vec2 corner = engineLayer.centre();
  const Vec2 aimed = aim(onHandle(handle));
  const QPoint centre(int((aimed.x + corner.x) / extent.x * float(view_->width())),
                      int(float(view_->height()) - (aimed.y + corner.y) / extent.y * float(view_->height())));
  // Rounding or an overlapping object can make the centre pixel miss, so growing squares are
  // tried, from the centre alone up to 7 by 7 pixels. Inner pixels are picked again in each larger
  // square, which costs time but changes no result.
  for (int ring = 0; ring <= 3; ++ring) {
    for (int dy = -ring; dy <= ring; ++dy) {
      for (int dx = -ring; dx <= ring; ++dx) {
        const QPoint pixel = centre + QPoint(dx, dy);
        const J::Instance met = pickAt(layerPoint(pixel)).instance;
        // Either instance of the handle counts, so the search works whether or not the handle is
        // selected.
        if (met == shown->parts().unselHandles[handle] || met == shown->parts().selHandles[handle]) return pixel;
      }
    }
  }
  ADD_FAILURE() << "handle " << handle << " is under no pixel";
  return centre;
}

}  // namespace JDataTest
