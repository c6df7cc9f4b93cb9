// The form of the light-limit checker's dialog: the two limits with their show-below check boxes, the camera's
// zone and scope radius, the tree of lightable instances with the buttons of its rows, Refresh and Print...,
// and Help and Close. Widgets, texts and tab order only; LightLimitDlgImpl does the rest.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_light_limit_dlg.h"

class LightLimitDlg : public QDialog, public Ui_LightLimitDlg {
  Q_OBJECT

 public:
  LightLimitDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                Qt::WindowFlags flags = {});

 protected slots:
  virtual void languageChange();
};
