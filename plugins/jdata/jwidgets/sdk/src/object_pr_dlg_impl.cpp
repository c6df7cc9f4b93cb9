#include "object_pr_dlg_impl.h"

#include "jewidgets/dlg_helpers.h"
#include "small_icons.h"

ObjectPRDlgImpl::ObjectPRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  setModal(true);
  JEditor::DlgHelpers::addHelp(this, btnHelp_, "J_Data/objectpr.html");
  setWindowIcon(QIcon(JEditor::newObjectDialogIcon()));
}

ObjectPRDlgImpl::~ObjectPRDlgImpl() { JEditor::DlgHelpers::removeHelp(this); }

void ObjectPRDlgImpl::accept() {
  if (namePR_->validate()) QDialog::accept();
}
