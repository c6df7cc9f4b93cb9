/*
 * Holds the user's grid and snap settings and moves them to and from a property bag. read() and
 * write() must use the same keys, or a saved setting comes back as its default. Both read() and
 * the page's apply() go through the setters, which ignore a bad value and keep the old one. A real
 * change ends in markChanged(), which emits changed() unless read() is running.
 */
#include "gridsnap/grid_snap_app_pref.h"

#include <cmath>

#include "jemanager/plugin_tool.h"
#include "prefs/pref_values.h"

namespace JEditor {

namespace {

// The upper bound is included: with a most of 360, 360 passes while 0, -15, 360.5 and NaN fail.
bool inRange(float value, float most) { return std::isfinite(value) && value > 0.0f && value <= most; }

}  // namespace

GridSnapAppPref::GridSnapAppPref() {
  registerWithEditor(this);
}

// The page uses the combo box index as the GridStyle value, so "Lines" must stay at index 1, the
// value of kGridLines.
QStringList GridSnapAppPref::gridStyleTexts() {
  return {QStringLiteral("None"), QStringLiteral("Lines"), QStringLiteral("Dots")};
}

QStringList GridSnapAppPref::moveSnapTexts() { return {QStringLiteral("Off"), QStringLiteral("Grid")}; }

QString GridSnapAppPref::name() { return QStringLiteral("Core/Grid and Snap"); }

// loading_ must be cleared at the end, or later edits would never emit changed().
void GridSnapAppPref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  setGridStyle(static_cast<int>(storedUInt(bag, "GridStyle", kGridLines, kGridNone, kGridDots)));
  setGridColour(Maths::Color4b(storedUInt(bag, "GridColor", kDefaultGridColour, 0, 0xFFFFFFFFu)));
  setSmartGrid(storedBool(bag, "SmartGrid", true));
  setMoveSnap(static_cast<int>(storedUInt(bag, "MoveSnap", kMoveSnapOff, kMoveSnapOff, kMoveSnapGrid)));
  setSurfSnapDist(storedPositiveFloat(bag, "SurfSnapDist", kDefaultSurfSnapDist, kMostLength));
  setSurfSnapSpacing(storedPositiveFloat(bag, "SurfSnapSpacing", kDefaultSurfSnapSpacing, kMostLength));
  setRotateSnap(storedBool(bag, "RotateSnap", false));
  setSnapAngle(storedPositiveFloat(bag, "SnapAngle", kDefaultSnapAngle, kMostAngle));
  loading_ = false;
}

Utils::Ref<PropertyBag> GridSnapAppPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt("GridStyle", gridStyle_);
  bag->setColour("GridColor", gridColour_);
  bag->setBool("SmartGrid", smartGrid_);
  bag->setUInt("MoveSnap", moveSnap_);
  bag->setFloat("SurfSnapDist", surfSnapDist_);
  bag->setFloat("SurfSnapSpacing", surfSnapSpacing_);
  bag->setBool("RotateSnap", rotateSnap_);
  bag->setFloat("SnapAngle", snapAngle_);
  return bag;
}

// The check comes before the cast, so the -1 of a combo box without a selection never becomes a
// GridStyle.
void GridSnapAppPref::setGridStyle(int style) {
  if (style >= kGridNone && style <= kGridDots) update(gridStyle_, static_cast<GridStyle>(style));
}

void GridSnapAppPref::setGridColour(Maths::Color4b colour) {
  if (colour.value() == gridColour_.value()) return;
  gridColour_ = colour;
  markChanged();
}

void GridSnapAppPref::setSmartGrid(bool on) { update(smartGrid_, on); }

void GridSnapAppPref::setMoveSnap(int mode) {
  if (mode >= kMoveSnapOff && mode <= kMoveSnapGrid) update(moveSnap_, static_cast<MoveSnap>(mode));
}

void GridSnapAppPref::setSurfSnapDist(float length) {
  if (inRange(length, kMostLength)) update(surfSnapDist_, length);
}

void GridSnapAppPref::setSurfSnapSpacing(float length) {
  if (inRange(length, kMostLength)) update(surfSnapSpacing_, length);
}

void GridSnapAppPref::setRotateSnap(bool on) { update(rotateSnap_, on); }

void GridSnapAppPref::setSnapAngle(float degrees) {
  if (inRange(degrees, kMostAngle)) update(snapAngle_, degrees);
}

// Value is deduced from both arguments, so they need the same type; this is why the int setters
// cast to the enumeration first.
template <class Value>
void GridSnapAppPref::update(Value& field, Value value) {
  if (field == value) return;
  field = value;
  markChanged();
}

void GridSnapAppPref::markChanged() {
  if (!loading_) emit changed();
}

}  // namespace JEditor
