// The audio manager: its forms, its three pages through a stored bag and back and through their widgets, the
// world's sound output it opens on the sound layer's loopback device (its master level heard in what renders,
// audio off and the null driver leaving no output), and its microphone following the active camera and
// leaving its group around saves.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <memory>

#include "audio/audio_driver.h"
#include "audio/audio_forms.h"
#include "audio/audio_mgr_impl.h"
#include "audio/audio_mgr_pref.h"
#include "audio/dx8_pref.h"
#include "audio/mike_pref.h"
#include "core_test_support.h"
#include "fake_camera_select.h"
#include "jaudio/device.h"
#include "jemanager/file_manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/service_keys.h"
#include "jewidgets/j_helpers.h"
#include "jkit_testing/log_capture.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "sound_driver_testing.h"

namespace {

using JEditor::AudioMgrPref;
using JEditor::DX8Pref;
using JEditor::MikePref;
using SoundDriverTesting::kRate;

// Creates one sound component through the audio library. A failure is recorded with EXPECT and not
// ASSERT, because a function that returns a value cannot stop the test; the caller then gets the
// reference as the call left it.
template <class Interface>
AudioData::ComponentRef<Interface> makeAudio(const Com::UUID& classId) {
  AudioData::ComponentRef<Interface> made;
  EXPECT_EQ(AudioData::createComponent(classId, Audio::kLibraryName, made), Com::kOk);
  return made;
}

using AudioForms = CoreTest::FormTest;

// The forms are built directly, without a preferences page behind them, so what is checked here is
// what their own construction sets: names, texts and tab order before a page fills in a value.
TEST_F(AudioForms, EachFormHasItsNameTextsAndTabOrder) {
  JEditor::AudioMgrPrefWidget audio;
  JEditor::MikePrefWidget microphone;
  JEditor::DX8PrefWidget dx8;
  JEditor::VolumeSliders strip;
  EXPECT_EQ(audio.objectName(), QStringLiteral("AudioMgrPrefWidget"));
  EXPECT_EQ(microphone.objectName(), QStringLiteral("MikePrefWidget"));
  EXPECT_EQ(dx8.objectName(), QStringLiteral("DX8PrefWidget"));
  EXPECT_EQ(strip.objectName(), QStringLiteral("VolumeSliders"));
  // A name handed to the constructor takes the place of the default object name checked on the
  // line above.
  EXPECT_EQ(JEditor::VolumeSliders(nullptr, "Strip").objectName(), QStringLiteral("Strip"));
  EXPECT_EQ(audio.windowTitle(), QStringLiteral("AudioMgrPrefWidget"));

  // Each label is paired with its literal text, and the text is streamed on failure so that a
  // broken row can be told from the others. The decibel labels hold a fixed text here; a page
  // replaces it with the real level, as the page test below shows.
  const std::vector<std::pair<QLabel*, const char*>> texts = {
      {audio.lblEnableAudio_, "Enable Audio:"},   {audio.lblSoundDriver_, "Sound Driver:"},
      {audio.lblSpeakerType_, "Speaker Type:"},   {audio.lblCacheSize_, "Cache Size:"},
      {audio.tlblMasterVolume_, "Master Volume:"}, {audio.tlblAmbientVolume_, "Ambient Volume:"},
      {audio.lblVolume_, "-999.99 dB"},           {audio.lblAmbientVolume_, "-999.99 dB"},
      {microphone.lblTargetFPS_, "Type:"},        {microphone.lblTargetFPS__2_2_2, "Volume:"},
      {microphone.lblVolume_, "-999.99 dB"},      {dx8.lblTargetFPS_, "Device:"},
      {dx8.lblTargetFPS__2_2, "Co-op Level:"},    {dx8.lblTargetFPS__2, "Rate:"},
      {dx8.lblTargetFPS__2_3, "Bit Depth:"},      {dx8.lblTargetFPS__2_4, "Voice Count:"},
      {strip.lblVol_, "-100.00dB"},               {strip.lblAmbientVol_, "-100.00dB"},
      {strip.lblMike_, "-100.00dB"}};
  for (const auto& [label, text] : texts) EXPECT_EQ(label->text(), QString::fromUtf8(text)) << text;
  EXPECT_TRUE(audio.chkEnableAudio_->text().isEmpty());
  EXPECT_EQ(strip.sliderVol_->toolTip(), QStringLiteral("Drag to change the master volume"));
  EXPECT_EQ(strip.sliderAmbientVol_->toolTip(), QStringLiteral("Drag to change the ambient sound volume(s)"));
  EXPECT_EQ(strip.sliderMike_->toolTip(), QStringLiteral("Drag to change the microphone volume"));

  // The number passed is the length of the walk and has to match the number of names expected:
  // five steps from the check box end at the master volume slider.
  EXPECT_EQ(tabOrder(audio.chkEnableAudio_, 5),
            (QStringList{"chkEnableAudio_", "comboSoundDriver_", "comboSpeakerType_", "edtCacheSize_", "sliderVolume_"}));
  EXPECT_EQ(tabOrder(microphone.comboType_, 2), (QStringList{"comboType_", "sliderVolume_"}));
  EXPECT_EQ(tabOrder(dx8.comboDevice_, 5),
            (QStringList{"comboDevice_", "comboCoopLevel_", "edtRate_", "edtBitDepth_", "edtVoiceCount_"}));

  // languageChange sets the texts again.
  audio.lblCacheSize_->clear();
  // The label was emptied first, since otherwise the text left by the constructor would satisfy
  // the check even if the language change did nothing.
  languageChange(&audio);
  EXPECT_EQ(audio.lblCacheSize_->text(), QStringLiteral("Cache Size:"));
}

// Covers the state a page relies on when it fills a form: slider ranges that fit the level
// conversion, and combos without entries of their own.
TEST_F(AudioForms, SlidersCoverAHundredIconsStaySmallAndCombosStartEmpty) {
  JEditor::AudioMgrPrefWidget audio;
  JEditor::MikePrefWidget microphone;
  JEditor::DX8PrefWidget dx8;
  JEditor::VolumeSliders strip;
  // The 0 to 100 range is the one the page test passes to intToDecibels, so a changed range would
  // make a slider position stand for another level.
  for (QSlider* slider : {audio.sliderVolume_, audio.sliderAmbientVolume_, microphone.sliderVolume_,
                          strip.sliderVol_, strip.sliderAmbientVol_, strip.sliderMike_}) {
    EXPECT_EQ(slider->minimum(), 0) << slider->objectName().toStdString();
    EXPECT_EQ(slider->maximum(), 100) << slider->objectName().toStdString();
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  }
  // The forms add no entries themselves. When a page is created the speaker type combo has as many
  // entries as speakerTypeNames, so an entry already in the form would shift every index.
  for (QComboBox* combo : {audio.comboSoundDriver_, audio.comboSpeakerType_, microphone.comboType_,
                           dx8.comboDevice_, dx8.comboCoopLevel_}) {
    EXPECT_EQ(combo->count(), 0) << combo->objectName().toStdString();
  }
  // The strip is made far wider than it needs and then shown, so its layout has run before the
  // icon sizes are read. An icon without a fixed size could be stretched by the spare width.
  strip.resize(900, 60);
  strip.show();
  for (QLabel* icon : {strip.pmVol_, strip.pmAmbientVol_, strip.pmMike_}) EXPECT_EQ(icon->size(), QSize(16, 16));
  EXPECT_EQ(audio.edtCacheSize_->focusPolicy(), Qt::StrongFocus);
}

// Each page goes through the same four steps: set values, write them to a bag, read an empty
// reference to fall back to the defaults, then read the bag. The pages are single shared
// instances, so what one test leaves in them is still there for the next.
TEST_F(AudioForms, ThePagesStoreTheirValuesAndReadThemBack) {
  AudioMgrPref& audio = AudioMgrPref::instance();
  // The values differ from the defaults checked further down, so a value that was never restored
  // cannot pass as one that was.
  audio.setEnabled(false);
  audio.setDriver(QString::fromUtf8(JEditor::NullAudioDriver::kName));
  audio.setSpeakerType(3);
  audio.setCacheSize(16);
  audio.setMasterVolume(-12.5f);
  audio.setAmbientVolume(-30.0f);
  const Utils::Ref<JEditor::PropertyBag> audioBag = audio.write();
  // Reading an empty reference resets the page. The checks that follow prove the reset happened,
  // so the later values can only have come from the bag.
  audio.read({});
  EXPECT_TRUE(audio.enabled());
  EXPECT_EQ(audio.driver(), QString::fromUtf8(JEditor::DX8AudioDriver::kName));
  EXPECT_EQ(audio.cacheSize(), AudioMgrPref::kDefaultCacheSize);
  audio.read(audioBag);
  EXPECT_FALSE(audio.enabled());
  EXPECT_EQ(audio.driver(), QString::fromUtf8(JEditor::NullAudioDriver::kName));
  EXPECT_EQ(audio.speakerType(), 3u);
  EXPECT_EQ(audio.cacheSize(), 16u);
  EXPECT_FLOAT_EQ(audio.masterVolume(), -12.5f);
  EXPECT_FLOAT_EQ(audio.ambientVolume(), -30.0f);

  MikePref& microphone = MikePref::instance();
  microphone.setType(MikePref::kSimple);
  microphone.setVolume(-6.0f);
  // The bag is filled before the reset and must keep its own values, because the page it was
  // written from is changed on the next line.
  const Utils::Ref<JEditor::PropertyBag> microphoneBag = microphone.write();
  microphone.read({});
  // Head is the type after a reset, which is why the round trip uses the simple type.
  EXPECT_EQ(microphone.type(), MikePref::kHead);
  microphone.read(microphoneBag);
  EXPECT_EQ(microphone.type(), MikePref::kSimple);
  EXPECT_FLOAT_EQ(microphone.volume(), -6.0f);

  DX8Pref& dx8 = DX8Pref::instance();
  dx8.setDevice(QStringLiteral("Headset"));
  dx8.setCoopLevel(DX8Pref::kPriority);
  dx8.setRate(22050);
  dx8.setBitDepth(8);
  dx8.setVoiceCount(64);
  const Utils::Ref<JEditor::PropertyBag> dx8Bag = dx8.write();
  // The device page is reset in the same way; its rate going from 22050 back to the default shows
  // that the reset took effect.
  dx8.read({});
  EXPECT_EQ(dx8.rate(), DX8Pref::kDefaultRate);
  dx8.read(dx8Bag);
  EXPECT_EQ(dx8.device(), QStringLiteral("Headset"));
  EXPECT_EQ(dx8.coopLevel(), DX8Pref::kPriority);
  EXPECT_EQ(dx8.rate(), 22050u);
  EXPECT_EQ(dx8.bitDepth(), 8u);
  EXPECT_EQ(dx8.voiceCount(), 64u);
}

// One bag serves all three pages, as each reads only the keys it knows. Every value is present but
// unusable, which is a different case from the missing bag in the test above, and each has to fall
// back by itself without disturbing the others.
TEST_F(AudioForms, BadStoredValuesReadAsTheDefaults) {
  const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  // A word that is no truth value gives the default, which is enabled, so a damaged entry does not
  // silence the editor.
  bag->setString("EnableAudio", "perhaps");
  // A driver name of blanks counts as no name and gives the DX8 driver, where a well-formed but
  // unknown name is kept and reported when the driver is looked up.
  bag->setString("SoundDriver", "  ");
  // Speaker type 3 survives the round trip above, while 6 is refused and becomes 0.
  bag->setString("SpeakerType", "6");
  // Zero is refused as a cache size and the default of 64 comes back.
  bag->setString("CacheSize", "0");
  // Text such as this can parse as a floating point number, so a successful conversion is not
  // enough; a level that is not a number has to be turned away as well.
  bag->setString("MasterVolume", "nan");
  bag->setString("AmbientVolume", "3");
  bag->setString("Type", "2");
  // The level comes back as 0 and not as some lowest level, so a value too far down is replaced by
  // the default and not clamped to the nearest bound.
  bag->setString("Volume", "-1000");
  bag->setString("CoopLevel", "2");
  // A rate of 100 gives the default of 44100, while 22050 is kept in the round trip.
  bag->setString("Rate", "100");
  // Depth 12 is refused although 8 is accepted and 12 lies close above it.
  bag->setString("BitDepth", "12");
  // 257 voices are refused and give the default count; 64 and 12 are kept elsewhere in these
  // tests.
  bag->setString("VoiceCount", "257");
  AudioMgrPref& audio = AudioMgrPref::instance();
  audio.read(bag);
  EXPECT_TRUE(audio.enabled());
  EXPECT_EQ(audio.driver(), QString::fromUtf8(JEditor::DX8AudioDriver::kName));
  EXPECT_EQ(audio.speakerType(), 0u);
  EXPECT_EQ(audio.cacheSize(), AudioMgrPref::kDefaultCacheSize);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.0f);
  EXPECT_FLOAT_EQ(audio.ambientVolume(), 0.0f);
  MikePref& microphone = MikePref::instance();
  microphone.read(bag);
  EXPECT_EQ(microphone.type(), MikePref::kHead);
  EXPECT_FLOAT_EQ(microphone.volume(), 0.0f);
  DX8Pref& dx8 = DX8Pref::instance();
  dx8.read(bag);
  EXPECT_EQ(dx8.coopLevel(), DX8Pref::kNormal);
  EXPECT_EQ(dx8.rate(), DX8Pref::kDefaultRate);
  EXPECT_EQ(dx8.bitDepth(), DX8Pref::kDefaultBitDepth);
  EXPECT_EQ(dx8.voiceCount(), DX8Pref::kDefaultVoiceCount);
}

