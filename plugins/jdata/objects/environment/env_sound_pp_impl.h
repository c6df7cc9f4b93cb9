// The "Sound" page of an environment: the ambient simple sound and the audio effect, each chosen among the
// objects of its class in the open databases (or none).
#pragma once

#include "environment/env_sound_pp.h"
#include "jserver/environment.h"

namespace JEditor {

class EnvSoundPPImpl : public EnvSoundPP {
  Q_OBJECT

 public:
  EnvSoundPPImpl(const J::Object& environment, bool readOnly, QWidget* parent, const char* name,
                 Qt::WindowFlags flags);
  ~EnvSoundPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Selects the effect and the ambient sound again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onEffectChanged(const J::Object& chosen);
  void onAmbientSoundChanged(const J::Object& chosen);

 private:
  void announce();

  J::Environment environment_;
  // Set while the page selects in the choosers itself: their echo of it is no choice.
  bool loading_ = false;
};

}  // namespace JEditor
