// The form of the explosion dialog: the name, where it goes off (zone, group) with the effect source, the
// waveform with its emission time, peak rate and repeat, the Fire toggle, Help and Close.
// Widgets and texts only; the dialog class fills and connects it.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_explosion_dlg.h"

namespace JEditor {

class ExplosionDlg : public QDialog, public Ui_ExplosionDlg {
  Q_OBJECT

 public:
  ExplosionDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
};

}  // namespace JEditor