// Follows the way of an edit: createPage builds a form from the preferences, the test changes the
// form's widgets as a user would, and apply carries them back. Each preference is reset first
// because earlier tests may have changed the shared instance.
TEST_F(AudioForms, ThePagesShowThePreferencesAndApplyWhatIsChanged) {
  AudioMgrPref& audio = AudioMgrPref::instance();
  audio.read({});
  audio.setMasterVolume(-7.0f);
  const Utils::Ref<JEditor::PrefsPage> page = audio.createPage();
  // The test takes ownership of the widget. It is declared after the page, so it is destroyed
  // first, while the page is still there.
  std::unique_ptr<QWidget> owned(page->widget());
  auto* form = dynamic_cast<JEditor::AudioMgrPrefWidget*>(page->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->lblVolume_->text(), QStringLiteral("-7.00 dB"));
  EXPECT_EQ(form->comboSpeakerType_->count(), AudioMgrPref::speakerTypeNames().size());
  // The driver's key is kept as the entry's data, apart from the text shown, and it is this key
  // that the preference stores.
  EXPECT_EQ(form->comboSoundDriver_->currentData().toString(), QString::fromUtf8(JEditor::DX8AudioDriver::kName));
  EXPECT_EQ(form->edtCacheSize_->text(), QStringLiteral("64"));
  // An unmoved slider keeps the level exactly; a moved one gives its position's level, shown as it moves.
  form->sliderAmbientVolume_->setValue(50);
  // The text is taken before apply, so the later comparison proves that the label follows the
  // slider itself and is not merely refreshed when the page is applied.
  const QString ambientText = form->lblAmbientVolume_->text();
  form->edtCacheSize_->setText(QStringLiteral("8"));
  form->chkEnableAudio_->setChecked(false);
  page->apply();
  // A level of -7 dB need not fall on one of the slider's whole positions. Reading it back through
  // the slider could shift it slightly on every apply, even when the user never touched it.
  EXPECT_FLOAT_EQ(audio.masterVolume(), -7.0f);
  EXPECT_FLOAT_EQ(audio.ambientVolume(), JEditor::JHelpers::intToDecibels(50, 0, 100));
  EXPECT_EQ(ambientText, JEditor::JHelpers::volumeText(audio.ambientVolume()));
  EXPECT_EQ(audio.cacheSize(), 8u);
  EXPECT_FALSE(audio.enabled());

  MikePref& microphone = MikePref::instance();
  microphone.read({});
  const Utils::Ref<JEditor::PrefsPage> mikePage = microphone.createPage();
  std::unique_ptr<QWidget> mikeOwned(mikePage->widget());
  auto* mikeForm = dynamic_cast<JEditor::MikePrefWidget*>(mikePage->widget());
  ASSERT_NE(mikeForm, nullptr);
  EXPECT_EQ(mikeForm->comboType_->currentText(), QStringLiteral("Head"));
  // The first entry is the simple type, so the order of the combo's entries matters to what apply
  // stores.
  mikeForm->comboType_->setCurrentIndex(0);
  mikePage->apply();
  EXPECT_EQ(microphone.type(), MikePref::kSimple);

  DX8Pref& dx8 = DX8Pref::instance();
  dx8.read({});
  const Utils::Ref<JEditor::PrefsPage> dx8Page = dx8.createPage();
  std::unique_ptr<QWidget> dx8Owned(dx8Page->widget());
  auto* dx8Form = dynamic_cast<JEditor::DX8PrefWidget*>(dx8Page->widget());
  ASSERT_NE(dx8Form, nullptr);
  EXPECT_EQ(dx8Form->comboCoopLevel_->count(), 2);
  EXPECT_EQ(dx8Form->edtRate_->text(), QStringLiteral("44100"));
  dx8Form->edtVoiceCount_->setText(QStringLiteral("12"));
  // An emptied field must not turn into a rate of zero; after apply the rate stands at its
  // default.
  dx8Form->edtRate_->clear();
  dx8Page->apply();
  EXPECT_EQ(dx8.voiceCount(), 12u);
  EXPECT_EQ(dx8.rate(), DX8Pref::kDefaultRate);
}

