// The windows dialog of the main window: lists the document windows of the workspace by caption, activates the
// one chosen or closes those selected.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include "jemanager/export.h"
#include "ui_windows_dlg.h"

class QMdiArea;
class QMdiSubWindow;

namespace JEditor {

class JEMANAGER_API WindowsDlgImpl : public QDialog, public Ui::WindowsDlg {
  Q_OBJECT

 public:
  explicit WindowsDlgImpl(QMdiArea* workspace);

 private slots:
  void onSelectionChanged();
  void onActivate();
  void onCloseWindows();

 private:
  QList<QPointer<QMdiSubWindow>> windows_;
};

}  // namespace JEditor
