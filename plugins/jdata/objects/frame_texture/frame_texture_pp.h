// The form of the frame texture page: the texture the frames come from and the rows and columns of its grid.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_frame_texture_pp.h"

namespace JEditor {

class FrameTexturePP : public QWidget, public Ui_FrameTexturePP {
  Q_OBJECT

 public:
  FrameTexturePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
