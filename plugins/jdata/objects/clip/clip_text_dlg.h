// The form of the clip text viewer: the clip's MIME type above its contents, Help and Close below.
// Widgets and texts only; the viewer class fills and connects it.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_clip_text_dlg.h"

namespace JEditor {

class ClipTextDlg : public QDialog, public Ui_ClipTextDlg {
  Q_OBJECT

 public:
  ClipTextDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
