// The form of the simulator dialog: the name, the zone and group moved, the simulator type above the
// parameter panel, the Simulate toggle, Help and Close.
// Widgets and texts only; the dialog class fills and connects it.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_sim_dlg.h"

namespace JEditor {

class SimDlg : public QDialog, public Ui_SimDlg {
  Q_OBJECT

 public:
  SimDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
};

}  // namespace JEditor
