/*
 * Keeps the handle size step and marker colours, and tells the region visualisers when one
 * changes. Defaults, stored entries and the preferences page all go through the same two setters,
 * which drop a value equal to the current one. Otherwise a setter stores first and signals
 * afterwards, so that a slot reading the preferences sees the new value.
 */
#include "region/region_vis.h"

#include "jemanager/plugin_tool.h"
#include "region/region_vis_prefs_page.h"

namespace JEditor {

namespace {

// Indexed by RegionVisColor, as are the texts below, so the order must match the enum. The keys
// are also the names under which write() stores the colours; a renamed key no longer matches
// entries stored before.
const char* const kColourKeys[RegionVis::kColourCount] = {"RVCInactiveBox", "RVCActiveBox", "RVCUnselHandle",
                                                           "RVCSelHandle"};
const char* const kColourTexts[RegionVis::kColourCount] = {"Inactive Box", "Active Box", "Unselected Handle",
                                                            "Selected Handle"};

bool validIndex(int index) { return index >= 0 && index < RegionVis::kColourCount; }

}  // namespace

RegionVis::RegionVis() {
  // The values are set before registering, so the editor does not meet preferences that have none.
  setDefaults();
  registerWithEditor(this);
}

QString RegionVis::name() { return QStringLiteral("Core/Visualisation/Region"); }

Utils::Ref<PrefsPage> RegionVis::createPage() { return Utils::Ref<PrefsPage>(new RegionVisPrefsPage); }

const char* RegionVis::colourKey(int index) { return validIndex(index) ? kColourKeys[index] : ""; }
const char* RegionVis::colourText(int index) { return validIndex(index) ? kColourTexts[index] : ""; }

Maths::Color4b RegionVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> RegionVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("DragHandleSize", dhSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

void RegionVis::applyDefaults() {
  setDhSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setRvcColor(static_cast<RegionVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void RegionVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  // Text that cannot be read as a step or a colour leaves the current value alone, and an unknown
  // key matches nothing.
  if (key == "DragHandleSize" && stepOf(text, step)) setDhSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setRvcColor(static_cast<RegionVisColor>(index), colour);
  }
}

void RegionVis::setDhSize(int step) {
  if (step == dhSize_) return;
  dhSize_ = step;
  emit dhSizeChanged();
  settled();
}

void RegionVis::setRvcColor(RegionVisColor index, Maths::Color4b colour) {
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  emit rvcColorChanged(index);
  settled();
}

// The step is unchanged, but handleSize() depends on the scene scale, so the handles have to be
// rebuilt. No preference changed, hence no settled().
void RegionVis::onScaleChanged(float /*scale*/) { emit dhSizeChanged(); }

}  // namespace JEditor
