/*
 * Checks the name before the dialog may close; a refusal leaves it open for another try. Help is
 * bound in the constructor and released in the destructor.
 */
#include "object_pr_dlg_impl.h"

#include "pr_dialog.h"

ObjectPRDlgImpl::ObjectPRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  JEditor::setUpPreRequisitesDialog(*this, btnHelp_, "J_Data/objectpr.html");
}

ObjectPRDlgImpl::~ObjectPRDlgImpl() { JEditor::DlgHelpers::removeHelp(this); }

void ObjectPRDlgImpl::accept() {
  if (namePR_->validate()) QDialog::accept();
}
