/*
 * Keeps the settings by which group markers and tripods are drawn and tells the views when one
 * changes. Each setter ignores an equal value, stores a new one and ends in tripodChanged() or
 * markerChanged(), which signal the mesh concerned and then call settled(). Loading and defaults
 * go through the same setters, so they signal too.
 */
#include "group/group_vis.h"

#include "group/group_vis_prefs_page.h"
#include "group/group_visualiser.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

GroupVis::GroupVis() {
  setDefaults();
  registerWithEditor(this);
}

QString GroupVis::name() { return QStringLiteral("Core/Visualisation/Group"); }

Utils::Ref<PrefsPage> GroupVis::createPage() { return Utils::Ref<PrefsPage>(new GroupVisPrefsPage); }

// The keys must match those in readEntry, or a saved setting is not read back.
Utils::Ref<PropertyBag> GroupVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setBool("SizeToBox", sizeToBox_);
  bag->setInt("TripodThickness", tripodThickness_);
  bag->setInt("TripodLength", tripodLength_);
  bag->setInt("MarkerSize", markerSize_);
  bag->setColour("MarkerColor", markerColor_);
  return bag;
}

void GroupVis::applyDefaults() {
  setSizeToBox(true);
  setTripodThickness(0);
  setTripodLength(0);
  setMarkerSize(0);
  setMarkerColor(Maths::Color4b(kDefaultMarkerColor));
}

// A setter runs only if its text could be parsed; otherwise the setting keeps its value. Unknown
// keys are ignored.
void GroupVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  bool on = false;
  if (key == "TripodThickness" && stepOf(text, step)) setTripodThickness(step);
  if (key == "TripodLength" && stepOf(text, step)) setTripodLength(step);
  if (key == "MarkerSize" && stepOf(text, step)) setMarkerSize(step);
  if (key == "MarkerColor" && colourOf(text, colour)) setMarkerColor(colour);
  if (key == "SizeToBox" && switchOf(text, on)) setSizeToBox(on);
}

void GroupVis::setSizeToBox(bool on) {
  if (on == sizeToBox_) return;
  sizeToBox_ = on;
  tripodChanged();
}

void GroupVis::setTripodThickness(int step) {
  if (step == tripodThickness_) return;
  tripodThickness_ = step;
  tripodChanged();
}

void GroupVis::setTripodLength(int step) {
  if (step == tripodLength_) return;
  tripodLength_ = step;
  tripodChanged();
}

void GroupVis::setMarkerSize(int step) {
  if (step == markerSize_) return;
  markerSize_ = step;
  markerChanged();
}

void GroupVis::setMarkerColor(Maths::Color4b colour) {
  if (colour.value() == markerColor_.value()) return;
  markerColor_ = colour;
  markerChanged();
}

// The settings stay as they are, but both kinds of mesh have to be renewed for the new scale.
void GroupVis::onScaleChanged(float /*scale*/) {
  GroupVisualiser::dropMarkerMesh();
  emit changedNormalMesh();
  emit changedActiveMesh();
}

void GroupVis::tripodChanged() {
  emit changedActiveMesh();
  settled();
}

void GroupVis::markerChanged() {
  // Dropped before the signal, so that a view answering it does not pick up the old mesh.
  GroupVisualiser::dropMarkerMesh();
  emit changedNormalMesh();
  settled();
}

}  // namespace JEditor
