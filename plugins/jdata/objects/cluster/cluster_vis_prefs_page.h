// The page of the cluster visualisation preferences: its widget shows the values of ClusterVis, one colour at
// a time in its picker, and ClusterVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "cluster/cluster_vis.h"
#include "jemanager/prefs_page.h"
#include "ui_cluster_vis_widget.h"

namespace JEditor {

class ClusterVisWidgetImpl : public QWidget, public Ui::ClusterVisWidget {
  Q_OBJECT

 public:
  // The sliders span -10..10; the widget shows the values of ClusterVis, the first colour in the picker.
  ClusterVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onBoxThicknessChanged(int step);
  void onMarkerSizeChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[ClusterVis::kColourCount];
  int shown_ = 0;
};

class ClusterVisPrefsPage : public PrefsPage {
 public:
  ClusterVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The two sliders, the four colours, then the three check boxes, into ClusterVis.
  void apply() override;
  QString helpFile() override;

 private:
  ClusterVisWidgetImpl* widget_;
};

}  // namespace JEditor
