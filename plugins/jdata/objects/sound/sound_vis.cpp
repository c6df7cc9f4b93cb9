/*
 * Keeps the marker's size step and two colours, and saves and loads them under fixed keys.
 * Defaults and loaded entries pass through the same setters as user edits, so each real change
 * emits its signal and then calls settled, while an equal value does neither.
 */
#include "sound/sound_vis.h"

#include "jemanager/plugin_tool.h"
#include "sound/sound_vis_prefs_page.h"

namespace JEditor {

namespace {

// Indexed by SoundVisColor. Both write and readEntry use these keys, so their order must match the
// enum.
const char* const kColourKeys[SoundVis::kColourCount] = {"SVCInactive", "SVCActive"};

bool knownColour(int index) { return index >= 0 && index < SoundVis::kColourCount; }

}  // namespace

SoundVis::SoundVis() {
  setDefaults();
  registerWithEditor(this);
}

QString SoundVis::name() { return QStringLiteral("Core/Visualisation/Sound"); }

Utils::Ref<PrefsPage> SoundVis::createPage() { return Utils::Ref<PrefsPage>(new SoundVisPrefsPage); }

Utils::Ref<PropertyBag> SoundVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("CageSize", cageSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

Maths::Color4b SoundVis::colour(int index) const {
  return knownColour(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

void SoundVis::applyDefaults() {
  setCageSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setSvcColor(static_cast<SoundVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void SoundVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  // A text that does not parse leaves the current step in place.
  if (key == "CageSize" && stepOf(text, step)) setCageSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    Maths::Color4b colour;
    if (key == kColourKeys[index] && colourOf(text, colour)) setSvcColor(static_cast<SoundVisColor>(index), colour);
  }
}

void SoundVis::setCageSize(int step) {
  if (step == cageSize_) return;
  cageSize_ = step;
  emit cageSizeChanged();
  settled();
}

void SoundVis::setSvcColor(SoundVisColor index, Maths::Color4b colour) {
  // The index is checked first, since the comparison after it reads the array.
  if (!knownColour(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  emit svcColorChanged(index);
  settled();
}

// The stored step stays the same, but markerSize depends on the scene scale, so the markers must
// be rebuilt.
void SoundVis::onScaleChanged(float /*scale*/) { emit cageSizeChanged(); }

}  // namespace JEditor
