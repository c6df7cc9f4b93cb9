/*
 * Keeps the steps and colours of the portal markers and moves them to and from the stored
 * preferences. Defaults, stored entries and the page's edits all go through the same three
 * setters, which ignore an equal value, store a new one, emit its signal and then call settled.
 * Sizes are held as steps and turned into lengths only when asked for.
 */
#include "portal/portal_vis.h"

#include "jemanager/plugin_tool.h"
#include "portal/portal_vis_prefs_page.h"

namespace JEditor {

namespace {

// Both tables are indexed by PortalVisColor and must keep its order. The keys are also the stored
// names, so renaming one would leave values saved under the old name unread.
const char* const kColourKeys[PortalVis::kColourCount] = {"PVCNormalPanel", "PVCActivePanel", "PVCNormalNorm",
                                                          "PVCActiveNorm"};
const char* const kColourTexts[PortalVis::kColourCount] = {"Inactive Polygon", "Active Polygon", "Inactive Normal",
                                                           "Active Normal"};

bool validIndex(int index) { return index >= 0 && index < PortalVis::kColourCount; }

}  // namespace

PortalVis::PortalVis() {
  setDefaults();
  registerWithEditor(this);
}

QString PortalVis::name() { return QStringLiteral("Core/Visualisation/Portal"); }

Utils::Ref<PrefsPage> PortalVis::createPage() { return Utils::Ref<PrefsPage>(new PortalVisPrefsPage); }

// An index out of range gives an empty text, never null, so the result can go straight into a
// string.
const char* PortalVis::colourKey(int index) { return validIndex(index) ? kColourKeys[index] : ""; }
const char* PortalVis::colourText(int index) { return validIndex(index) ? kColourTexts[index] : ""; }

Maths::Color4b PortalVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> PortalVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("NormThickness", normThickness_);
  bag->setInt("NormSize", normSize_);
  // Written under the same keys that readEntry compares, so the two methods must change together.
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

void PortalVis::applyDefaults() {
  // Going through the setters tells the markers about a reset, and a value already at its default
  // sends no signal.
  setNormThickness(0);
  setNormSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setPvcColor(static_cast<PortalVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void PortalVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  // The setter runs only if the text parses, so a bad entry leaves the present value alone. A key
  // that matches nothing is passed over.
  if (key == "NormThickness" && stepOf(text, step)) setNormThickness(step);
  if (key == "NormSize" && stepOf(text, step)) setNormSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setPvcColor(static_cast<PortalVisColor>(index), colour);
  }
}

void PortalVis::setNormThickness(int step) {
  if (step == normThickness_) return;
  // The new step is stored before the signal, because listeners ask rodThickness for the result
  // while they handle it.
  normThickness_ = step;
  emit normThicknessChanged();
  settled();
}

void PortalVis::setNormSize(int step) {
  if (step == normSize_) return;
  normSize_ = step;
  emit normSizeChanged();
  settled();
}

void PortalVis::setPvcColor(PortalVisColor index, Maths::Color4b colour) {
  // The range test comes first, since it guards the array read beside it. Setting index 1 to the
  // colour it already has returns here without a rebuild.
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  emit pvcColorChanged(index);
  settled();
}

// The steps stay as they are: rodThickness and normalLength work from the current scale on each
// call, so a notice is enough.
void PortalVis::onScaleChanged(float /*scale*/) { emit scaleChanged(); }

}  // namespace JEditor
