// The page of the microphone visualisation preferences: its widget shows the values of MikeVis, one colour at a
// time in its picker, and MikeVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "microphone/mike_vis.h"
#include "jemanager/prefs_page.h"
#include "ui_mike_vis_widget.h"

namespace JEditor {

class MikeVisWidgetImpl : public QWidget, public Ui::MikeVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of MikeVis, the first colour in the picker.
  MikeVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onComboActivated(int index);
  void onMarkerSizeChanged(int step);

 private:
  Maths::Color4b colours_[MikeVis::kColourCount];
  int shown_ = 0;
};

class MikeVisPrefsPage : public PrefsPage {
 public:
  MikeVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The marker size, then both colours, into MikeVis.
  void apply() override;
  QString helpFile() override;

 private:
  MikeVisWidgetImpl* widget_;
};

}  // namespace JEditor
