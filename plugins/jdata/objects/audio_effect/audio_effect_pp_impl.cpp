/*
 * Keeps three widgets in step with one engine audio effect, in both directions. Loading runs from
 * onObjectChanged through showEffect to the widget of the kind's parameter; editing runs from a
 * combo's choice or the value field's loss of focus to a setter on effect_, then to objectChanged.
 * Both directions share loading_, which makes the edit slots return while the page fills its own
 * widgets, and shownValue_, the text a typed pitch is compared with. The signal goes out last, so
 * a listener that reloads the page reads the finished state.
 */
#include "audio_effect/audio_effect_pp_impl.h"

#include <QtCore/QLocale>
#include <QtGui/QValidator>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/msg_j_bad_value.h"

namespace JEditor {

namespace {

// The numbers that effect() returns and setEffect() takes. They are not rows of the kind combo:
// the reverb is row 2 there but number 3 here, so the slots go by the row's text and not by its
// index.
constexpr unsigned int kNoEffect = 0;
constexpr unsigned int kPitchShift = 1;
constexpr unsigned int kReverb = 3;
// Where each kind keeps its parameter: the pitch as a float, the reverb's preset as an int.
constexpr unsigned int kPitchParameter = 0;
constexpr unsigned int kPresetParameter = 1;

const char kNoneText[] = "<none>";
const char kPitchText[] = "Pitch Shift";
const char kReverbText[] = "Reverb";
const char kValueName[] = "Value";

// The number is what the engine's integer parameter holds; the name is both the combo's text and
// the key that leads back to the number, so names must stay unique.
struct ReverbPreset {
  const char* name;
  int number;
};

// The reverb's rooms by their preset numbers, ended by a null name.
const ReverbPreset kReverbPresets[] = {
    {"Generic", 0},       {"Padded Cell", 1},  {"Room", 2},
    {"Bathroom", 3},      {"Living Room", 4},  {"Stone Room", 5},
    {"Auditorium", 6},    {"Concert Hall", 7}, {"Cave", 8},
    {"Arena", 9},         {"Hangar", 10},      {"Carpeted Hallway", 11},
    {"Hallway", 12},      {"Stone Corridor", 13}, {"Alley", 14},
    {"Forest", 15},       {"City", 16},        {"Mountains", 17},
    {"Quarry", 18},       {"Plain", 19},       {"Parking Lot", 20},
    {"Sewer Pipe", 21},   {"Underwater", 22},  {nullptr, 0},
};

// The loop stops at the null name before comparing, so the end entry's 0 is never matched. 10
// gives "Hangar"; a number outside 0 to 22 gives null.
const ReverbPreset* presetNumbered(int number) {
  for (const ReverbPreset* at = kReverbPresets; at->name; ++at) {
    if (at->number == number) return at;
  }
  return nullptr;
}

const ReverbPreset* presetNamed(const QString& name) {
  for (const ReverbPreset* at = kReverbPresets; at->name; ++at) {
    if (name == QLatin1String(at->name)) return at;
  }
  return nullptr;
}

// "<none>" first, then the rooms' names by character code.
QStringList presetNames() {
  QStringList names;
  for (const ReverbPreset* at = kReverbPresets; at->name; ++at) names.append(QString::fromLatin1(at->name));
  names.sort();
  names.prepend(QString::fromLatin1(kNoneText));
  return names;
}

QString pitchText(float pitch) { return QString::number(double(pitch), 'g', 6); }

}  // namespace

AudioEffectPPImpl::AudioEffectPPImpl(const J::AudioEffect& effect, bool readOnly, QWidget* parent, const char* name,
                                     Qt::WindowFlags flags)
    : AudioEffectPP(parent, name, flags), effect_(effect), readOnly_(readOnly) {
  comboEffect_->clear();
  comboEffect_->addItems({QString::fromLatin1(kNoneText), QString::fromLatin1(kPitchText),
                          QString::fromLatin1(kReverbText)});
  comboReverb_->clear();
  comboReverb_->addItems(presetNames());
  // Qt sends activated only for a user's choice, but also when the current row is chosen again, so
  // the slots must cope with a choice that changes nothing.
  connect(comboEffect_, qOverload<int>(&QComboBox::activated), this, &AudioEffectPPImpl::onEffectActivated);
  connect(comboReverb_, qOverload<int>(&QComboBox::activated), this, &AudioEffectPPImpl::onReverbActivated);
  connect(edtValue_, &FocusLineEdit::lostFocus, this, &AudioEffectPPImpl::onValueLostFocus);
  for (QWidget* editor : {static_cast<QWidget*>(comboEffect_), static_cast<QWidget*>(comboReverb_),
                          static_cast<QWidget*>(edtValue_)}) {
    editor->setEnabled(!readOnly_);
  }
  auto* validator = new QDoubleValidator(this);
  // The same locale as the parsing in onValueLostFocus, so the decimal sign is a point in both,
  // whatever the system's language.
  validator->setLocale(QLocale::c());
  edtValue_->setValidator(validator);
  // Comes last because setCurrentText on a list combo selects only an entry that already exists.
  onObjectChanged();
}

AudioEffectPPImpl::~AudioEffectPPImpl() = default;

void AudioEffectPPImpl::onObjectChanged() {
  loading_ = true;
  {
    BusyMark busy;
    const unsigned int number = effect_.effect();
    showEffect(number);
    if (number == kPitchShift) {
      showValueText(pitchText(effect_.floatEffectParameter(kPitchParameter, 0)));
    } else if (number == kReverb) {
      // The preset is kept as an integer: read as a float it would always be the first room.
      const ReverbPreset* preset = presetNumbered(effect_.intEffectParameter(kPresetParameter, 0));
      if (preset) {
        comboReverb_->setCurrentText(QString::fromLatin1(preset->name));
      } else {
        comboReverb_->setCurrentIndex(0);
      }
    }
  }
  loading_ = false;
}

// Callers set loading_ first: disabling a field that has the focus takes the focus away, and the
// slot for that must not treat the cleared text as an edit.
void AudioEffectPPImpl::clearValueWidgets() {
  edtValue_->setEnabled(false);
  showValueText(QString());
  comboReverb_->setEnabled(false);
  comboReverb_->setCurrentIndex(0);
}

void AudioEffectPPImpl::showValueText(const QString& text) {
  edtValue_->setText(text);
  shownValue_ = text;
}

// Clearing both value widgets first means that each branch has to enable only its own, and that no
// value of the former kind stays visible.
void AudioEffectPPImpl::showEffect(unsigned int number) {
  clearValueWidgets();
  if (number == kNoEffect) {
    comboEffect_->setCurrentText(QString::fromLatin1(kNoneText));
  } else if (number == kPitchShift) {
    comboEffect_->setCurrentText(QString::fromLatin1(kPitchText));
    edtValue_->setEnabled(!readOnly_);
  } else if (number == kReverb) {
    comboEffect_->setCurrentText(QString::fromLatin1(kReverbText));
    comboReverb_->setEnabled(!readOnly_);
  }
}

void AudioEffectPPImpl::onEffectActivated(int) {
  if (loading_) return;
  const QString text = comboEffect_->currentText();
  if (text == QLatin1String(kNoneText)) {
    switchToNone();
  } else if (text == QLatin1String(kPitchText)) {
    switchToPitch();
  } else {
    switchToReverb();
  }
}

void AudioEffectPPImpl::switchToNone() {
  // Only the effect's number is changed here; the parameters in the engine are left alone.
  if (effect_.effect() == kNoEffect) return;
  effect_.setEffect(kNoEffect);
  loading_ = true;
  clearValueWidgets();
  loading_ = false;
  emit objectChanged(effect_);
}

void AudioEffectPPImpl::switchToPitch() {
  // Without this return, choosing the current kind again would reset the user's pitch to 0.
  if (effect_.effect() == kPitchShift) return;
  effect_.setEffect(kPitchShift);
  loading_ = true;
  clearValueWidgets();
  edtValue_->setEnabled(!readOnly_);
  // The same text that pitchText gives for 0.0f, so a later reload shows no difference.
  showValueText(QStringLiteral("0"));
  effect_.setIntEffectParameter(kPitchParameter, 0, 0);
  // The engine keeps the pitch apart from the integer: the pitch shown is stored too.
  effect_.setFloatEffectParameter(kPitchParameter, 0, 0.0f);
  loading_ = false;
  emit objectChanged(effect_);
}

void AudioEffectPPImpl::switchToReverb() {
  if (effect_.effect() == kReverb) return;
  effect_.setEffect(kReverb);
  loading_ = true;
  clearValueWidgets();
  comboReverb_->setEnabled(!readOnly_);
  // The result is used without a null check, so the table must keep an entry numbered 0.
  comboReverb_->setCurrentText(QString::fromLatin1(presetNumbered(0)->name));
  effect_.setIntEffectParameter(kPresetParameter, 0, 0);
  loading_ = false;
  emit objectChanged(effect_);
}

void AudioEffectPPImpl::onReverbActivated(int) {
  if (loading_) return;
  const ReverbPreset* preset = presetNamed(comboReverb_->currentText());
  if (!preset) return;
  {
    BusyMark busy;
    if (preset->number == effect_.intEffectParameter(kPresetParameter, 0)) return;
    effect_.setIntEffectParameter(kPresetParameter, 0, preset->number);
  }
  emit objectChanged(effect_);
}

void AudioEffectPPImpl::onValueLostFocus() {
  if (loading_) return;
  const QString text = edtValue_->text();
  // An engine value of 1.2345678 is shown as 1.23457. Leaving the field untouched ends here;
  // parsing the text would give a slightly different number and store it.
  if (text == shownValue_) return;
  bool isNumber = false;
  const float value = QLocale::c().toFloat(text.trimmed(), &isNumber);
  // Empty text is no number either, so a cleared field also gets the message and then the engine's
  // value back.
  if (!isNumber) {
    // The message takes the focus: the field's leaving it then is the page's own.
    loading_ = true;
    MsgJBadValue(this, QString::fromLatin1(kValueName));
    loading_ = false;
    onObjectChanged();
    return;
  }
  // Remembered before the numbers are compared, so an equal value in another spelling, such as
  // "1.50" for 1.5, ends at the text check next time.
  shownValue_ = text;
  {
    BusyMark busy;
    if (value == effect_.floatEffectParameter(kPitchParameter, 0)) return;
    effect_.setFloatEffectParameter(kPitchParameter, 0, value);
  }
  emit objectChanged(effect_);
}

}  // namespace JEditor
