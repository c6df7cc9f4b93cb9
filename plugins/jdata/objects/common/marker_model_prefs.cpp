#include "common/marker_model_prefs.h"

#include <algorithm>
#include <vector>

#include <QtCore/QCoreApplication>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

// The colours' indices: of a marked object, and of the active one.
constexpr int kInactive = 0;
constexpr int kActive = 1;

bool validIndex(int index) { return index >= 0 && index < MarkerModelPrefs::kColourCount; }

// The preferences whose models are let go with the application object. The list outlives every static
// preferences object, whose destructor takes itself off it.
std::vector<MarkerModelPrefs*>& heldPrefs() {
  static std::vector<MarkerModelPrefs*>* const prefs = new std::vector<MarkerModelPrefs*>;
  return *prefs;
}

}  // namespace

MarkerModelPrefs::MarkerModelPrefs(const char* const (&colourKeys)[kColourCount], float sizeBase,
                                   const unsigned int (&defaultColours)[kColourCount])
    : colourKeys_(colourKeys), sizeBase_(sizeBase), defaultColours_(defaultColours) {}

MarkerModelPrefs::~MarkerModelPrefs() {
  std::vector<MarkerModelPrefs*>& held = heldPrefs();
  held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

Maths::Color4b MarkerModelPrefs::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> MarkerModelPrefs::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("MarkerSize", markerSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(colourKeys_[index], colours_[index]);
  return bag;
}

void MarkerModelPrefs::applyDefaults() {
  setMarkerStep(0);
  for (int index = 0; index < kColourCount; ++index) setColourAt(index, Maths::Color4b(defaultColours_[index]));
}

void MarkerModelPrefs::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  if (key == "MarkerSize" && stepOf(text, step)) setMarkerStep(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == colourKeys_[index] && colourOf(text, colour)) setColourAt(index, colour);
  }
}

J::Mesh MarkerModelPrefs::sharedModel(bool active) {
  if (!active_.valid()) makeModels();
  return active ? active_ : inactive_;
}

void MarkerModelPrefs::releaseAllModels() {
  for (MarkerModelPrefs* prefs : heldPrefs()) {
    prefs->active_ = J::Mesh();
    prefs->inactive_ = J::Mesh();
  }
}

// The handles are let go with the application object, before the run time's own teardown; the first models
// made decide, as an object made without an application has no end to wait for.
void MarkerModelPrefs::holdUntilApplicationEnds() {
  if (heldUntilApplicationEnds_) return;
  heldUntilApplicationEnds_ = true;
  if (!QCoreApplication::instance()) return;
  if (heldPrefs().empty()) qAddPostRoutine(&MarkerModelPrefs::releaseAllModels);
  heldPrefs().push_back(this);
}

void MarkerModelPrefs::makeModels() {
  holdUntilApplicationEnds();
  BusyMark busy;
  const float s = markerScale();
  active_ = J::Mesh::create(nullptr, J::Database::transient());
  inactive_ = J::Mesh::create(nullptr, J::Database::transient());
  for (J::Mesh* mesh : {&active_, &inactive_}) {
    if (mesh->valid()) mesh->setIntersectable(true);
  }
  if (active_.valid()) buildModel(active_, s, VisHelpers::uniformShader(colours_[kActive]));
  if (inactive_.valid()) buildModel(inactive_, s, VisHelpers::uniformShader(colours_[kInactive]));
}

void MarkerModelPrefs::destroyModels() {
  BusyMark busy;
  for (J::Mesh* mesh : {&active_, &inactive_}) {
    if (mesh->valid()) mesh->destroy();
    *mesh = J::Mesh();
  }
}

// Only models in use are made again; unused ones wait for the first marker.
void MarkerModelPrefs::rebuildModels() {
  if (!active_.valid()) return;
  destroyModels();
  makeModels();
}

void MarkerModelPrefs::setMarkerStep(int step) {
  if (step == markerSize_) return;
  markerSize_ = step;
  {
    BusyMark busy;
    rebuildModels();
    announceMarkerSize();
  }
  settled();
}

void MarkerModelPrefs::setColourAt(int index, Maths::Color4b colour) {
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  {
    BusyMark busy;
    rebuildModels();
    announceColour(index);
  }
  settled();
}

void MarkerModelPrefs::onScaleChanged(float /*scale*/) {
  BusyMark busy;
  rebuildModels();
  announceMarkerSize();
}

}  // namespace JEditor
