/*
 * Adds the particle page to the fx class dialog and links the two: an edit on the page leaves
 * through the dialog's emitObjectChanged, and a change reported to the dialog is passed down to
 * the page.
 */
#include "fx_particle/fxc_particle_prop_dlg.h"

#include "fx_particle/fxc_particle_pp_impl.h"

namespace JEditor {

FXCParticlePropDlg::FXCParticlePropDlg(const J::FxClassParticle& particleClass, bool readOnly, const QString& caption,
                                       const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                       Qt::WindowFlags flags)
    : FXCPropDlg(particleClass, readOnly, caption, icon, parent, name, modal, flags), particleClass_(particleClass) {
  particle_ = new FXCParticlePPImpl(particleClass_, readOnly, nullptr, "FXCParticlePPImpl", Qt::WindowFlags());
  connect(particle_, &FXCParticlePPImpl::objectChanged, this, &FXCParticlePropDlg::emitObjectChanged);
  addTab(particle_, QStringLiteral("P&article"));
  setHelpPage("J_Data/fxclassparticle.html");
}

FXCParticlePropDlg::~FXCParticlePropDlg() = default;

void FXCParticlePropDlg::onObjectChanged(const J::Object& object) {
  // Changes that isOwnChange turns down touch no page; otherwise the base dialog refreshes first,
  // then the particle page.
  if (!isOwnChange(object)) return;
  FXCPropDlg::onObjectChanged(object);
  particle_->onObjectChanged();
}

}  // namespace JEditor
