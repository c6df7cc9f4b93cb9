// The page of the camera visualisation preferences: its widget shows the values of CameraVis, one colour at a
// time in its picker, and CameraVis takes the widget's values only when the dialog applies the page.
#pragma once

#include <QtWidgets/QWidget>

#include "camera/camera_vis.h"
#include "jemanager/prefs_page.h"
#include "ui_camera_vis_widget.h"

namespace JEditor {

class CameraVisWidgetImpl : public QWidget, public Ui::CameraVisWidget {
  Q_OBJECT

 public:
  // The slider spans -10..10; the widget shows the values of CameraVis, the first colour in the picker.
  CameraVisWidgetImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour being edited: the picker's for the one it shows, else the copy kept.
  Maths::Color4b editedColour(int index) const;

 public slots:
  void languageChange();

 private slots:
  void onComboActivated(int index);
  void onMarkerSizeChanged(int step);

 private:
  Maths::Color4b colours_[CameraVis::kColourCount];
  int shown_ = 0;
};

class CameraVisPrefsPage : public PrefsPage {
 public:
  CameraVisPrefsPage();

  QString title() override;
  QWidget* widget() override;
  // The marker size, then both colours, into CameraVis.
  void apply() override;
  QString helpFile() override;

 private:
  CameraVisWidgetImpl* widget_;
};

}  // namespace JEditor
