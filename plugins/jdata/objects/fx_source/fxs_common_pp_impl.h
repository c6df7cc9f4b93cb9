// The "FxSource" page of every fx source: the fx class sequence it emits (never none: the chooser refuses its
// null entry), its emission rate and its gravity. A new sequence changes the source's row in the tree as well;
// a new gravity changes the extent of the particles, so the boxes of the source's instances are recomputed.
#pragma once

#include "fx_source/fxs_common_pp.h"
#include "jserver/fx_source.h"

namespace JEditor {

class FXSCommonPPImpl : public FXSCommonPP {
  Q_OBJECT

 public:
  FXSCommonPPImpl(const J::FxSource& source, bool readOnly, QWidget* parent, const char* name,
                  Qt::WindowFlags flags);
  ~FXSCommonPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads the sequence, gravity and rate from the source again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onFXCSeqChanged(const J::Object& chosen);
  void onGravityChanged(const Maths::Vec3f& gravity);
  void onGenerationRateChanged(float rate);

 private:
  J::FxSource source_;
};

}  // namespace JEditor
