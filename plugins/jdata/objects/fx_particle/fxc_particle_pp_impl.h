// The "Particle" page of a particle class: the start and growth of its radius, in metres, and of its
// orientation, in degrees while the run time keeps radians, each with its spread and distribution. An edit
// writes the whole quantity, the other fields as stored. The aspect-ratio row stays hidden. Reads write
// nothing.
#pragma once

#include "fx_class/number_field.h"
#include "fx_particle/fxc_particle_pp.h"
#include "jserver/fx_class.h"

namespace JEditor {

class FXCParticlePPImpl : public FXCParticlePP {
  Q_OBJECT

 public:
  FXCParticlePPImpl(const J::FxClassParticle& particleClass, bool readOnly, QWidget* parent, const char* name,
                    Qt::WindowFlags flags);
  ~FXCParticlePPImpl() override;

  // One float of the radius or the orientation, as a line edit shows it.
  struct Field;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();

 protected slots:
  virtual void onRICLostFocus();
  virtual void onRIRLostFocus();
  virtual void onRDCLostFocus();
  virtual void onRDRLostFocus();
  virtual void onOICLostFocus();
  virtual void onOIRLostFocus();
  virtual void onODCLostFocus();
  virtual void onODRLostFocus();
  virtual void onRIDChanged();
  virtual void onRDDChanged();
  virtual void onOIDChanged();
  virtual void onODDChanged();
  virtual void onAspectRatioChanged(float ratio);

 private:
  using Spread = J::FxClass::distribution J::FxClass::Dimension<float>::*;

  void editField(const Field& field);
  void editSpread(bool orientation, Spread spread, const FXDistCombo& combo);
  void showField(const Field& field);
  J::FxClass::Dimension<float> dimension(bool orientation) const;
  unsigned int setDimension(bool orientation, const J::FxClass::Dimension<float>& value);

  J::FxClassParticle particleClass_;
  FieldRefusal refusal_;
};

}  // namespace JEditor
