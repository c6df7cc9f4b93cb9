/*
 * Runs the window side of a properties dialog and leaves the content to JPropsDlgImpl. Gaining
 * activation starts the recording of property changes; losing it or closing ends the recording.
 * Both ways of closing ask canClose() first, end the recording, emit dialogClosed and only then
 * finish.
 */
#include "jejwidgets/j_props_dlg.h"

#include <QtGui/QCloseEvent>

#include "j_props_dlg_impl.h"

namespace JEditor {

namespace {

Qt::WindowFlags dialogFlags(bool modal, Qt::WindowFlags flags) {
  if (modal) return flags;
  return flags | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint;
}

}  // namespace

JPropsDlg::JPropsDlg(const J::Object& object, bool readOnly, const QString& typeText, const QPixmap* icon,
                     QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, dialogFlags(modal, flags)) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  setModal(modal);
  // A modeless dialog deletes itself on close, so it must be created with new and its pointer not
  // used afterwards.
  if (!modal) setAttribute(Qt::WA_DeleteOnClose);
  impl_ = new JPropsDlgImpl(object, readOnly, typeText, icon, this);
  connect(impl_, &JPropsDlgImpl::nameChanged, this, &JPropsDlg::nameChanged);
  connect(impl_, &JPropsDlgImpl::objectChanged, this, &JPropsDlg::objectChanged);
  setSizeGripEnabled(true);
}

// impl_ goes here, while the dialog still exists, because its destructor uses the dialog to remove
// the help.
JPropsDlg::~JPropsDlg() { delete impl_; }

J::Object JPropsDlg::object() const { return impl_->object(); }

bool JPropsDlg::readOnly() const { return impl_->readOnly(); }

void JPropsDlg::addTab(QWidget* page, const QString& label) { impl_->addTab(page, label); }

void JPropsDlg::showTab(const QString& label) { impl_->showTab(label); }

void JPropsDlg::onObjectChanged(const J::Object& object) {
  // While the dialog announces its own change, a notice that comes back to it is ignored.
  if (!emitting_) impl_->onObjectChanged(object);
}

void JPropsDlg::onObjectLifetime(const J::Object& object, bool created) {
  if (created || object != impl_->object()) return;
  // The record is dropped before reject(), whose deactivated() call then adds nothing to the
  // history for a destroyed object.
  impl_->objectDestroyed();
  reject();
}

void JPropsDlg::emitObjectChanged(const J::Object& object) {
  emitting_ = true;
  emit objectChanged(object);
  emitting_ = false;
}

// A close request does not go on to QDialog, which would reject and so announce the close a second time.
void JPropsDlg::closeEvent(QCloseEvent* event) {
  if (!impl_->canClose()) {
    event->ignore();
    return;
  }
  impl_->deactivated();
  const J::Object object = impl_->object();
  emit dialogClosed(object);
  event->accept();
}

void JPropsDlg::reject() {
  if (!impl_->canClose()) return;
  impl_->deactivated();
  const J::Object object = impl_->object();
  emit dialogClosed(object);
  QDialog::reject();
}

void JPropsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  impl_->showEvent();
}

void JPropsDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow())
    impl_->activated();
  else
    impl_->deactivated();
}

}  // namespace JEditor
