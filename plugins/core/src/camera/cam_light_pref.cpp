/*
 * Keeps the camera light's range and colour and announces changes on two signals. changedLight()
 * goes out on every change, also while a bag is being read, so a light in place follows a load;
 * changed() is held back by reading_ during that time.
 */
#include "camera/cam_light_pref.h"

#include "jejwidgets/vis_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/manager.h"

namespace JEditor {

CamLightPref::CamLightPref() {
  registerWithEditor(this);
}

QString CamLightPref::name() { return QStringLiteral("Core/User Interface/Camera_Light"); }

void CamLightPref::postStart() {
  // Without a visualiser nothing is connected, and scale changes go unannounced.
  if (const Utils::Ref<VisManager> visualiser = VisManager::find()) {
    connect(visualiser.get(), &VisManager::changedScale, this, &CamLightPref::onScaleChanged);
  }
}

void CamLightPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    setRange(0);
    setColor(Maths::Color4b(kDefaultColor));
    return;
  }
  reading_ = true;
  int range = 0;
  // A missing key leaves the current range as it is; the default is not restored. The same holds
  // for the colour.
  if (bag->getInt("Range", range)) setRange(range);
  Maths::Color4b color;
  if (bag->getColour("Color", color)) setColor(color);
  reading_ = false;
}

Utils::Ref<PropertyBag> CamLightPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("Range", range_);
  bag->setColour("Color", color_);
  return bag;
}

void CamLightPref::setRange(int range) {
  if (range == range_ || range < kLeastRange || range > kMostRange) return;
  range_ = range;
  markChanged();
}

void CamLightPref::setColor(Maths::Color4b color) {
  if (color.value() == color_.value()) return;
  color_ = color;
  markChanged();
}

// The scale is not kept here; listeners are only told to set up the light anew.
void CamLightPref::onScaleChanged(float) { emit changedLight(); }

void CamLightPref::markChanged() {
  emit changedLight();
  if (!reading_) emit changed();
}

}  // namespace JEditor
