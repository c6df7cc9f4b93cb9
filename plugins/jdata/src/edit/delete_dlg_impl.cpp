/*
 * Fills the deletion question from texts the caller has prepared; it deletes nothing itself, and
 * the answer is the dialog's result.
 */
#include "edit/delete_dlg_impl.h"

#include "jewidgets/dlg_helpers.h"
#include "ui_delete_dlg.h"

namespace JEditor {

DeleteDlgImpl::DeleteDlgImpl(const QString& object, const QStringList& affected, const QStringList& users,
                             QWidget* parent)
    : QDialog(parent), ui_(new Ui::DeleteDlg) {
  ui_->setupUi(this);
  setObjectName(QStringLiteral("DeleteDlg"));
  ui_->lblQuestion_->setText(tr("Delete %1?").arg(object));
  // The object heads the list, so the caller passes only the others.
  ui_->lstAffected_->addItems(QStringList{object} + affected);
  ui_->lstUsers_->addItems(users);
  // Without users both the heading and the list disappear.
  ui_->lblUsers_->setVisible(!users.isEmpty());
  ui_->lstUsers_->setVisible(!users.isEmpty());
  DlgHelpers::addHelp(this, ui_->btnHelp_, "J_Data/delete.html");
}

DeleteDlgImpl::~DeleteDlgImpl() = default;

}  // namespace JEditor
