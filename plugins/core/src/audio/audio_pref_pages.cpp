// The pages of the audio manager, its microphone and the DX8 driver: each shows its preference object's values
// on its form and hands the form's values back on apply. Levels show on volume sliders with their decibel
// read-outs.
#include <QtGui/QIntValidator>

#include "audio/audio_driver.h"
#include "audio/audio_forms.h"
#include "audio/audio_mgr_pref.h"
#include "audio/dx8_pref.h"
#include "audio/mike_pref.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jewidgets/j_helpers.h"

namespace JEditor {

namespace {

// A volume slider and its read-out, which follows the slider. A slider left where it was shown gives back the
// level it was shown with, which its position only comes near.
class LevelControl {
 public:
  // The order of these steps matters. The read-out is first set from the exact level, and the
  // slider is connected only afterwards, so the opening setValue cannot replace that text with the
  // level of a rounded position. The connection captures the two widgets and not this object, and
  // it ends when either of them is destroyed.
  LevelControl(QSlider* slider, QLabel* readOut, float level) : slider_(slider), level_(level) {
    slider->setValue(JHelpers::decibelsToInt(level, slider->minimum(), slider->maximum()));
    // Read back from the slider, not taken from the conversion, because setValue clamps to the
    // slider's range; level() must compare against the position really shown.
    shown_ = slider->value();
    readOut->setText(JHelpers::volumeText(level));
    QObject::connect(slider, &QSlider::valueChanged, readOut, [slider, readOut](int value) {
      readOut->setText(JHelpers::volumeText(JHelpers::intToDecibels(value, slider->minimum(), slider->maximum())));
    });
  }
  // An untouched slider returns the very float it was given, so a setter that compares for
  // equality, such as MikePref::setVolume, sees no change on apply. A slider moved away and then
  // back to shown_ also counts as untouched.
  float level() const {
    const int value = slider_->value();
    return value == shown_ ? level_ : JHelpers::intToDecibels(value, slider_->minimum(), slider_->maximum());
  }

