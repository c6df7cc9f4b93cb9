// The speed tool's slider widget: a slider over 0 to 100 with a read-out of the speed beside it. Widgets and
// texts only; the speed tool maps the slider to the speed.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_speed_slider.h"

namespace JEditor {

class SpeedSlider : public QWidget, public Ui_SpeedSlider {
  Q_OBJECT

 public:
  SpeedSlider(QWidget* parent, const char* name);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
