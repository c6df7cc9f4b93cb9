/*
 * Keeps the two copy colours and moves them to and from a property bag. Read entries and defaults
 * both go through storeColour, so the family hears of a change whichever way it came.
 */
#include "mesh/copy_colour_vis.h"

#include "jemanager/property_bag.h"

namespace JEditor {

namespace {

bool validIndex(int index) { return index >= 0 && index < CopyColourVis::kColourCount; }

}  // namespace

// Only a reference to the key array is kept, so the array has to outlive this object.
CopyColourVis::CopyColourVis(const char* const (&keys)[kColourCount]) : keys_(keys) {}

void CopyColourVis::postStart() {}

Utils::Ref<PropertyBag> CopyColourVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  for (int index = 0; index < kColourCount; ++index) bag->setColour(keys_[index], colours_[index]);
  return bag;
}

Maths::Color4b CopyColourVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

// Any type other than 1 falls back to index 0, so no range check is needed.
Maths::Color4b CopyColourVis::colourOfType(int type) const { return colours_[type == 1 ? 1 : 0]; }

void CopyColourVis::storeColour(int index, Maths::Color4b colour) {
  // An equal colour ends here, so applying the defaults twice announces nothing the second time.
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  colourChanged(index);
  settled();
}

void CopyColourVis::applyDefaults() {
  for (int index = 0; index < kColourCount; ++index) storeColour(index, Maths::Color4b(kDefaultColours[index]));
}

void CopyColourVis::readEntry(const QString& key, const QString& text) {
  Maths::Color4b colour;
  for (int index = 0; index < kColourCount; ++index) {
    if (key == keys_[index] && colourOf(text, colour)) storeColour(index, colour);
  }
}

void CopyColourVis::onScaleChanged(float) {}

}  // namespace JEditor
