#include "instance_pr_dlg_impl.h"

#include "jewidgets/dlg_helpers.h"
#include "small_icons.h"

InstancePRDlgImpl::InstancePRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  setModal(true);
  JEditor::DlgHelpers::addHelp(this, btnHelp_, "J_Data/instancepr.html");
  setWindowIcon(QIcon(JEditor::newObjectDialogIcon()));
}

InstancePRDlgImpl::~InstancePRDlgImpl() { JEditor::DlgHelpers::removeHelp(this); }

void InstancePRDlgImpl::accept() {
  if (namePR_->validate() && geomPR_->validate()) QDialog::accept();
}
