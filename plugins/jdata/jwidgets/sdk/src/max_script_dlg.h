// The MaxScript dialog: the script that rebuilds an engine object in 3D Studio MAX, from the object-item
// builder of the object's class, shown as one line, copied to the clipboard or saved to a ".ms" file.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include "jejwidgets/export.h"
#include "jserver/object.h"
#include "ui_max_script_dlg.h"

class QFile;

class JEJWIDGETS_API MaxScriptDlg : public QDialog, public Ui_MaxScriptDlg {
  Q_OBJECT

 public:
  MaxScriptDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

namespace JEditor {

class JEJWIDGETS_API MaxScriptDlgImpl : public MaxScriptDlg {
  Q_OBJECT

 public:
  // Modal; the script is read once, here.
  MaxScriptDlgImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~MaxScriptDlgImpl() override;

  QObject* qObject() { return this; }

 protected slots:
  void onCopyClicked();
  void onSaveClicked();

 private:
  void populateEditBox();
  // The chosen file name with ".ms" at its end; empty when the user cancelled.
  QString askFileName();
  // Opens the file to write the script: new, emptied or to append to, as the user answers for an existing
  // file. False when the user cancelled or the file did not open (the user was told).
  bool openForScript(QFile& file);
  void tell(const QString& caption, const QString& text);

  J::Object object_;
  QStringList lines_;
};

}  // namespace JEditor
