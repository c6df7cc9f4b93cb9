// What the regions' tests share: the sample scene with the region fixture imported into it by the data shell
// (region "R1" of the unit box round the origin, shown by the instance "R1 box" of the group "R1 place" in
// the hall), open in the editor with its 3-D screen drawn headless; the plug-in's region preferences; the
// region's visualiser of the instance, and the view's pixel whose pick meets one of its handles.
#pragma once

#include <QtCore/QPoint>

#include "jemanager/prefs_page.h"
#include "jserver/region.h"
#include "region/region_visualiser.h"
#include "tripod_support.h"

namespace JDataTest {

class RegionScene : public TripodScene {
 protected:
  void SetUp() override;
  std::vector<std::string> addedScenes() const override { return {REGION_SCENE}; }

  static J::Region region() { return J::Region::find("R1"); }
  static J::Instance regionBox() { return J::Instance::find("R1 box"); }
  // The region's visualiser of its instance, or null.
  JEditor::RegionVisualiser* visualiser();
  // Through the plug-in's own preferences (not the copy linked into the tests).
  void setDhSize(int step);
  void setColour(JEditor::RegionVisColor index, unsigned int colour);
  // A point on the handle's head, in the world.
  Vec3 onHandle(unsigned int handle);
  // The view's pixel nearest the point whose pick meets the handle's instance; a failure when none near.
  QPoint handlePixel(unsigned int handle);
  // The layer point of a pixel of the view.
  Vec2 layerPoint(const QPoint& pixel);

  JEditor::PrefsPageBuilder* prefs_ = nullptr;
};

}  // namespace JDataTest
