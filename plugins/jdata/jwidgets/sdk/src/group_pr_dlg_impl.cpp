/*
 * Titles the name field, prepares the placement from the database field and forwards button clicks
 * to it. Each prepare() call connects the buttons again, so call it once per dialog.
 */
#include "group_pr_dlg_impl.h"

#include <QtWidgets/QButtonGroup>

GroupPRDlgImpl::GroupPRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : PlacementDialog(parent, name, flags, "J_Data/grouppr.html") {}

void GroupPRDlgImpl::prepare() {
  groupName_->setTitle(QStringLiteral("Group Name"));
  placement().prepare(*database_);
  connect(placement().buttons(), &QButtonGroup::idClicked, this, &GroupPRDlgImpl::onRBClicked);
}

void GroupPRDlgImpl::accept() {
  if (groupName_->validate()) QDialog::accept();
}

void GroupPRDlgImpl::onRBClicked(int) { placement().ruleClicked(); }
