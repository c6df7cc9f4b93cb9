// The form of the clip image viewer: the picture's size, the preview's size, the pixel format and the MIME
// type above the square preview, Help and Close below; its contents stand in one child widget that the
// viewer sizes itself.
// Widgets and texts only; the viewer class fills and connects it.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_clip_image_dlg.h"

namespace JEditor {

class ClipImageDlg : public QDialog, public Ui_ClipImageDlg {
  Q_OBJECT

 public:
  ClipImageDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
