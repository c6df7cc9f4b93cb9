// The mesh visualisation preferences, application page "Core/Visualisation/Mesh": the colours of the copy
// that marks a disabled instance of a mesh ("MVCInactive", "MVCActive"). The mesh visualisers recolour
// their copies when one changes.
#pragma once

#include "jewidgets/maths_metatypes.h"
#include "mesh/copy_colour_vis.h"

namespace JEditor {

enum MeshVisColor : int { kMeshInactive = 0, kMeshActive = 1 };

class MeshVis : public CopyColourVis {
  Q_OBJECT

 public:
  MeshVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;

 public slots:
  void setMvcColor(JEditor::MeshVisColor index, Maths::Color4b colour);

 signals:
  void mvcColorChanged(JEditor::MeshVisColor index);

 protected:
  void colourChanged(int index) override;
};

// The plug-in's one instance.
MeshVis* meshVis();

}  // namespace JEditor
