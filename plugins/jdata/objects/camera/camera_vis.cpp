#include "camera/camera_vis.h"

#include <QtCore/QCoreApplication>

#include "camera/camera_model.h"
#include "camera/camera_vis_prefs_page.h"
#include "jejwidgets/busy_mark.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

const char* const kColourKeys[CameraVis::kColourCount] = {"CVCInactive", "CVCActive"};

bool validIndex(int index) { return index >= 0 && index < CameraVis::kColourCount; }

}  // namespace

CameraVis::CameraVis() {
  setDefaults();
  registerWithEditor(this);
}

QString CameraVis::name() { return QStringLiteral("Core/Visualisation/Camera"); }

Utils::Ref<PrefsPage> CameraVis::createPage() { return Utils::Ref<PrefsPage>(new CameraVisPrefsPage); }

Maths::Color4b CameraVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> CameraVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("MarkerSize", markerSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  return bag;
}

void CameraVis::applyDefaults() {
  setMarkerSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setCvcColor(static_cast<CameraVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
}

void CameraVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  if (key == "MarkerSize" && stepOf(text, step)) setMarkerSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setCvcColor(static_cast<CameraVisColor>(index), colour);
  }
}

J::Mesh CameraVis::model(bool active) {
  if (!active_.valid()) makeModels();
  return active ? active_ : inactive_;
}

// The handles are let go with the application object, before the run time's own teardown.
void CameraVis::makeModels() {
  static const bool releasedWithApplication = [] {
    if (QCoreApplication::instance()) {
      qAddPostRoutine([] {
        cameraVis()->active_ = J::Mesh();
        cameraVis()->inactive_ = J::Mesh();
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
  if (active_.valid()) CameraModel::build(active_, s, VisHelpers::uniformShader(colours_[kCameraActive]));
  if (inactive_.valid()) CameraModel::build(inactive_, s, VisHelpers::uniformShader(colours_[kCameraInactive]));
}

void CameraVis::destroyModels() {
  BusyMark busy;
  for (J::Mesh* mesh : {&active_, &inactive_}) {
    if (mesh->valid()) mesh->destroy();
    *mesh = J::Mesh();
  }
}

// Only models in use are made again; unused ones wait for the first marker.
void CameraVis::rebuildModels() {
  if (!active_.valid()) return;
  destroyModels();
  makeModels();
}

void CameraVis::setMarkerSize(int step) {
  if (step == markerSize_) return;
  markerSize_ = step;
  {
    BusyMark busy;
    rebuildModels();
    emit markerSizeChanged();
  }
  settled();
}

void CameraVis::setCvcColor(CameraVisColor index, Maths::Color4b colour) {
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  {
    BusyMark busy;
    rebuildModels();
    emit cvcColorChanged(index);
  }
  settled();
}

void CameraVis::onScaleChanged(float /*scale*/) {
  BusyMark busy;
  rebuildModels();
  emit markerSizeChanged();
}

}  // namespace JEditor
