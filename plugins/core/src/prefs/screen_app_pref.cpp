/*
 * Holds the screen's preferences and moves them to and from a property bag. read fills every field
 * through the same setters the page uses, with defaults for what is missing or out of range, and
 * write stores them under the same keys. A setter that really changes a value emits that value's
 * own signal and then, unless read is running, the general changed().
 */
#include "prefs/screen_app_pref.h"

#include "jemanager/plugin_tool.h"
#include "prefs/pref_values.h"

namespace JEditor {

namespace {

// The ranges of the page's fields.
constexpr unsigned int kMostExtent = 2400;
constexpr unsigned int kMostBorderWidth = 30;
// Any 32-bit value is a colour, so only text that is no such number falls back to the default.
constexpr unsigned int kMostColour = 0xFFFFFFFFu;

bool depthAllowed(unsigned int depth) { return depth == 16 || depth == 32; }

}  // namespace

ScreenAppPref::ScreenAppPref() {
  registerWithEditor(this);
}

QString ScreenAppPref::name() { return QStringLiteral("Core/User Interface/Screen"); }

void ScreenAppPref::read(const Utils::Ref<PropertyBag>& bag) {
  // Holds back changed() while stored values come in; the signals of the single values still go
  // out, so listeners follow a load.
  loading_ = true;
  QString driver;
  setDisplayDriver(bag && bag->getString("DisplayDriver", driver) && !driver.trimmed().isEmpty()
                       ? driver.trimmed()
                       : QStringLiteral("DX8"));
  // The lower bound of 1 matters: setVirtualWidth ignores 0 and would leave the previous width in
  // place of the default.
  setVirtualWidth(storedUInt(bag, "VirtualWidth", kDefaultVirtualWidth, 1, kMostExtent));
  setVirtualHeight(storedUInt(bag, "VirtualHeight", kDefaultVirtualHeight, 1, kMostExtent));
  const unsigned int depth = storedUInt(bag, "Depth", kDefaultDepth, 16, 32);
  // The range check alone lets 24 through; depthAllowed then turns it into the default of 32.
  setDepth(depthAllowed(depth) ? depth : kDefaultDepth);
  setBorderWidth(storedUInt(bag, "BorderWidth", kDefaultBorderWidth, 0, kMostBorderWidth));
  setSfcColor(SFCInactive, Maths::Color4b(storedUInt(bag, "SFCInactive", kDefaultInactive, 0, kMostColour)));
  setSfcColor(SFCActive, Maths::Color4b(storedUInt(bag, "SFCActive", kDefaultActive, 0, kMostColour)));
  loading_ = false;
}

Utils::Ref<PropertyBag> ScreenAppPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("DisplayDriver", displayDriver_.toUtf8().constData());
  bag->setUInt("VirtualWidth", virtualWidth_);
  bag->setUInt("VirtualHeight", virtualHeight_);
  bag->setUInt("Depth", depth_);
  bag->setUInt("BorderWidth", borderWidth_);
  bag->setColour("SFCInactive", colours_[SFCInactive]);
  bag->setColour("SFCActive", colours_[SFCActive]);
  return bag;
}

void ScreenAppPref::setDisplayDriver(const QString& driver) {
  if (driver == displayDriver_) return;
  displayDriver_ = driver;
  emit changedDisplayDriver(driver);
  markChanged();
}

void ScreenAppPref::setVirtualWidth(unsigned int width) {
  if (width == virtualWidth_ || width == 0) return;
  virtualWidth_ = width;
  emit changedVirtualWidth(width);
  markChanged();
}

void ScreenAppPref::setVirtualHeight(unsigned int height) {
  if (height == virtualHeight_ || height == 0) return;
  virtualHeight_ = height;
  emit changedVirtualHeight(height);
  markChanged();
}

void ScreenAppPref::setDepth(unsigned int depth) {
  if (depth == depth_ || !depthAllowed(depth)) return;
  depth_ = depth;
  emit changedDepth(depth);
  markChanged();
}

void ScreenAppPref::setBorderWidth(unsigned int width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  emit changedBorderWidth(width);
  markChanged();
}

void ScreenAppPref::setSfcColor(ScreenFocusColor which, Maths::Color4b colour) {
  Maths::Color4b& kept = colours_[which == SFCActive ? 1 : 0];
  if (kept.value() == colour.value()) return;
  // Stored before the signal, which carries only which colour changed; listeners have to read the
  // new one with sfcColor.
  kept = colour;
  emit sfcColorChanged(which);
  markChanged();
}

void ScreenAppPref::markChanged() {
  if (!loading_) emit changed();
}

}  // namespace JEditor
