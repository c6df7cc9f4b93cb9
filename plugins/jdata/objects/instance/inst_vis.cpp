/*
 * Holds the instance cage preferences and announces each change. Defaults, stored entries and the
 * preferences page all write through the same setters, which ignore an equal value, store a new
 * one, emit its signal and then call settled. Because the value is stored before the signal goes
 * out, a slot that reads the preferences sees the new state. The write method puts the values
 * under the same keys that readEntry recognises.
 */
#include "instance/inst_vis.h"

#include "instance/inst_vis_prefs_page.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// Indexed by InstVisColor; write and readEntry share these strings, so changing one here changes
// what is stored and what is recognised.
const char* const kColourKeys[InstVis::kColourCount] = {"IVCNormalLocal", "IVCActiveLocal", "IVCNormalWorld",
                                                         "IVCActiveWorld"};

bool validIndex(int index) { return index >= 0 && index < InstVis::kColourCount; }

}  // namespace

InstVis::InstVis() {
  setDefaults();
  registerWithEditor(this);
}

QString InstVis::name() { return QStringLiteral("Core/Visualisation/Instance"); }

Utils::Ref<PrefsPage> InstVis::createPage() { return Utils::Ref<PrefsPage>(new InstVisPrefsPage); }

// An index outside the range gives an empty string, not null.
const char* InstVis::colourKey(int index) { return validIndex(index) ? kColourKeys[index] : ""; }

Maths::Color4b InstVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> InstVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("CageThickness", cageThickness_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  bag->setBool("ShowLocalBox", showLocal_);
  bag->setBool("ShowWorldBox", showWorld_);
  bag->setBool("ClickLocalBox", clickLocal_);
  bag->setBool("ClickWorldBox", clickWorld_);
  return bag;
}

void InstVis::applyDefaults() {
  // The member initialisers already hold the defaults for the step and the switches, so on a fresh
  // object these setters return without a signal.
  setCageThickness(0);
  for (int index = 0; index < kColourCount; ++index) {
    setIvcColor(static_cast<InstVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
  setShowLocalBox(true);
  setShowWorldBox(true);
  setClickLocalBox(false);
  setClickWorldBox(false);
}

void InstVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  bool on = false;
  // The key is compared first, so a text is parsed only for its own entry. If parsing fails, the
  // current value stays; an unknown key matches nothing and is ignored.
  if (key == "CageThickness" && stepOf(text, step)) setCageThickness(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setIvcColor(static_cast<InstVisColor>(index), colour);
  }
  if (key == "ShowLocalBox" && switchOf(text, on)) setShowLocalBox(on);
  if (key == "ShowWorldBox" && switchOf(text, on)) setShowWorldBox(on);
  if (key == "ClickLocalBox" && switchOf(text, on)) setClickLocalBox(on);
  if (key == "ClickWorldBox" && switchOf(text, on)) setClickWorldBox(on);
}

void InstVis::setCageThickness(int step) {
  if (step == cageThickness_) return;
  cageThickness_ = step;
  emit cageThicknessChanged();
  settled();
}

void InstVis::setIvcColor(InstVisColor index, Maths::Color4b colour) {
  // The enum can carry any int through a cast, so the range is checked before the array is read.
  // Colours are compared by their packed value.
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  emit ivcColorChanged(index);
  settled();
}

void InstVis::setShowLocalBox(bool on) {
  if (on == showLocal_) return;
  showLocal_ = on;
  emit showLocalBoxToggled(on);
  settled();
}

void InstVis::setShowWorldBox(bool on) {
  if (on == showWorld_) return;
  showWorld_ = on;
  emit showWorldBoxToggled(on);
  settled();
}

void InstVis::setClickLocalBox(bool on) {
  if (on == clickLocal_) return;
  clickLocal_ = on;
  emit clickLocalBoxToggled(on);
  settled();
}

void InstVis::setClickWorldBox(bool on) {
  if (on == clickWorld_) return;
  clickWorld_ = on;
  emit clickWorldBoxToggled(on);
  settled();
}

// The step is unchanged, but cageWidth depends on the scene scale, so listeners must take the
// width again.
void InstVis::onScaleChanged(float /*scale*/) { emit cageThicknessChanged(); }

}  // namespace JEditor
