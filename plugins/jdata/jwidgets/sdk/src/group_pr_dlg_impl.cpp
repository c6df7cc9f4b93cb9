#include "group_pr_dlg_impl.h"

#include <QtWidgets/QButtonGroup>

#include "jewidgets/dlg_helpers.h"
#include "small_icons.h"

GroupPRDlgImpl::GroupPRDlgImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  placement_ = std::make_unique<JEditor::Placement>(this, rbPickPoint_, rbHalfPickPoint_, rbDistFromCamera_,
                                                    fedtDistFromCamera_);
  if (name) setObjectName(QString::fromUtf8(name));
  setModal(true);
  JEditor::DlgHelpers::addHelp(this, btnHelp_, "J_Data/grouppr.html");
  setWindowIcon(QIcon(JEditor::newObjectDialogIcon()));
}

GroupPRDlgImpl::~GroupPRDlgImpl() { JEditor::DlgHelpers::removeHelp(this); }

void GroupPRDlgImpl::prepare() {
  groupName_->setTitle(QStringLiteral("Group Name"));
  placement_->prepare(*database_);
  connect(placement_->buttons(), &QButtonGroup::idClicked, this, &GroupPRDlgImpl::onRBClicked);
}

void GroupPRDlgImpl::accept() {
  if (groupName_->validate()) QDialog::accept();
}

void GroupPRDlgImpl::onRBClicked(int) { placement_->ruleClicked(); }
