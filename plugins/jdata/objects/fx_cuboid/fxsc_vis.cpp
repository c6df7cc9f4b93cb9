/*
 * Holds the size step and the two colours that cuboid markers are drawn with. Defaults and stored
 * entries go through the same setters as the preferences page, so a real change from whichever
 * source is stored, signalled and settled in that order. The keys written to the bag are those
 * that reading matches.
 */
#include "fx_cuboid/fxsc_vis.h"

#include "fx_cuboid/fxsc_vis_prefs_page.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

const char* const kColourKeys[FXSCVis::kColourCount] = {"FXSCVCNormalCage", "FXSCVCActiveCage"};

bool validIndex(int index) { return index >= 0 && index < FXSCVis::kColourCount; }

}  // namespace

FXSCVis::FXSCVis() {
  setDefaults();
  registerWithEditor(this);
}

QString FXSCVis::name() { return QStringLiteral("Core/Visualisation/FxSourceCuboid"); }

Utils::Ref<PrefsPage> FXSCVis::createPage() { return Utils::Ref<PrefsPage>(new FXSCVisPrefsPage); }

const char* FXSCVis::colourKey(int index) { return validIndex(index) ? kColourKeys[index] : ""; }

Maths::Color4b FXSCVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> FXSCVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("CageSize", cageSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

void FXSCVis::applyDefaults() {
  setCageSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setFxscvcColor(static_cast<FXSCVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void FXSCVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  // The text is parsed only once the key matches, and a text that does not parse leaves the
  // current step.
  if (key == "CageSize" && stepOf(text, step)) setCageSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setFxscvcColor(static_cast<FXSCVisColor>(index), colour);
  }
}

void FXSCVis::setCageSize(int step) {
  // An equal step stops here, so markers are not rebuilt for nothing.
  if (step == cageSize_) return;
  cageSize_ = step;
  emit cageSizeChanged();
  settled();
}

void FXSCVis::setFxscvcColor(FXSCVisColor index, Maths::Color4b colour) {
  // The index is checked before it reaches the array; colours are compared by their packed value.
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  emit fxscvcColorChanged(index);
  settled();
}

// The step stays the same, but boxHalfSize() depends on the scene scale, so the size signal makes
// the markers rebuild.
void FXSCVis::onScaleChanged(float /*scale*/) { emit cageSizeChanged(); }

}  // namespace JEditor
