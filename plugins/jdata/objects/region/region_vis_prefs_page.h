// The page of the region visualisation preferences: its widget shows the values of RegionVis, one colour at a
// time in its picker, and RegionVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "region/region_vis.h"
#include "ui_region_vis_widget.h"

namespace JEditor {

class RegionVisWidgetImpl : public QWidget, public Ui::RegionVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of RegionVis, the first colour in the picker.
  RegionVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onDhSizeChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[RegionVis::kColourCount];
  int shown_ = 0;
};

class RegionVisPrefsPage : public PrefsPage {
 public:
  RegionVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The slider, then the four colours, into RegionVis.
  void apply() override;
  QString helpFile() override;

 private:
  RegionVisWidgetImpl* widget_;
};

}  // namespace JEditor