// The editor started with the sound layer's loopback device as the only device.
class AudioEditor : public CoreTest::Editor {
 protected:
  // The profile has to be set before the editor starts, because the audio tool opens its output
  // during that start: the first test below finds it open without having asked for it.
  void SetUp() override {
    DSound::setProfile({{{"Loopback", "loop", true}}, true, kRate});
    Editor::SetUp();
  }
  // The voice goes before its buffer and the buffer before the device, all of them while the
  // editor still runs. The loopback profile is reset last, since closing the editor still has to
  // deal with the devices opened under it.
  void TearDown() override {
    voice_.reset();
    buffer_.reset();
    device_.reset();
    Editor::TearDown();
    DSound::resetProfile();
  }

  JEditor::PluginManager& plugins() { return *front_.pluginManager(); }
  // The tool is looked up afresh on each call. The pointer carries no ownership and is good only
  // while the plug-in manager keeps the tool; it is null when the key is unknown or the tool is of
  // another type.
  JEditor::AudioMgr* audio() {
    return dynamic_cast<JEditor::AudioMgr*>(plugins().tool(QString::fromUtf8(JEditor::AudioMgr::kToolKey)).get());
  }
  // The plug-in's own page, whose changes its tool follows.
  QObject* audioPage() {
    // The tests change settings by invoking the methods of this object by name, so the change goes
    // through the page that the tool listens to.
    auto* page = dynamic_cast<JEditor::PrefsPageBuilder*>(
        plugins().findBuilder(QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Audio")));
    return page ? page->qObject() : nullptr;
  }
  // A tone looping through a device of the world's output.
  void playTone() {
    // Device, memory, buffer and voice are all members so that the tone goes on after this
    // function returns. A failed ASSERT in here only leaves this function; the caller carries on.
    device_ = makeAudio<Audio::Device2>(Audio::kDeviceClassId);
    memory_ = makeAudio<Audio::SoundMemory2>(Audio::kSoundMemoryClassId);
    // The wave bytes are kept in a member too, so that they outlive this call together with the
    // buffer made from them.
    wav_ = SoundDriverTesting::wavBytes(1, SoundDriverTesting::tone(kRate, 1, 440.0, 0.5));
    ASSERT_EQ(memory_->createBuffer(SoundDriverTesting::sampleOf(wav_).get(), Audio::kTwoDimensional, buffer_.out()),
              Com::kOk);
    ASSERT_EQ(buffer_->load(), Com::kOk);
    ASSERT_EQ(device_->createSound2D(buffer_.get(), nullptr, voice_.out()), Com::kOk);
    // The tone must not run out, because heard renders another stretch on each call and the tests
    // compare these stretches with one another.
    voice_->setLooping(true);
    ASSERT_EQ(voice_->play(), Com::kOk);
  }
  // The loudness of a tenth of a second, once the output has settled on its levels over another.
  double heard() {
    device_->update();
    EXPECT_FALSE(DSound::liveDevices().empty());
    // The check above records the failure but does not stop, and back() on an empty list is
    // undefined, so the function leaves with -1, a value that no loudness can have.
    if (DSound::liveDevices().empty()) return -1.0;
    constexpr uint32_t kTenth = kRate / 10;
    // Two tenths of a second in stereo need four times kTenth floats. At a rate of 48000, for
    // example, kTenth is 4800, and 19200 floats hold 9600 frames of two samples.
    std::vector<float> frames(4 * kTenth);
    EXPECT_EQ(DSound::renderLoopback(DSound::liveDevices().back(), frames.data(), 2 * kTenth), DS_OK);
    // Measuring starts kTenth frames in, so a level that is still gliding to its new value does
    // not blur the result.
    return SoundDriverTesting::rms(frames, 0, kTenth, kTenth);
  }

  AudioData::ComponentRef<Audio::Device2> device_;
  AudioData::ComponentRef<Audio::SoundMemory2> memory_;
  AudioData::ComponentRef<Audio::Buffer2> buffer_;
  AudioData::ComponentRef<Audio::SimpleSound2> voice_;
  std::vector<unsigned char> wav_;
};

// The loudness is measured once at full level and every later reading is compared with it as a
// ratio, so the test does not depend on the absolute gain of the output.
TEST_F(AudioEditor, TheLoopbackOutputIsOpenAndItsMasterLevelScalesWhatRenders) {
  JEditor::AudioMgr* tool = audio();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->info()->id(), QStringLiteral("vesk/core/audio"));
  ASSERT_TRUE(tool->speakerSet().valid());
  EXPECT_EQ(tool->speakerSet(), J::SpeakerSet::current());
  playTone();
  const double full = heard();
  // The baseline has to be clearly audible, as it is the divisor below. A sine of amplitude 0.5
  // has an rms of about 0.35 when it passes unchanged.
  ASSERT_GT(full, 0.1);

  QObject* page = audioPage();
  ASSERT_NE(page, nullptr);
  // invokeMethod returns false when no method matches the name and argument types, so the ASSERT
  // also catches a renamed method or a changed parameter.
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setMasterVolume", Q_ARG(float, -20.0f)));
  EXPECT_FLOAT_EQ(tool->speakerSet().masterVolume(), -20.0f);
  // A level of -20 dB is a factor of 10^(-20/20) = 0.1 in amplitude, so the loudness should drop
  // to a tenth of the baseline.
  EXPECT_NEAR(heard() / full, 0.1, 0.01);

  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setCacheSize", Q_ARG(unsigned int, 8u)));
  // The page counts in megabytes and the output in bytes: 8 shifted left by 20 is 8388608.
  EXPECT_EQ(tool->speakerSet().cacheSize(), 8u << 20);
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setAmbientVolume", Q_ARG(float, -40.0f)));
  EXPECT_FLOAT_EQ(tool->speakerSet().ambientVolume(), -40.0f);

  // Audio off closes the output, and the world goes silent.
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setEnabled", Q_ARG(bool, false)));
  EXPECT_FALSE(tool->speakerSet().valid());
  EXPECT_FALSE(J::SpeakerSet::current().valid());
  // heard insists on a live device, so this silence is measured in rendered frames and not taken
  // from a missing device.
  EXPECT_LT(heard(), 1e-4);
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setEnabled", Q_ARG(bool, true)));
  ASSERT_TRUE(tool->speakerSet().valid());
  // The same voice is heard again without being started anew, and at a tenth of the baseline, so
  // the reopened output has taken over the stored -20 dB.
  EXPECT_NEAR(heard() / full, 0.1, 0.01);
}

// Goes from the working driver to the null driver, on to one that does not exist, and back, to
// show that each change takes effect at once and that neither kind of silence is final.
TEST_F(AudioEditor, TheNullDriverLeavesNoOutput) {
  const Utils::Vector<JEditor::Builder*> drivers = plugins().builders(QStringLiteral("vesk/core/audiodriver"));
  QStringList names;
  for (unsigned int index = 0; index < drivers.count(); ++index) names.append(drivers[index]->name());
  EXPECT_EQ(names, (QStringList{"vesk/core/audiodriver/dx8", "vesk/core/audiodriver/null"}));
  EXPECT_NE(plugins().findBuilder(QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Audio/DX8")),
            nullptr);
  // The list holds just the one device that SetUp put into the profile.
  EXPECT_EQ(JEditor::DX8AudioDriver::deviceNames(), QStringList{"Loopback"});

  QObject* page = audioPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setDriver", Q_ARG(QString, "vesk/core/audiodriver/null")));
  EXPECT_FALSE(audio()->speakerSet().valid());
  EXPECT_FALSE(J::SpeakerSet::current().valid());
  // A call on the output that is not there returns an error code other than 0, so callers can go
  // on using it without checking for validity first.
  EXPECT_NE(audio()->speakerSet().setMasterVolume(-3.0f), 0u);
  // A stored driver that is not there leaves audio off, and says so.
  {
    JkitTesting::LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "setDriver", Q_ARG(QString, "vesk/core/audiodriver/gone")));
    EXPECT_FALSE(audio()->speakerSet().valid());
    EXPECT_TRUE(log.warningMentions("There is no audio driver 'vesk/core/audiodriver/gone' - audio is off"));
  }
  // Coming from the missing driver, choosing a real one opens the output again without a restart
  // of the editor.
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "setDriver", Q_ARG(QString, "vesk/core/audiodriver/dx8")));
  EXPECT_TRUE(audio()->speakerSet().valid());
}

