// The intersection-mesh visualisation preferences, application page "Core/Visualisation/Intersect Mesh": the
// colours of the copy that marks a disabled instance of an intersection mesh ("IMVCInactive",
// "IMVCActive"), kept apart from the mesh page's.
#pragma once

#include "jewidgets/maths_metatypes.h"
#include "mesh/copy_colour_vis.h"

namespace JEditor {

enum IMeshVisColor : int { kIMeshInactive = 0, kIMeshActive = 1 };

class IMeshVis : public CopyColourVis {
  Q_OBJECT

 public:
  IMeshVis();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;

 public slots:
  void setIMvcColor(JEditor::IMeshVisColor index, Maths::Color4b colour);

 signals:
  void imvcColorChanged(JEditor::IMeshVisColor index);

 protected:
  void colourChanged(int index) override;
};

// The plug-in's one instance.
IMeshVis* imeshVis();

}  // namespace JEditor
