/*
 * Lets the user choose an environment's audio effect and ambient sound, writing a choice at once
 * and announcing it as a change of both the object and its children. Loading selects the stored
 * objects in the same choosers, so a flag tells that echo from a user's choice.
 */
#include "environment/env_sound_pp_impl.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/class_combo.h"
#include "jserver/audio_effect.h"
#include "jserver/simple_sound.h"

namespace JEditor {

EnvSoundPPImpl::EnvSoundPPImpl(const J::Object& environment, bool readOnly, QWidget* parent, const char* name,
                               Qt::WindowFlags flags)
    : EnvSoundPP(parent, name, flags), environment_(J::Environment::cast(environment)) {
  // Class and context are set before the signals are connected and the first selection is made, so
  // this preparation cannot reach the slots.
  comboEffect_->setClassType(J::AudioEffect::classType());
  comboEffect_->setContext(environment_);
  comboSound_->setClassType(J::SimpleSound::classType());
  comboSound_->setContext(environment_);
  connect(comboEffect_, &ClassCombo::selectionChanged, this, &EnvSoundPPImpl::onEffectChanged);
  connect(comboSound_, &ClassCombo::selectionChanged, this, &EnvSoundPPImpl::onAmbientSoundChanged);
  comboEffect_->setEnabled(!readOnly);
  comboSound_->setEnabled(!readOnly);
  onObjectChanged();
}

EnvSoundPPImpl::~EnvSoundPPImpl() = default;

void EnvSoundPPImpl::onObjectChanged() {
  BusyMark busy;
  // Raised around both selections; otherwise their signals would be taken for choices.
  loading_ = true;
  comboEffect_->setSelection(environment_.audioEffect());
  comboSound_->setSelection(environment_.ambientSound());
  loading_ = false;
}

void EnvSoundPPImpl::onEffectChanged(const J::Object& chosen) {
  if (loading_) return;
  {
    BusyMark busy;
    const J::AudioEffect effect = J::AudioEffect::cast(chosen);
    // Choosing the object already in place returns before announce, so the tree is not told to
    // rebuild its children for nothing.
    if (effect == environment_.audioEffect()) return;
    environment_.setAudioEffect(effect);
  }
  announce();
}

void EnvSoundPPImpl::onAmbientSoundChanged(const J::Object& chosen) {
  if (loading_) return;
  {
    BusyMark busy;
    const J::SimpleSound sound = J::SimpleSound::cast(chosen);
    if (sound == environment_.ambientSound()) return;
    environment_.setAmbientSound(sound);
  }
  announce();
}

void EnvSoundPPImpl::announce() {
  emit objectChanged(environment_);
  emit childrenChanged(environment_);
}

}  // namespace JEditor