 private:
  QSlider* slider_;
  float level_;
  int shown_ = 0;
};

// The validator is a child of the edit and is deleted with it. It limits typing but lets
// unfinished text stand, such as 80 on the way to 8000, and setText is not checked at all, so
// range checks still belong in the preference setters.
void showNumber(QLineEdit* edit, unsigned int value, int least, int most) {
  edit->setValidator(new QIntValidator(least, most, edit));
  edit->setText(QString::number(value));
}

// The edit's number, or the value kept for a text that is none.
unsigned int numberOf(const QLineEdit* edit, unsigned int kept) {
  bool ok = false;
  // Conversion fails for empty text, a minus sign or a number too large for unsigned int. The
  // callers pass the current preference as kept, so such text hands the old value back.
  const unsigned int value = edit->text().trimmed().toUInt(&ok);
  return ok ? value : kept;
}

// The registered drivers in name order, their labels shown and their keys kept; a stored key that names no
// driver stays listed under its key.
void fillDrivers(QComboBox* combo, const QString& chosen) {
  // Without a manager no driver is listed, and the combo ends up holding the chosen key alone.
  if (Manager* manager = Manager::instance()) {
    const Utils::Vector<Builder*> drivers =
        manager->pluginManager()->builders(QString::fromUtf8(AudioDriverBuilder::kType));
    for (unsigned int index = 0; index < drivers.count(); ++index) {
      // A builder filed under the driver type that is not an AudioDriverBuilder is passed over.
      if (auto* driver = dynamic_cast<AudioDriverBuilder*>(drivers[index])) {
        combo->addItem(driver->label(), driver->name());
      }
    }
  }
  // Guarantees that findData below succeeds. Otherwise the index would be -1, nothing would be
  // selected, and apply() would hand back an empty key in place of the stored one.
  if (combo->findData(chosen) < 0) combo->addItem(chosen, chosen);
  combo->setCurrentIndex(combo->findData(chosen));
}

class AudioMgrPrefsPage : public PrefsPage {
 public:
  AudioMgrPrefsPage()
      : form_(new AudioMgrPrefWidget),
        master_(form_->sliderVolume_, form_->lblVolume_, AudioMgrPref::instance().masterVolume()),
        ambient_(form_->sliderAmbientVolume_, form_->lblAmbientVolume_, AudioMgrPref::instance().ambientVolume()) {
    const AudioMgrPref& prefs = AudioMgrPref::instance();
    form_->chkEnableAudio_->setChecked(prefs.enabled());
    fillDrivers(form_->comboSoundDriver_, prefs.driver());
    form_->comboSpeakerType_->addItems(AudioMgrPref::speakerTypeNames());
    // The combo position doubles as the speaker type's number, here and in apply(), so
    // speakerTypeNames() must list the names in numeric order.
    form_->comboSpeakerType_->setCurrentIndex(static_cast<int>(prefs.speakerType()));
    showNumber(form_->edtCacheSize_, prefs.cacheSize(), 1, AudioMgrPref::kMostCacheSize);
  }
  QString title() override { return QStringLiteral("Audio"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("audiomgrpref.html"); }
  // Each value goes through its own setter. The enabled flag goes last, so the driver, cache size
  // and levels have been handed over by the time setEnabled runs.
  void apply() override {
    AudioMgrPref& prefs = AudioMgrPref::instance();
    prefs.setSpeakerType(static_cast<unsigned int>(form_->comboSpeakerType_->currentIndex()));
    prefs.setCacheSize(numberOf(form_->edtCacheSize_, prefs.cacheSize()));
    prefs.setMasterVolume(master_.level());
    prefs.setAmbientVolume(ambient_.level());
    // The item's data is the driver's key; its visible text is only the label.
    prefs.setDriver(form_->comboSoundDriver_->currentData().toString());
    prefs.setEnabled(form_->chkEnableAudio_->isChecked());
  }

 private:
  // Must stay declared ahead of the two level controls: members are initialised in declaration
  // order, and both controls take their slider and label from the form.
  AudioMgrPrefWidget* form_;
  LevelControl master_;
  LevelControl ambient_;
};

class MikePrefsPage : public PrefsPage {
 public:
  MikePrefsPage()
      : form_(new MikePrefWidget), volume_(form_->sliderVolume_, form_->lblVolume_, MikePref::instance().volume()) {
    // The order must match MikePref::kSimple, 0, and MikePref::kHead, 1, since the index is cast
    // to the type and back.
    form_->comboType_->addItems({QStringLiteral("Simple"), QStringLiteral("Head")});
    form_->comboType_->setCurrentIndex(static_cast<int>(MikePref::instance().type()));
  }
  QString title() override { return QStringLiteral("Microphone"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("mikepref.html"); }
  void apply() override {
    MikePref& prefs = MikePref::instance();
    // With nothing selected the index -1 becomes the largest unsigned int, which setType refuses,
    // so the old type stays.
    prefs.setType(static_cast<unsigned int>(form_->comboType_->currentIndex()));
    prefs.setVolume(volume_.level());
  }

 private:
  MikePrefWidget* form_;
  LevelControl volume_;
};

class DX8PrefsPage : public PrefsPage {
 public:
  DX8PrefsPage() : form_(new DX8PrefWidget) {
    const DX8Pref& prefs = DX8Pref::instance();
    form_->comboDevice_->addItems(DX8AudioDriver::deviceNames());
    // A stored device that is not enumerated at the moment, perhaps unplugged, is added to the
    // list. This keeps it selectable, so that apply() returns it and does not swap it for a listed
    // one.
    if (!prefs.device().isEmpty() && form_->comboDevice_->findText(prefs.device()) < 0) {
      form_->comboDevice_->addItem(prefs.device());
    }
    if (!prefs.device().isEmpty()) form_->comboDevice_->setCurrentText(prefs.device());
    form_->comboCoopLevel_->addItems(DX8Pref::coopLevelNames());
    form_->comboCoopLevel_->setCurrentIndex(static_cast<int>(prefs.coopLevel()));
    // These limits repeat the ones the DX8Pref setters enforce; change both together, or the form
    // will accept numbers that the setters drop.
    showNumber(form_->edtRate_, prefs.rate(), 8000, 192000);
    // The validator can only express a range, so 12 may be typed here; setBitDepth then refuses it
    // and the former depth stays.
    showNumber(form_->edtBitDepth_, prefs.bitDepth(), 8, 16);
    showNumber(form_->edtVoiceCount_, prefs.voiceCount(), 1, 256);
  }
  QString title() override { return QStringLiteral("DX8"); }
  QWidget* widget() override { return form_; }
  QString helpFile() override { return QStringLiteral("dx8pref.html"); }
  void apply() override {
    DX8Pref& prefs = DX8Pref::instance();
    prefs.setDevice(form_->comboDevice_->currentText());
    // As with the microphone type, an index of -1 turns into a huge number that setCoopLevel
    // refuses.
    prefs.setCoopLevel(static_cast<unsigned int>(form_->comboCoopLevel_->currentIndex()));
    prefs.setRate(numberOf(form_->edtRate_, prefs.rate()));
    prefs.setBitDepth(numberOf(form_->edtBitDepth_, prefs.bitDepth()));
    prefs.setVoiceCount(numberOf(form_->edtVoiceCount_, prefs.voiceCount()));
  }

 private:
  DX8PrefWidget* form_;
};

}  // namespace

// The three createPage() methods are defined here because the page classes are visible in this
// file alone.
Utils::Ref<PrefsPage> AudioMgrPref::createPage() { return Utils::Ref<PrefsPage>(new AudioMgrPrefsPage); }

Utils::Ref<PrefsPage> MikePref::createPage() { return Utils::Ref<PrefsPage>(new MikePrefsPage); }

Utils::Ref<PrefsPage> DX8Pref::createPage() { return Utils::Ref<PrefsPage>(new DX8PrefsPage); }

}  // namespace JEditor
