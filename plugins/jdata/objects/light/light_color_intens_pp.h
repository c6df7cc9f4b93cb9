// The form of the light's colour and intensity page: its colour, radius and the intensities at the source
// and at the radius. Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_light_color_intens_pp.h"

namespace JEditor {

class LightColorIntensPP : public QWidget, public Ui_LightColorIntensPP {
  Q_OBJECT

 public:
  LightColorIntensPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
