/*
 * Holds the thickness step and the colour of the zone cages, reads and writes them as preference
 * entries, and signals when the cages need rebuilding. Defaults and stored entries go through the
 * same setters as the preferences page; these ignore an equal value and otherwise store it, emit
 * cageChanged and call settled.
 */
#include "zone/zone_vis.h"

#include "jemanager/plugin_tool.h"
#include "zone/zone_vis_prefs_page.h"

namespace JEditor {

ZoneVis::ZoneVis() {
  setDefaults();
  registerWithEditor(this);
}

QString ZoneVis::name() { return QStringLiteral("Core/Visualisation/Zone"); }

Utils::Ref<PrefsPage> ZoneVis::createPage() { return Utils::Ref<PrefsPage>(new ZoneVisPrefsPage); }

Utils::Ref<PropertyBag> ZoneVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("CageThickness", cageThickness_);
  bag->setColour("CageColor", cageColor_);
  return bag;
}

void ZoneVis::applyDefaults() {
  setCageThickness(0);
  setCageColor(Maths::Color4b(kDefaultCageColor));
}

void ZoneVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  // Text that stepOf or colourOf turns down leaves the present value alone.
  if (key == "CageThickness" && stepOf(text, step)) setCageThickness(step);
  if (key == "CageColor" && colourOf(text, colour)) setCageColor(colour);
}

void ZoneVis::setCageThickness(int step) {
  if (step == cageThickness_) return;
  cageThickness_ = step;
  emit cageChanged();
  settled();
}

void ZoneVis::setCageColor(Maths::Color4b colour) {
  if (colour.value() == cageColor_.value()) return;
  cageColor_ = colour;
  emit cageChanged();
  settled();
}

// cageRadius works the scale in on demand, so the signal is enough.
void ZoneVis::onScaleChanged(float /*scale*/) { emit cageChanged(); }

}  // namespace JEditor
