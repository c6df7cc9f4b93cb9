// The page of the mesh visualisation preferences: its widget shows the two copy colours, one at a time in
// its picker, and MeshVis takes them only when the dialog applies the page. The intersection-mesh page is
// built on the same widget.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "mesh/copy_colour_vis.h"
#include "ui_mesh_vis_widget.h"

namespace JEditor {

class MeshVisWidgetImpl : public QWidget, public Ui::MeshVisWidget {
  Q_OBJECT

 public:
  // Shows the page builder's colours, the inactive one in the picker.
  explicit MeshVisWidgetImpl(const CopyColourVis& prefs, QWidget* parent = nullptr, const char* name = nullptr,
                             Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b colour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[CopyColourVis::kColourCount];
  int shown_ = 0;
};

class MeshVisPrefsPage : public PrefsPage {
 public:
  MeshVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // Both colours into MeshVis.
  void apply() override;
  QString helpFile() override;

 private:
  MeshVisWidgetImpl* widget_;
};

}  // namespace JEditor
