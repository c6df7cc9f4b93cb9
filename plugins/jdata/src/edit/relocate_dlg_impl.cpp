/*
 * Fills the generated form with the object's text and the file names, and hands back the row
 * picked; a double click accepts like the OK path.
 */
#include "edit/relocate_dlg_impl.h"

#include "jewidgets/dlg_helpers.h"
#include "ui_relocate_dlg.h"

namespace JEditor {

RelocateDlgImpl::RelocateDlgImpl(const QString& object, const QStringList& files, QWidget* parent)
    : QDialog(parent), ui_(new Ui::RelocateDlg) {
  ui_->setupUi(this);
  ui_->lblObject_->setText(tr("Move %1 to the file:").arg(object));
  ui_->lstFiles_->addItems(files);
  if (!files.isEmpty()) ui_->lstFiles_->setCurrentRow(0);
  connect(ui_->lstFiles_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  DlgHelpers::addHelp(this, ui_->btnHelp_, "J_Data/relocate.html");
}

// Defined here, where Ui::RelocateDlg is a complete type, because the unique_ptr must be able to
// delete it.
RelocateDlgImpl::~RelocateDlgImpl() = default;

int RelocateDlgImpl::chosen() const { return ui_->lstFiles_->currentRow(); }

}  // namespace JEditor
