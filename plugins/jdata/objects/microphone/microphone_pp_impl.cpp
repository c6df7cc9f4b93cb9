/*
 * Carries a microphone's input type, volume and effect override between the J handle and the
 * widgets. onObjectChanged is the read path and fills the widgets without setting off the write
 * slots. Each write slot turns the widget's state into a value, drops it if the microphone already
 * has it, and otherwise stores it and then emits objectChanged.
 */
#include "microphone/microphone_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/j_helpers.h"

namespace JEditor {

namespace {

const char kSimpleText[] = "Simple";
const char kHeadText[] = "Head";

// The text of the type; empty for a type the page does not know.
QString typeText(J::Microphone::InputType type) {
  if (type == J::Microphone::kSimple) return QString::fromLatin1(kSimpleText);
  if (type == J::Microphone::kHead) return QString::fromLatin1(kHeadText);
  return QString();
}

}  // namespace

MicrophonePPImpl::MicrophonePPImpl(const J::Microphone& microphone, bool readOnly, QWidget* parent,
                                   const char* name, Qt::WindowFlags flags)
    : MicrophonePP(parent, name, flags), microphone_(microphone) {
  // Entries from the form are replaced by the two constants, because reading and writing both
  // match on these exact texts.
  comboType_->clear();
  comboType_->addItems({QString::fromLatin1(kSimpleText), QString::fromLatin1(kHeadText)});
  comboEffect_->setClassType(J::AudioEffect::classType());
  comboEffect_->setContext(microphone_);

  // textActivated fires for the user's choice only, so setCurrentIndex in onObjectChanged needs no
  // blocker; the slider and the effect chooser do get one there.
  connect(comboType_, &QComboBox::textActivated, this, &MicrophonePPImpl::onTypeActivated);
  connect(sliderVolume_, &QSlider::valueChanged, this, &MicrophonePPImpl::onChangedVolume);
  connect(comboEffect_, &ClassCombo::selectionChanged, this, &MicrophonePPImpl::onEffectChanged);

  comboType_->setEnabled(!readOnly);
  sliderVolume_->setEnabled(!readOnly);
  comboEffect_->setEnabled(!readOnly);
  onObjectChanged();
}

MicrophonePPImpl::~MicrophonePPImpl() = default;

void MicrophonePPImpl::onObjectChanged() {
  BusyMark busy;
  const QString wanted = typeText(microphone_.inputType());
  // For an unknown type the wanted text is empty, the loop is skipped and the combo keeps the
  // entry it had.
  for (int index = 0; !wanted.isEmpty() && index < comboType_->count(); ++index) {
    if (comboType_->itemText(index) == wanted) comboType_->setCurrentIndex(index);
  }
  const float volume = microphone_.volume();
  {
    // The slider holds whole steps, so its echo would write a rounded level back over the stored
    // one. The label below is set from the exact volume for the same reason.
    const QSignalBlocker quiet(sliderVolume_);
    sliderVolume_->setValue(JHelpers::decibelsToInt(volume, sliderVolume_->minimum(), sliderVolume_->maximum()));
  }
  lblVolume_->setText(JHelpers::volumeText(volume));
  // An override the chooser does not list shows as its null entry: its echo would remove it.
  const QSignalBlocker quietEffect(comboEffect_);
  comboEffect_->setSelection(microphone_.effectOverride());
}

void MicrophonePPImpl::onTypeActivated(const QString& text) {
  // Any text other than "Simple" counts as Head, which is enough while the combo holds just these
  // two entries.
  const J::Microphone::InputType type =
      text == QLatin1String(kSimpleText) ? J::Microphone::kSimple : J::Microphone::kHead;
  {
    BusyMark busy;
    if (type == microphone_.inputType()) return;
    microphone_.setInputType(type);
  }
  // Emitted after the inner block, so the busy mark is already gone when listeners run.
  emit objectChanged(microphone_);
}

void MicrophonePPImpl::onChangedVolume(int) {
  const float level =
      JHelpers::intToDecibels(sliderVolume_->value(), sliderVolume_->minimum(), sliderVolume_->maximum());
  {
    BusyMark busy;
    // A slider move that gives the stored level again ends here, with no write and no signal.
    if (sameFloat(microphone_.volume(), level)) return;
    lblVolume_->setText(JHelpers::volumeText(level));
    microphone_.setVolume(level);
  }
  emit objectChanged(microphone_);
}

void MicrophonePPImpl::onEffectChanged(const J::Object& object) {
  const J::AudioEffect effect = J::AudioEffect::cast(object);
  {
    BusyMark busy;
    // Choosing the override already in place must not announce a change.
    if (effect == microphone_.effectOverride()) return;
    microphone_.setEffectOverride(effect);
  }
  emit objectChanged(microphone_);
  // The override is shown below the microphone in the tree, so the microphone's children have
  // changed as well as its properties.
  emit childrenChanged(microphone_);
}

}  // namespace JEditor
