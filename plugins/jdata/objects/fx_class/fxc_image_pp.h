// The form of an fx class's image page: the texture, the used region, the frame grid with the frames played
// and their loop, and the button of the texture view. Widgets and texts only; the page class sets the ranges,
// reads and writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxc_image_pp.h"

namespace JEditor {

class FXCImagePP : public QWidget, public Ui_FXCImagePP {
  Q_OBJECT

 public:
  FXCImagePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
