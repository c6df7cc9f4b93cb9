// The page of the fx source cuboid visualisation preferences: its widget shows the values of FXSCVis, one
// colour at a time in its picker, and FXSCVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "fx_cuboid/fxsc_vis.h"
#include "jemanager/prefs_page.h"
#include "ui_fxsc_vis_widget.h"

namespace JEditor {

class FXSCVisWidgetImpl : public QWidget, public Ui::FXSCVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of FXSCVis, the normal colour in the picker.
  FXSCVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b colour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onCageSizeChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[FXSCVis::kColourCount];
  int shown_ = 0;
};

class FXSCVisPrefsPage : public PrefsPage {
 public:
  FXSCVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The slider, then the two colours, into FXSCVis.
  void apply() override;
  QString helpFile() override;

 private:
  FXSCVisWidgetImpl* widget_;
};

}  // namespace JEditor
