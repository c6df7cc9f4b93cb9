// The properties dialog of a particle class: the fx class's "Image", "Color" and "Physics" pages and the
// "Particle" page with the radius and the orientation.
#pragma once

#include "fx_class/fxc_prop_dlg.h"

namespace JEditor {

class FXCParticlePPImpl;

class FXCParticlePropDlg : public FXCPropDlg {
  Q_OBJECT

 public:
  FXCParticlePropDlg(const J::FxClassParticle& particleClass, bool readOnly, const QString& caption,
                     const QPixmap* icon, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~FXCParticlePropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::FxClassParticle particleClass_;
  FXCParticlePPImpl* particle_;
};

}  // namespace JEditor
