// The marker of a visualised fx source cuboid: eight small boxes at the corners of a cube around the source's
// origin, in the active cuboid's colour or the normal one, that picks can hit. It is rebuilt when the size,
// a colour or the scene scale changes; the mesh it replaces is destroyed, as is the last one when it goes.
#pragma once

#include "fx_cuboid/fxsc_vis.h"
#include "geom/geom_visualiser.h"
#include "jserver/mesh.h"

namespace JEditor {

class FXSCVisualiser : public GeomVisualiser {
  Q_OBJECT

 public:
  FXSCVisualiser(VisType type, Visualisee* visualisee);
  ~FXSCVisualiser() override;

  const J::Mesh& markerMesh() const { return markerMesh_; }

 public slots:
  void onCageSizeChanged();
  void onFxscvcColorChanged(JEditor::FXSCVisColor index);

 private:
  void build();
  void dropMarker();

  J::Mesh markerMesh_;
};

}  // namespace JEditor
