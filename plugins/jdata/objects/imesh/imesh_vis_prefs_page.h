// The page of the intersection-mesh visualisation preferences, on the mesh page's widget: its two copy
// colours, which IMeshVis takes only when the dialog applies the page.
#pragma once

#include "jemanager/prefs_page.h"
#include "mesh/mesh_vis_prefs_page.h"

namespace JEditor {

class IMeshVisWidgetImpl : public MeshVisWidgetImpl {
  Q_OBJECT

 public:
  using MeshVisWidgetImpl::MeshVisWidgetImpl;
};

class IMeshVisPrefsPage : public PrefsPage {
 public:
  IMeshVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // Both colours into IMeshVis.
  void apply() override;
  QString helpFile() override;

 private:
  IMeshVisWidgetImpl* widget_;
};

}  // namespace JEditor
