// The plug-in's designer forms as widgets: the camera selection dialog and the camera-light, screen and
// application preference pages. Each names itself after its class when given no name, reaches its widgets
// as members, and sets its texts again in languageChange().
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include "ui_cam_light_pref_widget.h"
#include "ui_camera_select_dlg.h"
#include "ui_j_app_pref_widget.h"
#include "ui_screen_app_pref_widget.h"

namespace JEditor {

class CameraSelectDlg : public QDialog, public Ui::CameraSelectDlg {
  Q_OBJECT

 public:
  CameraSelectDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

class CamLightPrefWidget : public QWidget, public Ui::CamLightPrefWidget {
  Q_OBJECT

 public:
  CamLightPrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

class ScreenAppPrefWidget : public QWidget, public Ui::ScreenAppPrefWidget {
  Q_OBJECT

 public:
  ScreenAppPrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

class JAppPrefWidget : public QWidget, public Ui::JAppPrefWidget {
  Q_OBJECT

 public:
  JAppPrefWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
