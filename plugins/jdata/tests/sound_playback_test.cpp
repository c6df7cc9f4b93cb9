// The test players of the sound dialogs with the editor's sound output open on the sound layer's loopback
// device: the sound's preview plays the selected sample and Stop ends and destroys it; the sound instance's
// Play starts each selected sample on the instance itself, in the chosen replay mode (a looping one plays on
// past its end, a normal one and a hit stop there), and Stop ends them.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "dsound/test_face.h"
#include "jkservices/game_clock.h"
#include "jkkb/kb.h"
#include "jkworld/sound_object.h"
#include "jserver/simple_sound.h"
#include "jserver/speaker_set.h"
#include "sound/sound_pp_impl.h"
#include "sound_dialog_support.h"

namespace JDataTest {
namespace {

class LoopbackSoundScene : public SoundDialogScene {
 protected:
  void SetUp() override {
    DSound::setProfile({{{"Loopback", "loop", true}}, true, 44100});
    ASSERT_NO_FATAL_FAILURE(SoundDialogScene::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(openSoundScene());
    ASSERT_TRUE(J::SpeakerSet::current().valid()) << "the editor's sound output is open";
  }
  void TearDown() override {
    SoundDialogScene::TearDown();
    DSound::resetProfile();
  }
};

using SoundPreviewPlay = LoopbackSoundScene;

TEST_F(SoundPreviewPlay, ThePreviewPlaysTheSelectedSampleUntilStopDestroysIt) {
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Sounds/buzz"));
  ASSERT_NE(dialog, nullptr);
  auto* sound = static_cast<JEditor::SoundPPImpl*>(page<QWidget>(*dialog, "SoundPPImpl"));
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(selectIndex(*sound->listSamples_, 1));
  sound->chkLooping_->setChecked(true);
  click(*sound->btnPlay_);
  const J::SimpleSound preview = sound->preview();
  ASSERT_TRUE(preview.valid());
  EXPECT_TRUE(preview.playing());
  EXPECT_EQ(std::string(static_cast<const char*>(preview.sample().clipName())), "BOOP");
  click(*sound->btnStop_);
  EXPECT_FALSE(preview.valid());
}

class SoundInstancePlay : public LoopbackSoundScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoopbackSoundScene::SetUp());
    if (IsSkipped()) return;
    dialog_ = openFromTree(QStringLiteral("J Data/hall/stand/buzzer"));
    ASSERT_NE(dialog_, nullptr);
    page_ = page<QWidget>(*dialog_, "SoundInstancePPImpl");
    ASSERT_NE(page_, nullptr);
  }

  // The world's own instance, whose play list tells what was started.
  static JtSoundInstance* played() {
    JtOIDRefBase found;
    JtKB::theKB().queryObject("buzzer", "JtSoundInstance", found);
    const JtOIDRef<JtSoundInstance> instance(found);
    JtProtector<JtSoundInstance> pin(instance.demand());
    return pin.valid() ? &*pin : nullptr;
  }
  void play(const char* mode) {
    widget<QComboBox>(*page_, "comboReplayMode_")->setCurrentText(QString::fromUtf8(mode));
    click(*widget<QPushButton>(*page_, "btnPlay_"));
  }
  // Past the end of both samples.
  static void aSecondLater() { ASSERT_TRUE(JtGameClock::theGameClock().step(Utils::Time(1.0))); }

  JEditor::JPropsDlg* dialog_ = nullptr;
  QWidget* page_ = nullptr;
};

TEST_F(SoundInstancePlay, EachSelectedRowPlaysOnceInTheChosenModeAndStopEndsThem) {
  widget<QCheckBox>(*page_, "chkMultiChannel_")->click();
  QTreeWidget& samples = *widget<QTreeWidget>(*page_, "listSamples_");
  for (int row = 0; row < samples.topLevelItemCount(); ++row) samples.topLevelItem(row)->setSelected(true);
  ASSERT_EQ(samples.selectedItems().size(), 2);

  play("Looping");
  JtSoundInstance* instance = played();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->entryCount(), 2u) << "one play per selected row";
  aSecondLater();
  EXPECT_TRUE(instance->playing()) << "looping plays on past the end";
  click(*widget<QPushButton>(*page_, "btnStop_"));
  EXPECT_FALSE(instance->playing());

  for (const char* once : {"Normal", "Hit"}) {
    SCOPED_TRACE(once);
    play(once);
    EXPECT_TRUE(instance->playing());
    aSecondLater();
    EXPECT_FALSE(instance->playing()) << "played once";
  }
  EXPECT_EQ(instance->entryCount(), 6u) << "a multi-channel instance plays beside what it played: two more a Play";
}

}  // namespace
}  // namespace JDataTest
