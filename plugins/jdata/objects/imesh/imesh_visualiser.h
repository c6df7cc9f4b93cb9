// The marker of a disabled instance of an intersection mesh: its copy in the colours of the intersection-mesh
// visualisation page.
#pragma once

#include "imesh/imesh_vis.h"
#include "mesh/mesh_copy_visualiser.h"

namespace JEditor {

class IMeshVisualiser : public MeshCopyVisualiser {
  Q_OBJECT

 public:
  IMeshVisualiser(VisType type, Visualisee* visualisee);
  ~IMeshVisualiser() override;

 public slots:
  // Whichever colour changed, the copy takes its mark's colour again.
  void onIMvcColorChanged(JEditor::IMeshVisColor index);
};

}  // namespace JEditor
