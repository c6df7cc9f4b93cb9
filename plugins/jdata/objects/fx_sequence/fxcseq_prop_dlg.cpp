/*
 * Joins the sequence page to the dialog: the page's changes go out through the dialog's signals,
 * and changes from outside make the page read again. The two directions are kept apart, because a
 * re-read drops the chosen row.
 */
#include "fx_sequence/fxcseq_prop_dlg.h"

#include "common/help_page.h"
#include "fx_sequence/fxcseq_pp_impl.h"

namespace JEditor {

FXCSeqPropDlg::FXCSeqPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                             QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : JPropsDlg(object, readOnly, caption, icon, parent, name, modal, flags), object_(object) {
  page_ = new FXCSeqPPImpl(J::FxClassSequence::cast(object_), readOnly, nullptr, "FXCSeqPPImpl", Qt::WindowFlags());
  connect(page_, &FXCSeqPPImpl::objectChanged, this, &FXCSeqPropDlg::emitObjectChanged);
  // The classes an entry uses show below the sequence in the tree.
  connect(page_, &FXCSeqPPImpl::childrenChanged, this, &FXCSeqPropDlg::relayChildrenChanged);
  addTab(page_, QStringLiteral("&FxClassSequence"));
  bindHelpPage(this, "J_Data/fxclasssequence.html");
}

FXCSeqPropDlg::~FXCSeqPropDlg() = default;

void FXCSeqPropDlg::relayChildrenChanged(const J::Object& object) {
  // The flag covers answers that arrive while the emit runs, as they do over direct connections.
  relayingChildren_ = true;
  emit childrenChanged(object);
  relayingChildren_ = false;
}

void FXCSeqPropDlg::onObjectChanged(const J::Object& object) {
  // Changes the page reported itself stop here; it already shows them, and reading again would
  // also discard a new row not stored yet.
  if (!(object == object_) || emitting() || relayingChildren_) return;
  JPropsDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
