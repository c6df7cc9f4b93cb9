// The form of the camera's frustum page: the front and far clipping distances and the field of view. Widgets
// and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_camera_frustum_pp.h"

namespace JEditor {

class CameraFrustumPP : public QWidget, public Ui_CameraFrustumPP {
  Q_OBJECT

 public:
  CameraFrustumPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
