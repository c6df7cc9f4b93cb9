/*
 * Fills in the titles, the first geometry type and the placement controls, then passes button
 * clicks on to the placement. Geometry builders must be added before prepare(), since
 * selectFirst() does nothing on an empty list. Call prepare() once per dialog, as each call
 * connects the buttons again.
 */
#include "group_inst_pr_dlg_impl.h"

#include <QtWidgets/QButtonGroup>

GroupInstPRDlgImpl::GroupInstPRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : PlacementDialog(parent, name, flags, "J_Data/groupinstpr.html") {
  connect(groupName_, &NamePR::lostFocus, this, &GroupInstPRDlgImpl::onGroupLostFocus);
}

void GroupInstPRDlgImpl::prepare() {
  groupName_->setTitle(QStringLiteral("Group Name"));
  instName_->setTitle(QStringLiteral("Instance Name"));
  instGeom_->selectFirst();
  placement().prepare(*database_);
  connect(placement().buttons(), &QButtonGroup::idClicked, this, &GroupInstPRDlgImpl::onRBClicked);
}

void GroupInstPRDlgImpl::accept() {
  if (groupName_->validate() && instName_->validate() && instGeom_->validate()) QDialog::accept();
}

void GroupInstPRDlgImpl::onRBClicked(int) { placement().ruleClicked(); }

void GroupInstPRDlgImpl::onGroupLostFocus() {
  if (instName_->text().isEmpty()) instName_->setText(groupName_->text());
}
