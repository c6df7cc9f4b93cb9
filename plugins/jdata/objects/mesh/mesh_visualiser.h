// The marker of a disabled instance of a mesh: its copy in the colours of the mesh visualisation page.
#pragma once

#include "mesh/mesh_copy_visualiser.h"
#include "mesh/mesh_vis.h"

namespace JEditor {

class MeshVisualiser : public MeshCopyVisualiser {
  Q_OBJECT

 public:
  MeshVisualiser(VisType type, Visualisee* visualisee);
  ~MeshVisualiser() override;

 public slots:
  // Whichever colour changed, the copy takes its mark's colour again.
  void onMvcColorChanged(JEditor::MeshVisColor index);
};

}  // namespace JEditor
