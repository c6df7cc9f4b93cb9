/*
 * Keeps the cluster visualisation settings and announces each real change. A setter returns early
 * when the value is already held; otherwise it stores the value, emits its signals and calls
 * settled() last. Defaults and stored entries go through the same setters, so they are announced
 * in the same way. The marker cubes depend on a size, two colours and the scene scale, so a change
 * of one of these goes through markerChange(), which destroys both cubes, and markerMesh() builds
 * them again on the next request.
 */
#include "cluster/cluster_vis.h"

#include <QtCore/QCoreApplication>

#include "cluster/cluster_vis_prefs_page.h"
#include "jejwidgets/busy_mark.h"
#include "jemanager/plugin_tool.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

// The order follows ClusterVisColor, since one index picks both the key here and the entry of
// colours_. write() stores under these strings and readEntry() matches them, so a renamed key
// makes colours stored under the old one go unread.
const char* const kColourKeys[ClusterVis::kColourCount] = {"CVCNormalMarker", "CVCActiveMarker", "CVCNormalBox",
                                                            "CVCActiveBox"};

bool validIndex(int index) { return index >= 0 && index < ClusterVis::kColourCount; }

// Half is half an edge: 0.0075 gives a cube 0.015 wide, centred on the origin. An invalid mesh is
// handed back before anything is added to it.
J::Mesh markerCube(float half, Maths::Color4b colour) {
  J::Mesh cube = J::Mesh::create(nullptr, J::Database::transient());
  if (!cube.valid()) return cube;
  cube.setIntersectable(true);
  cube.addBox(Maths::Box3f(-half, -half, -half, half, half, half), VisHelpers::uniformShader(colour));
  return cube;
}

// Destroys the mesh itself, not just this handle, then empties the handle so that valid() is false
// and markerMesh() knows to build again.
void destroy(J::Mesh& mesh) {
  if (mesh.valid()) mesh.destroy();
  mesh = J::Mesh();
}

}  // namespace

ClusterVis::ClusterVis() {
  setDefaults();
  registerWithEditor(this);
}

QString ClusterVis::name() { return QStringLiteral("Core/Visualisation/Cluster"); }

Utils::Ref<PrefsPage> ClusterVis::createPage() { return Utils::Ref<PrefsPage>(new ClusterVisPrefsPage); }

const char* ClusterVis::colourKey(int index) { return validIndex(index) ? kColourKeys[index] : ""; }

Maths::Color4b ClusterVis::colour(int index) const {
  return validIndex(index) ? colours_[index] : Maths::Color4b(0xFF000000u);
}

Utils::Ref<PropertyBag> ClusterVis::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setInt("BoxThickness", boxThickness_);
  bag->setInt("MarkerSize", markerSize_);
  for (int index = 0; index < kColourCount; ++index) bag->setColour(kColourKeys[index], colours_[index]);
  bag->setBool("ShowTransforms", showTransforms_);
  bag->setBool("ShowBoxes", showBoxes_);
  bag->setBool("ShowGeoms", showGeoms_);
  return bag;
}

void ClusterVis::applyDefaults() {
  setBoxThickness(0);
  setMarkerSize(0);
  for (int index = 0; index < kColourCount; ++index) {
    setCvcColor(static_cast<ClusterVisColor>(index), Maths::Color4b(kDefaultColours[index]));
  }
  setShowTransforms(true);
  setShowBoxes(true);
  setShowGeoms(true);
}

void ClusterVis::readEntry(const QString& key, const QString& text) {
  int step = 0;
  Maths::Color4b colour;
  bool on = false;
  // Text that does not parse leaves the setting as it was, because the setter runs only when the
  // parser reports success. A key that matches none of the tests is ignored.
  if (key == "BoxThickness" && stepOf(text, step)) setBoxThickness(step);
  if (key == "MarkerSize" && stepOf(text, step)) setMarkerSize(step);
  for (int index = 0; index < kColourCount; ++index) {
    if (key == kColourKeys[index] && colourOf(text, colour)) setCvcColor(static_cast<ClusterVisColor>(index), colour);
  }
  if (key == "ShowTransforms" && switchOf(text, on)) setShowTransforms(on);
  if (key == "ShowBoxes" && switchOf(text, on)) setShowBoxes(on);
  if (key == "ShowGeoms" && switchOf(text, on)) setShowGeoms(on);
}

J::Mesh ClusterVis::markerMesh(bool active) {
  // Testing one cube is enough because the two are made and dropped together.
  if (!normalMarker_.valid()) makeMarkers();
  return active ? activeMarker_ : normalMarker_;
}

void ClusterVis::makeMarkers() {
  // The static's initialiser runs once, at the first build, so the routine is added a single time
  // however often the cubes are rebuilt.
  static const bool releasedWithApplication = [] {
    // The handles go with the application object, before the run time's own teardown.
    if (QCoreApplication::instance()) {
      qAddPostRoutine([] {
        clusterVis()->normalMarker_ = J::Mesh();
        clusterVis()->activeMarker_ = J::Mesh();
      });
    }
    return true;
  }();
  (void)releasedWithApplication;
  BusyMark busy;
  // If an earlier build gave only the active cube, it is still here; assigning over the handle
  // would let go of it without destroying the mesh.
  destroy(activeMarker_);
  normalMarker_ = markerCube(markerHalfSize(), colours_[kNormalMarker]);
  activeMarker_ = markerCube(markerHalfSize(), colours_[kActiveMarker]);
}

void ClusterVis::markerChange() {
  // Listeners must let go here, while the cubes still exist. Callers store the new size or colour
  // before they call this, so a listener that asks markerMesh() during the second signal gets
  // cubes built from the new values.
  emit beforeMarkerChanged();
  {
    // The inner block ends the busy mark before the listeners of the second signal run.
    BusyMark busy;
    destroy(normalMarker_);
    destroy(activeMarker_);
  }
  emit afterMarkerChanged();
}

void ClusterVis::setBoxThickness(int step) {
  if (step == boxThickness_) return;
  boxThickness_ = step;
  emit boxThicknessChanged();
  settled();
}

void ClusterVis::setMarkerSize(int step) {
  if (step == markerSize_) return;
  markerSize_ = step;
  markerChange();
  settled();
}

void ClusterVis::setCvcColor(ClusterVisColor index, Maths::Color4b colour) {
  if (!validIndex(index) || colour.value() == colours_[index].value()) return;
  colours_[index] = colour;
  // Marker colours are built into the cubes' shaders, so the cubes have to be replaced; for a box
  // colour the signal alone is sent.
  if (index == kNormalMarker || index == kActiveMarker) {
    markerChange();
  } else {
    emit boxColorChanged();
  }
  settled();
}

void ClusterVis::setShowTransforms(bool on) {
  if (on == showTransforms_) return;
  showTransforms_ = on;
  emit showTransformsChanged(on);
  settled();
}

void ClusterVis::setShowBoxes(bool on) {
  if (on == showBoxes_) return;
  showBoxes_ = on;
  emit showBoxesChanged(on);
  settled();
}

void ClusterVis::setShowGeoms(bool on) {
  if (on == showGeoms_) return;
  showGeoms_ = on;
  emit showGeomsChanged(on);
  settled();
}

// The argument is not needed, as markerHalfSize() and boxWidth() work out their sizes through
// scaledSize(). The thickness signal is sent although the step is the same, because the width
// derived from it changes with the scale. No setting changes, so settled() is not called.
void ClusterVis::onScaleChanged(float /*scale*/) {
  markerChange();
  emit boxThicknessChanged();
}

}  // namespace JEditor
