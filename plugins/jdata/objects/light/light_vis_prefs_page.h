// The page of the light visualisation preferences: its widget shows the values of LightVis, one cage colour
// at a time in its picker, and LightVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "jemanager/prefs_page.h"
#include "light/light_vis.h"
#include "ui_light_vis_widget.h"

namespace JEditor {

class LightVisWidgetImpl : public QWidget, public Ui::LightVisWidget {
  Q_OBJECT

 public:
  // The sliders span -10..10; the widget shows the values of LightVis, the inactive cage's colour in the picker.
  LightVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onCageThicknessChanged(int step);
  void onCageSizeChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[LightVis::kColourCount];
  int shown_ = 0;
};

class LightVisPrefsPage : public PrefsPage {
 public:
  LightVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The two sliders, then the two colours, into LightVis.
  void apply() override;
  QString helpFile() override;

 private:
  LightVisWidgetImpl* widget_;
};

}  // namespace JEditor
