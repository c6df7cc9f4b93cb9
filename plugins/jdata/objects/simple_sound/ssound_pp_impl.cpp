/*
 * Edits a simple sound directly: each control's handler compares the new value with the sound,
 * writes it only if it differs, and then emits objectChanged. Effect and clip changes also emit
 * childrenChanged, since those two objects are the sound's children in the tree. The way back is
 * onObjectChanged(), which loads the controls from the sound without causing a write. The
 * comparisons and the signal blockers together keep these two directions from feeding each other.
 */
#include "simple_sound/ssound_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jeplugcore/audio_mgr.h"
#include "jewidgets/j_helpers.h"
#include "jserver/clip.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "simple_sound/audio_clip_filter.h"

namespace JEditor {

namespace {

// Seconds, from none up to about eleven days, on a scale of 10^-4 to 10^6 that starts at tens.
constexpr float kMaxFade = 1000000.0f;
constexpr int kMinFadeExponent = -4;
constexpr int kMaxFadeExponent = 6;
constexpr int kFirstFadeExponent = 1;

// The audio clip that holds the sample, or an invalid handle.
J::Clip clipOf(const J::Sample& sample) {
  // A sample gives only its clip's name, so the clip is looked up by that name among the "audio"
  // ones.
  return sample.valid() ? J::Clip::find(sample.clipName(), "audio") : J::Clip();
}

// The ambient sound of the environment of the zone that the editor's listening microphone stands in; an
// invalid handle without the audio tool, its microphone or any link on the way.
J::SimpleSound currentAmbientSound() {
  AudioMgr* audio = getAudio();
  if (!audio) return J::SimpleSound();
  BusyMark busy;
  const J::Group group = audio->microphone().group();
  const J::Zone zone = group.valid() ? group.zone() : J::Zone();
  const J::Environment environment = zone.valid() ? zone.environment() : J::Environment();
  return environment.valid() ? environment.ambientSound() : J::SimpleSound();
}

}  // namespace

// The order matters: ranges, filters and contexts are set first, then the signals are connected,
// and onObjectChanged() loads the values last. That first load therefore already runs with the
// handlers connected and relies on the same protection as later ones. Read-only disables just the
// controls that write to the sound.
SSoundPPImpl::SSoundPPImpl(const J::SimpleSound& sound, bool readOnly, QWidget* parent, const char* name,
                           Qt::WindowFlags flags)
    : SimpleSoundPP(parent, name, flags), sound_(sound) {
  fssFadeIn_->setup(0.0f, kMaxFade, kMinFadeExponent, kMaxFadeExponent, kFirstFadeExponent);
  fssFadeOut_->setup(0.0f, kMaxFade, kMinFadeExponent, kMaxFadeExponent, kFirstFadeExponent);
  comboEffect_->setClassType(J::AudioEffect::classType());
  comboEffect_->setContext(sound_);
  // The filter first: the class type fills the list.
  comboClip_->setFilter(new AudioClipFilter);
  comboClip_->hideBox();
  comboClip_->setClassType(J::Clip::classType());
  comboClip_->setContext(sound_);

  connect(fssFadeIn_, &FloatScaledSlider::valueChanged, this, &SSoundPPImpl::onFadeInChanged);
  connect(fssFadeOut_, &FloatScaledSlider::valueChanged, this, &SSoundPPImpl::onFadeOutChanged);
  connect(comboEffect_, &ClassCombo::selectionChanged, this, &SSoundPPImpl::onEffectChanged);
  connect(comboClip_, &ClassCombo::selectionChanged, this, &SSoundPPImpl::onClipChanged);
  connect(sliderVolume_, &QSlider::valueChanged, this, &SSoundPPImpl::onChangedVolume);
  connect(btnPlay_, &QPushButton::clicked, this, &SSoundPPImpl::onPlayClicked);
  connect(btnStop_, &QPushButton::clicked, this, &SSoundPPImpl::onStopClicked);

  fssFadeIn_->setEnabled(!readOnly);
  fssFadeOut_->setEnabled(!readOnly);
  sliderVolume_->setEnabled(!readOnly);
  comboEffect_->setEnabled(!readOnly);
  comboClip_->setEnabled(!readOnly);
  // The validity test keeps an invalid sound from being matched with the invalid handle that
  // stands for "no ambient sound".
  if (sound_.valid() && sound_ == currentAmbientSound()) chkLooping_->setChecked(true);
  onObjectChanged();
}

SSoundPPImpl::~SSoundPPImpl() {
  // The ambient sound is looked up again here, as the microphone may have moved to another zone
  // since the page opened.
  if (sound_.playing() && sound_ != currentAmbientSound()) sound_.stop();
}

void SSoundPPImpl::onObjectChanged() {
  {
    BusyMark busy;
    // The fade sliders are not blocked: if they signal, the handler finds the value equal to the
    // sound's and returns.
    fssFadeIn_->setValue(sound_.fadeIn());
    fssFadeOut_->setValue(sound_.fadeOut());
    const float volume = sound_.volume();
    {
      // The slider has whole positions, so its value seldom maps back to the exact level.
      // Unblocked, onChangedVolume() would write that rounded level to the sound.
      const QSignalBlocker quiet(sliderVolume_);
      sliderVolume_->setValue(JHelpers::decibelsToInt(volume, sliderVolume_->minimum(), sliderVolume_->maximum()));
    }
    lblVolume_->setText(JHelpers::volumeText(volume));
    // What the choosers do not list shows as their null entry: their echo would remove it from the sound.
    const QSignalBlocker quietEffect(comboEffect_);
    comboEffect_->setSelection(sound_.audioEffect());
    const QSignalBlocker quietClip(comboClip_);
    comboClip_->setSelection(clipOf(sound_.sample()));
  }
  // Called directly because the blocked clip chooser does not trigger onClipChanged().
  showSample();
}

void SSoundPPImpl::showSample() {
  BusyMark busy;
  // Reads the chooser, not the sound: a clip that the chooser cannot list leaves the fields empty
  // although the sound still has its sample.
  const J::Clip clip = J::Clip::cast(comboClip_->selection());
  const J::Sample sample = clip.valid() ? J::Sample(clip) : J::Sample();
  if (!sample.valid()) {
    for (QLineEdit* field : {edtDuration_, edtRate_, edtDepth_, edtVoiceCount_, edtMimeType_}) field->clear();
    return;
  }
  edtDuration_->setText(QString::number(double(sample.duration()), 'g', 6));
  edtRate_->setText(QString::number(sample.rate()));
  edtDepth_->setText(QString::number(sample.depth()));
  edtVoiceCount_->setText(QString::number(sample.voiceCount()));
  edtMimeType_->setText(QString::fromUtf8(static_cast<const char*>(clip.mimeType())));
}

void SSoundPPImpl::onFadeInChanged(float value) {
  {
    BusyMark busy;
    if (sameFloat(sound_.fadeIn(), value)) return;
    // setFade() takes both times, so the other one is read from the sound and passed back
    // unchanged.
    sound_.setFade(value, sound_.fadeOut());
  }
  // Sent after the inner block, when the busy mark has ended, so that listeners do not run under
  // it; the other handlers do the same.
  emit objectChanged(sound_);
}

void SSoundPPImpl::onFadeOutChanged(float value) {
  {
    BusyMark busy;
    if (sameFloat(sound_.fadeOut(), value)) return;
    sound_.setFade(sound_.fadeIn(), value);
  }
  emit objectChanged(sound_);
}

void SSoundPPImpl::onChangedVolume(int) {
  const float level =
      JHelpers::intToDecibels(sliderVolume_->value(), sliderVolume_->minimum(), sliderVolume_->maximum());
  {
    BusyMark busy;
    // Moving the slider to a position that gives the stored level again changes nothing and emits
    // nothing.
    if (sameFloat(sound_.volume(), level)) return;
    lblVolume_->setText(JHelpers::volumeText(level));
    sound_.setVolume(level);
  }
  emit objectChanged(sound_);
}

void SSoundPPImpl::onEffectChanged(const J::Object& object) {
  const J::AudioEffect effect = J::AudioEffect::cast(object);
  {
    BusyMark busy;
    // The null entry gives an invalid effect; if the sound has one, this differs and the effect is
    // removed.
    if (effect == sound_.audioEffect()) return;
    sound_.setAudioEffect(effect);
  }
  emit objectChanged(sound_);
  emit childrenChanged(sound_);
}

void SSoundPPImpl::onClipChanged(const J::Object& object) {
  const J::Clip clip = J::Clip::cast(object);
  bool changed = false;
  {
    BusyMark busy;
    // Clips are compared, not samples, because the chooser deals in clips. The flag carries the
    // result out of the busy block.
    if (clip != clipOf(sound_.sample())) {
      sound_.setSample(J::Sample(clip));
      changed = true;
    }
  }
  if (changed) {
    emit objectChanged(sound_);
    emit childrenChanged(sound_);
  }
  // Runs even when the sound was not changed, so that the fields match the chooser in either case.
  showSample();
}

void SSoundPPImpl::onPlayClicked() {
  const bool looping = chkLooping_->isChecked();
  // A looping sound does not end by itself, so Play stays disabled until Stop enables it again. A
  // single play leaves the button usable.
  if (looping) btnPlay_->setEnabled(false);
  sound_.play(looping, false);
}

void SSoundPPImpl::onStopClicked() {
  if (sound_.playing()) sound_.stop();
  // Enabled whether or not the sound was still playing, since it may have been stopped elsewhere.
  btnPlay_->setEnabled(true);
}

}  // namespace JEditor
