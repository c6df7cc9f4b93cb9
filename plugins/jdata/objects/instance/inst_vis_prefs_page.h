// The page of the instance visualisation preferences: its widget shows the values of InstVis, one colour at a
// time in its picker, and InstVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "instance/inst_vis.h"
#include "jemanager/prefs_page.h"
#include "ui_inst_vis_widget.h"

namespace JEditor {

class InstVisWidgetImpl : public QWidget, public Ui::InstVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of InstVis, the first colour in the picker.
  InstVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onCageThicknessChanged(int step);
  void onComboActivated(int index);

 private:
  Maths::Color4b colours_[InstVis::kColourCount];
  int shown_ = 0;
};

class InstVisPrefsPage : public PrefsPage {
 public:
  InstVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The slider, the four colours, then the four check boxes, into InstVis.
  void apply() override;
  QString helpFile() override;

 private:
  InstVisWidgetImpl* widget_;
};

}  // namespace JEditor
