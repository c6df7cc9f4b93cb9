/*
 * Sets up the dialog from its generated form with its help page, holds OK back until both fields
 * validate, and removes the help on destruction.
 */
#include "instance_pr_dlg_impl.h"

#include "pr_dialog.h"

InstancePRDlgImpl::InstancePRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  JEditor::setUpPreRequisitesDialog(*this, btnHelp_, "J_Data/instancepr.html");
}

InstancePRDlgImpl::~InstancePRDlgImpl() { JEditor::DlgHelpers::removeHelp(this); }

void InstancePRDlgImpl::accept() {
  if (namePR_->validate() && geomPR_->validate()) QDialog::accept();
}
