// The mark of a portal in the 3-D screens: one marker mesh of the portal's polygon, fanned from its centre and
// drawn on both sides, and the normal as a rod from the centre, in the colours of a user mark or of the
// active one and sized by the portal preferences. The geometry visualiser places it; a change of the portal
// preferences or the scene scale rebuilds it, a change of the portal does not. A portal without vertices has
// no centre and shows nothing.
#pragma once

#include "geom/geom_visualiser.h"
#include "jserver/mesh.h"
#include "jserver/portal.h"
#include "portal/portal_vis.h"

namespace JEditor {

class PortalVisualiser : public GeomVisualiser {
  Q_OBJECT

 public:
  // The visualisee is an instanced or a clustered portal.
  PortalVisualiser(VisType type, Visualisee* visualisee);
  // The marker is taken out of the scene, then destroyed.
  ~PortalVisualiser() override;

  // The marker built last; an invalid handle when there is none.
  const J::Mesh& mesh() const { return mesh_; }

 public slots:
  void onPvcColorChanged(JEditor::PortalVisColor index);
  void onNormThicknessChanged();
  void onNormSizeChanged();
  void onScaleChanged();

 private:
  J::Portal portal() const;
  void dropMarker();
  void rebuild();

  J::Mesh mesh_;
};

}  // namespace JEditor
