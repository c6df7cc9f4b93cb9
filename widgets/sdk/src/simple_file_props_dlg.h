// The file properties dialog behind SimpleFileProps: the form with the file's name, the "Read Only" box and
// the Help and OK buttons, and the dialog that sets the box up and binds its help page.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_simple_file_props_dlg.h"

class SimpleFilePropsDlg : public QDialog, public Ui_SimpleFilePropsDlg {
  Q_OBJECT

 public:
  SimpleFilePropsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

namespace JEditor {

class SimpleFilePropsDlgImpl : public SimpleFilePropsDlg {
  Q_OBJECT

 public:
  SimpleFilePropsDlgImpl(bool readOnlyDialog, QWidget* parent, const char* name, bool modal,
                         Qt::WindowFlags flags);
  ~SimpleFilePropsDlgImpl() override;

  // Bit 0 tells whether the user may change the box; it is enabled only then and when not read-only.
  void setCanChangeReadOnly(unsigned int canChange);

 private slots:
  void onReadOnlyToggled(bool on);

 private:
  void enableReadOnlyBox();

  bool canChangeReadOnly_ = false;
  bool readOnlyDialog_;
};

}  // namespace JEditor
