#include "microphone/mike_vis.h"

#include <QtCore/QCoreApplication>

#include "jejwidgets/busy_mark.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"
#include "microphone/mike_model.h"
#include "microphone/mike_vis_prefs_page.h"

namespace JEditor {

namespace {

const char* const kColourKeys[MikeVis::kColourCount] = {"MVCInactive", "MVCActive"};

bool validIndex(int index) { return index >= 0 && index < MikeVis::kColourCount; }

}  // namespace

MikeVis::MikeVis() {
  setDefaults();
  registerWithEditor(this);
}

QString MikeVis::name() { return QStringLiteral("Core/Visualisation/Microphone"); }

Utils::Ref<PrefsPage> MikeVis::createPage() { return Utils::Ref<PrefsPage>(new MikeVisPrefsPage); }

Maths::Color4b MikeVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> MikeVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("MarkerSize", markerSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

void MikeVis::applyDefaults() {
  setMarkerSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setMvcColor(static_cast<MikeVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void MikeVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  if (key == "MarkerSize" && stepOf(text, step)) setMarkerSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setMvcColor(static_cast<MikeVisColor>(index), colour);
  }
}

J::Mesh MikeVis::mesh(bool active) {
  if (!active_.valid()) makeMeshes();
  return active ? active_ : inactive_;
}

// The handles are let go with the application object, before the run time's own teardown.
void MikeVis::makeMeshes() {
  static const bool releasedWithApplication = [] {
    if (QCoreApplication::instance()) {
      qAddPostRoutine([] {
        mikeVis()->active_ = J::Mesh();
        mikeVis()->inactive_ = J::Mesh();
      });
    }
    return true;
  }();
  (void)releasedWithApplication;
  BusyMark busy;
  const float s = markerScale();
  active_ = J::Mesh::create(nullptr, J::Database::transient());
  inactive_ = J::Mesh::create(nullptr, J::Database::transient());
  for (J::Mesh* mesh : {&active_, &inactive_}) {
    if (mesh->valid()) mesh->setIntersectable(true);
  }
  if (active_.valid()) MikeModel::build(active_, s, VisHelpers::uniformShader(colours_[kMikeActive]));
  if (inactive_.valid()) MikeModel::build(inactive_, s, VisHelpers::uniformShader(colours_[kMikeInactive]));
}

void MikeVis::destroyMeshes() {
  BusyMark busy;
  for (J::Mesh* mesh : {&active_, &inactive_}) {
    if (mesh->valid()) mesh->destroy();
    *mesh = J::Mesh();
  }
}

// Only meshes in use are made again; unused ones wait for the first marker.
void MikeVis::rebuildMeshes() {
  if (!active_.valid()) return;
  destroyMeshes();
  makeMeshes();
}

void MikeVis::setMarkerSize(int step) {
  if (step == markerSize_) return;
  markerSize_ = step;
  {
    BusyMark busy;
    rebuildMeshes();
    emit markerSizeChanged();
  }
  settled();
}

void MikeVis::setMvcColor(MikeVisColor index, Maths::Color4b colour) {
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  {
    BusyMark busy;
    rebuildMeshes();
    emit mvcColorChanged(index);
  }
  settled();
}

void MikeVis::onScaleChanged(float /*scale*/) {
  BusyMark busy;
  rebuildMeshes();
  emit markerSizeChanged();
}

}  // namespace JEditor