// Uses a tool made by hand in place of the plug-in's own, with a fake camera selection whose
// signal the test sends itself. That way each camera change and each save step happens exactly
// when the test wants it.
TEST_F(AudioEditor, TheMicrophoneFollowsTheActiveCamera) {
  Utils::Ref<CoreTest::FakeCameraSelect> cameras = new CoreTest::FakeCameraSelect;
  // The fake is put in place before the tool is initialised, so that it is already there when the
  // tool comes to connect to the camera selection.
  front_.frontPlugins().fakeToolKey = QString::fromUtf8(CoreTest::FakeCameraSelect::kToolKey);
  front_.frontPlugins().fakeTool = cameras;
  JEditor::PluginToolInfo info(JEditor::AudioMgr::kToolKey, 1030000, "Audio output and listening microphone");
  JEditor::AudioMgrImpl tool(info);
  tool.initialise(0);
  EXPECT_FALSE(tool.microphone().valid());

  // The folder is declared before the database, so it is removed only after the database handle
  // has gone.
  QTemporaryDir folder;
  const J::Database database =
      J::Database::open(folder.filePath("scene.j").toUtf8().constData(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  const J::Group hall = J::Group::create("hall", database);
  const J::Group cellar = J::Group::create("cellar", database);
  const J::Camera first = J::Camera::create("first", hall, database);
  const J::Camera second = J::Camera::create("second", cellar, database);
  ASSERT_TRUE(first.valid() && second.valid());

  // Resets the shared microphone preference, since earlier tests may have left it on the simple
  // type.
  MikePref::instance().read({});
  emit cameras->activeCameraChanged(first);
  const J::Microphone heardFrom = tool.microphone();
  ASSERT_TRUE(heardFrom.valid());
  EXPECT_EQ(heardFrom.group(), hall);
  EXPECT_EQ(heardFrom.inputType(), J::Microphone::kHead);
  // The microphone belongs to the editor and not to the scene, so it must not be stored with the
  // database.
  EXPECT_FALSE(heardFrom.isPersistent());

  emit cameras->activeCameraChanged(second);
  // The second camera lies in another group, yet the microphone is the same object: it is moved
  // and not made anew.
  EXPECT_EQ(tool.microphone(), heardFrom);
  EXPECT_EQ(tool.microphone().group(), cellar);

  // The microphone page's type and level reach it.
  MikePref::instance().setType(MikePref::kSimple);
  MikePref::instance().setVolume(-6.0f);
  EXPECT_EQ(tool.microphone().inputType(), J::Microphone::kSimple);
  EXPECT_FLOAT_EQ(tool.microphone().volume(), -6.0f);

  // Around a save the cellar carries no microphone; after it, one with the same type and level again.
  const unsigned int carried = cellar.instances().size();
  const Utils::Ref<JEditor::FileManager> files = front_.fileManager();
  ASSERT_TRUE(files);
  emit files->saveUnplugData();
  EXPECT_FALSE(tool.microphone().valid());
  // The count was taken while the microphone was in the group, so exactly one instance has to be
  // missing now.
  EXPECT_EQ(cellar.instances().size(), carried - 1);
  emit files->saveReplugData();
  ASSERT_TRUE(tool.microphone().valid());
  EXPECT_EQ(tool.microphone().group(), cellar);
  EXPECT_EQ(cellar.instances().size(), carried);
  EXPECT_EQ(tool.microphone().inputType(), J::Microphone::kSimple);
  EXPECT_FLOAT_EQ(tool.microphone().volume(), -6.0f);
  // Keeps a handle of its own, so the check after the camera is gone can show that the microphone
  // was destroyed and not merely forgotten by the tool.
  const J::Microphone replugged = tool.microphone();

  // An invalid camera stands for having no active camera.
  emit cameras->activeCameraChanged(J::Camera());
  EXPECT_FALSE(tool.microphone().valid());
  EXPECT_FALSE(replugged.valid());
  emit files->saveUnplugData();
  emit files->saveReplugData();
  EXPECT_FALSE(tool.microphone().valid()) << "no camera, no microphone after a save";
}

}  // namespace
