/*
 * Builds a mesh of eight boxes and keeps it in the scene. Construction and both preference signals
 * run the same full rebuild: drop the old mesh, read size and colour afresh, create, fill and add
 * the new one.
 */
#include "fx_cuboid/fxsc_visualiser.h"

#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/box.h"
#include "jserver/database.h"

namespace JEditor {

FXSCVisualiser::FXSCVisualiser(VisType type, Visualisee* visualisee) : GeomVisualiser(type, visualisee) {
  build();
  connect(fxscVis(), &FXSCVis::fxscvcColorChanged, this, &FXSCVisualiser::onFxscvcColorChanged);
  connect(fxscVis(), &FXSCVis::cageSizeChanged, this, &FXSCVisualiser::onCageSizeChanged);
}

FXSCVisualiser::~FXSCVisualiser() { dropMarker(); }

void FXSCVisualiser::onCageSizeChanged() { build(); }
void FXSCVisualiser::onFxscvcColorChanged(FXSCVisColor) { build(); }

// The mesh is taken out of the scene before it is destroyed, so that no marker instance shows it then.
void FXSCVisualiser::dropMarker() {
  // Nothing to take out before the first build or after a failed create.
  if (!markerMesh_.valid()) return;
  BusyMark busy;
  removeGeom(markerMesh_);
  markerMesh_.destroy();
  // The cleared handle tells a later call that no mesh is left.
  markerMesh_ = J::Mesh();
}

void FXSCVisualiser::build() {
  dropMarker();
  const FXSCVis* prefs = fxscVis();
  const float s = prefs->boxHalfSize();
  BusyMark busy;
  markerMesh_ = J::Mesh::create(nullptr, J::Database::transient());
  if (!markerMesh_.valid()) return;
  markerMesh_.setIntersectable(true);
  const J::Shader shader = VisHelpers::uniformShader(prefs->colour(type() == 1 ? kActiveCage : kNormalCage));
  const Maths::Vec3<float> half(s, s, s);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      for (int k = 0; k < 2; ++k) {
        // Index 0 gives -2s and 1 gives +2s on each axis. A box reaches s either way, so it spans
        // s to 3s: the gap between boxes equals their side, 2s, and the whole cage is 6s wide.
        const Maths::Vec3<float> centre((i - 0.5f) * 4.0f * s, (j - 0.5f) * 4.0f * s, (k - 0.5f) * 4.0f * s);
        markerMesh_.addBox(Maths::Box3f(centre - half, centre + half), shader);
      }
    }
  }
  addGeom(markerMesh_);
}

}  // namespace JEditor
