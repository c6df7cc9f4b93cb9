#include "group_inst_pr_dlg_impl.h"

#include <QtWidgets/QButtonGroup>

#include "jewidgets/dlg_helpers.h"
#include "small_icons.h"

GroupInstPRDlgImpl::GroupInstPRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  placement_ = std::make_unique<JEditor::Placement>(this, rbPickPoint_, rbHalfPickPoint_, rbDistFromCamera_,
                                                    fedtDistFromCamera_);
  if (name) setObjectName(QString::fromUtf8(name));
  setModal(true);
  JEditor::DlgHelpers::addHelp(this, btnHelp_, "J_Data/groupinstpr.html");
  setWindowIcon(QIcon(JEditor::newObjectDialogIcon()));
  connect(groupName_, &NamePR::lostFocus, this, &GroupInstPRDlgImpl::onGroupLostFocus);
}

GroupInstPRDlgImpl::~GroupInstPRDlgImpl() { JEditor::DlgHelpers::removeHelp(this); }

void GroupInstPRDlgImpl::prepare() {
  groupName_->setTitle(QStringLiteral("Group Name"));
  instName_->setTitle(QStringLiteral("Instance Name"));
  instGeom_->selectFirst();
  placement_->prepare(*database_);
  connect(placement_->buttons(), &QButtonGroup::idClicked, this, &GroupInstPRDlgImpl::onRBClicked);
}

void GroupInstPRDlgImpl::accept() {
  if (groupName_->validate() && instName_->validate() && instGeom_->validate()) QDialog::accept();
}

void GroupInstPRDlgImpl::onRBClicked(int) { placement_->ruleClicked(); }

void GroupInstPRDlgImpl::onGroupLostFocus() {
  if (instName_->text().isEmpty()) instName_->setText(groupName_->text());
}
