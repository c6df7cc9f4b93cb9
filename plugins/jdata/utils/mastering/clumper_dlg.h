// The form of the mastering tool's dialog: the scope radius and the start zone with the Calculate button, the
// platform with its access speed and memory limit, the frame that takes the zone and object panes, and the
// Help and Close buttons. Widgets and texts only; ClumperDlgImpl does the rest.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_clumper_dlg.h"

namespace JEditor {

class ClumperDlg : public QDialog, public Ui_ClumperDlg {
  Q_OBJECT

 public:
  ClumperDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
