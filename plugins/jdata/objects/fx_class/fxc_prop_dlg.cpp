/*
 * Puts three pages over one fx class into tabs and joins them to the rest of the editor in both
 * directions. What a page reports goes out through the dialog's own signals, while a change made
 * elsewhere comes in through onObjectChanged, which updates the base dialog before the pages.
 * Changes that arrive while the dialog itself is emitting are dropped, so an edit on one page does
 * not come back as a re-read of all three.
 */
#include "fx_class/fxc_prop_dlg.h"

#include <QtCore/QEvent>

#include "common/help_page.h"
#include "fx_class/fxc_color_pp_impl.h"
#include "fx_class/fxc_image_pp_impl.h"
#include "fx_class/fxc_physics_pp_impl.h"

namespace JEditor {

FXCPropDlg::FXCPropDlg(const J::FxClass& fxClass, bool readOnly, const QString& caption, const QPixmap* icon,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : JPropsDlg(fxClass, readOnly, caption, icon, parent, name, modal, flags), object_(fxClass) {
  image_ = new FXCImagePPImpl(fxClass, readOnly, nullptr, "FXCImagePPImpl", Qt::WindowFlags());
  color_ = new FXCColorPPImpl(fxClass, readOnly, nullptr, "FXCColorPPImpl", Qt::WindowFlags());
  physics_ = new FXCPhysicsPPImpl(fxClass, readOnly, nullptr, "FXCPhysicsPPImpl", Qt::WindowFlags());
  connect(image_, &FXCImagePPImpl::objectChanged, this, &FXCPropDlg::emitObjectChanged);
  connect(image_, &FXCImagePPImpl::childrenChanged, this, &FXCPropDlg::childrenChanged);
  connect(color_, &FXCColorPPImpl::objectChanged, this, &FXCPropDlg::emitObjectChanged);
  connect(physics_, &FXCPhysicsPPImpl::objectChanged, this, &FXCPropDlg::emitObjectChanged);
  // The view shows in the screen only while the dialog is open, however it closes.
  connect(this, &FXCPropDlg::dialogClosed, this, &FXCPropDlg::closeView);
  addTab(image_, QStringLiteral("&Image"));
  addTab(color_, QStringLiteral("&Color"));
  addTab(physics_, QStringLiteral("&Physics"));
}

FXCPropDlg::~FXCPropDlg() = default;

void FXCPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  JPropsDlg::onObjectChanged(object);
  image_->onObjectChanged();
  color_->onObjectChanged();
  physics_->onObjectChanged();
}

void FXCPropDlg::changeEvent(QEvent* event) {
  // Qt reports the activation change after the fact, so isActiveWindow() gives the new state and
  // its negation the old one: on leaving the dialog it is false and the page receives true.
  if (event->type() == QEvent::ActivationChange) image_->windowActivationChange(!isActiveWindow());
  JPropsDlg::changeEvent(event);
}

bool FXCPropDlg::isOwnChange(const J::Object& changed) const { return changed == object_ && !emitting(); }

void FXCPropDlg::setHelpPage(const char* file) {
  bindHelpPage(this, file);
}

void FXCPropDlg::closeView() { image_->closeTextureView(); }

}  // namespace JEditor
