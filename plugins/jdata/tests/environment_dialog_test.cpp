// The environment's dialog over the sample database: its tabs; the fog page's widget states, its sliders
// whose limits keep the start below the end, typed values refused with the slider's message, and a start
// found above the end (reported; swapped as an undo step of its own in a writable dialog, left alone in a
// read-only one); the sky-box list and its refusals; the ambient colour, whose read writes nothing and whose
// pick writes the picker's colour; the sound choosers, whose read keeps a sound they do not list; and every
// editing widget disabled when read-only; and the three Designer forms.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>

#include <functional>
#include <memory>

#include "dialog_support.h"
#include "environment/env_sound_pp.h"
#include "environment/environment_fog_pp.h"
#include "environment/environment_pp.h"
#include "environment_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"
#include "jserver/audio_effect.h"
#include "jserver/environment.h"
#include "jserver/simple_sound.h"

namespace JDataTest {
namespace {

QStringList entriesOf(QComboBox& combo) {
  QStringList entries;
  for (int index = 0; index < combo.count(); ++index) entries.append(combo.itemText(index));
  return entries;
}

// Whether the user can edit through the widget: a colour picker's rows and swatch follow its enabled state,
// while the picker itself stays enabled for its style button.
bool editable(QWidget& widget) {
  auto* picker = qobject_cast<RGBPicker*>(&widget);
  return picker ? picker->findChild<QWidget*>(QStringLiteral("btnSwatch_"))->isEnabled() : widget.isEnabled();
}

// Fixture that opens the sample writable and works on "hall air". Tests set the environment's
// values first and open the dialog afterwards, so that the dialog's first read meets them.
class EnvironmentDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    air_ = J::Environment::find("hall air");
    ASSERT_TRUE(air_.valid());
  }

  // Null when no properties dialog came up, which is why callers assert on the result before using
  // it.
  JEditor::JPropsDlg* airDialog() { return qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(air_)); }
  // Looks at the first file of the handler, so it speaks for the sample as long as that is the
  // first one opened.
  bool fileChanged() { return handler().item(0)->shouldSave(); }
  // Counts what the prompter has recorded so far; comparing two counts shows whether a step raised
  // a message, which lastMessage alone cannot tell from an older one.
  int questionCount() const { return static_cast<int>(prompter_->questions().size()); }
  static FloatScaledSlider& slider(QWidget& fog, const char* name) { return *widget<FloatScaledSlider>(fog, name); }

  J::Database database_;
  J::Environment air_;
};

TEST_F(EnvironmentDialog, FoggingOffDisablesTheDistancesAndTheColourAndCheckingItWrites) {
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall/hall air"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "EnvPropDlg");
  EXPECT_EQ(dialog->windowTitle(), "Environment hall air - properties");
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Fog", "Environment", "Sound"}));
  QWidget* fog = page<QWidget>(*dialog, "EnvFogPPImpl");
  ASSERT_NE(fog, nullptr);
  QCheckBox& fogging = *widget<QCheckBox>(*fog, "chkFogging_");
  QWidget* distances[] = {&slider(*fog, "fssFogStart_"), &slider(*fog, "fssFogEnd_"),
                          widget<RGBPicker>(*fog, "rgbFogColor_")};
  // The test relies on the sample storing this environment with fogging off; the check box itself
  // must stay enabled, or fogging could not be switched on again.
  ASSERT_FALSE(fogging.isChecked());
  EXPECT_TRUE(fogging.isEnabled());
  for (QWidget* each : distances) EXPECT_FALSE(editable(*each)) << each->objectName();

  activate(*dialog);
  // Counted before the click and compared after deactivate, so the single click must amount to
  // exactly one undo step.
  const int steps = history().undoCount();
  fogging.click();
  deactivate();
  EXPECT_TRUE(air_.fogging());
  for (QWidget* each : distances) EXPECT_TRUE(editable(*each)) << each->objectName();
  EXPECT_TRUE(fileChanged());
  EXPECT_EQ(history().undoCount(), steps + 1);
}

TEST_F(EnvironmentDialog, TheEndNeverPassesTheStartAndTheStartsLimitFollowsTheEnd) {
  ASSERT_EQ(air_.setFogging(true), 0u);
  ASSERT_EQ(air_.setFogEnd(500.0f), 0u);
  ASSERT_EQ(air_.setFogStart(100.0f), 0u);
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* fog = page<QWidget>(*dialog, "EnvFogPPImpl");
  FloatScaledSlider& start = slider(*fog, "fssFogStart_");
  FloatScaledSlider& end = slider(*fog, "fssFogEnd_");
  EXPECT_EQ(shownValue(start), "100");
  EXPECT_EQ(shownValue(end), "500");

  // The end's lower limit is the current start: 50 is below 100 and is refused.
  typeValue(end, "50");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 50 is smaller than min value 100");
  // The start's upper limit is the current end: 600 is above 500 and is refused.
  typeValue(start, "600");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 600 is bigger than max value 500");
  // An accepted end of 300 must also lower the start's limit from 500 to 300.
  typeValue(end, "300");
  EXPECT_EQ(air_.fogEnd(), 300.0f);
  // 400 would have fitted under the old end of 500, so the refusal proves that the limit moved
  // with the end.
  typeValue(start, "400");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 400 is bigger than max value 300");
  // Accepted below 300, this in turn raises the end's lower limit from 100 to 250.
  typeValue(start, "250");
  EXPECT_EQ(air_.fogStart(), 250.0f);
  // 200 was allowed while the start was 100; now it is refused and the end stays at 300.
  typeValue(end, "200");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 200 is smaller than min value 250");
  EXPECT_EQ(air_.fogEnd(), 300.0f);
}

TEST_F(EnvironmentDialog, ATypedDistanceOutOfRangeOrNoNumberIsRefusedAndChangesNothing) {
  ASSERT_EQ(air_.setFogging(true), 0u);
  ASSERT_EQ(air_.setFogEnd(500.0f), 0u);
  ASSERT_EQ(air_.setFogStart(100.0f), 0u);
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* fog = page<QWidget>(*dialog, "EnvFogPPImpl");
  // Establishes that opening the dialog on valid distances changes nothing, so that a changed file
  // after a row can be blamed on the typed text.
  ASSERT_FALSE(fileChanged());
  // Besides text that is no number, the rows reach the outer limits, where the other distance sets
  // none: 10000 above the end and 0 below the start.
  const struct {
    const char* slider;
    const char* typed;
    const char* message;
  } cases[] = {
      {"fssFogStart_", "abc", "Entered value abc is not a number"},
      {"fssFogEnd_", "near", "Entered value near is not a number"},
      {"fssFogEnd_", "20000", "Entered value 20000 is bigger than max value 10000"},
      {"fssFogStart_", "-5", "Entered value -5 is smaller than min value 0"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    typeValue(slider(*fog, test.slider), QString::fromUtf8(test.typed));
    EXPECT_EQ(lastMessage(), QStringLiteral("Can't set value / ") + test.message);
    EXPECT_EQ(air_.fogStart(), 100.0f);
    EXPECT_EQ(air_.fogEnd(), 500.0f);
    EXPECT_FALSE(fileChanged());
  }
}

TEST_F(EnvironmentDialog, AStartAboveTheEndIsReportedAndSwappedAsAnUndoStepOfItsOwn) {
  ASSERT_EQ(air_.setFogStart(500.0f), 0u);
  ASSERT_EQ(air_.setFogEnd(100.0f), 0u);
  // Taken before the dialog is opened, because the swap happens while the dialog first reads the
  // environment.
  const int steps = history().undoCount();
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(lastMessage(), "Data error / Fog start 500 is greater than fog end 100. Swapping them.");
  EXPECT_EQ(air_.fogStart(), 100.0f);
  EXPECT_EQ(air_.fogEnd(), 500.0f);
  EXPECT_TRUE(fileChanged()) << "announced through the dialog";
  EXPECT_EQ(history().undoCount(), steps + 1);
  QWidget* fog = page<QWidget>(*dialog, "EnvFogPPImpl");
  EXPECT_EQ(shownValue(slider(*fog, "fssFogStart_")), "100");
  EXPECT_EQ(shownValue(slider(*fog, "fssFogEnd_")), "500");

  // Remembered so that a second report during the undo would be noticed.
  const int questions = questionCount();
  // The undo brings back 500 and 100, and the open dialog reads them again. Were it to swap on
  // this read too, the undo would be cancelled at once and the crossed values could not be
  // restored.
  history().undo();
  EXPECT_EQ(air_.fogStart(), 500.0f);
  EXPECT_EQ(air_.fogEnd(), 100.0f) << "the undo stays undone";
  // The sliders must show the crossed values as they are, although limits taken from each other
  // would exclude both.
  EXPECT_EQ(shownValue(slider(*fog, "fssFogStart_")), "500");
  EXPECT_EQ(shownValue(slider(*fog, "fssFogEnd_")), "100");
  EXPECT_EQ(questionCount(), questions);
}

TEST_F(EnvironmentDialog, TheSkyBoxListOffersThePrefixInAnyCaseOnceEachAfterNullAndUnnamed) {
  // Two names differ in case and belong in the list. "my skybox_x" has the prefix in the middle
  // and "skybox" lacks the underscore, so both must be left out.
  for (const char* name : {"skybox_night", "SKYBOX_Dome", "my skybox_x", "skybox"}) {
    ASSERT_TRUE(J::Group::create(name, database_).valid()) << name;
  }
  // A group with a name that the list does not offer, to bring up the "<unnamed>" entry as the
  // current one.
  ASSERT_EQ(air_.setSkyBox(group("my skybox_x")), 0u);
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* own = page<QWidget>(*dialog, "EnvPPImpl");
  QComboBox& skyBoxes = *widget<QComboBox>(*own, "comboSkyBox_");
  const QStringList offered{"<null>", "<unnamed>", "SKYBOX_Dome", "skybox_night"};
  EXPECT_EQ(entriesOf(skyBoxes), offered);
  EXPECT_EQ(skyBoxes.currentText(), "<unnamed>") << "a sky box the list does not hold";
  // Repeated reads refill the list; entries appended without clearing the old ones would show up
  // as repeats.
  for (int read = 0; read < 3; ++read) tool()->onObjectChanged(air_);
  EXPECT_EQ(entriesOf(skyBoxes), offered) << "rebuilt without repeats";
}

TEST_F(EnvironmentDialog, ChoosingASkyBoxWritesItAndTheRefusedChoicesLeaveItAsItWas) {
  for (const char* name : {"skybox_night", "SKYBOX_Dome"}) ASSERT_TRUE(J::Group::create(name, database_).valid());
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  QComboBox& skyBoxes = *widget<QComboBox>(*page<QWidget>(*dialog, "EnvPPImpl"), "comboSkyBox_");
  ASSERT_EQ(skyBoxes.currentText(), "<null>");
  // The two spies are kept apart because the sky box is also a child row: an accepted choice must
  // announce both the object and its children.
  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  QSignalSpy children(dialog, &JEditor::JPropsDlg::childrenChanged);

  ASSERT_TRUE(chooseEntry(skyBoxes, "skybox_night"));
  EXPECT_EQ(air_.skyBox(), group("skybox_night"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(children.count(), 1);
  // Activating the entry that is already current still sends the signals, so the dialog has to
  // compare with the environment's sky box before writing.
  ASSERT_TRUE(chooseEntry(skyBoxes, "skybox_night"));
  EXPECT_EQ(changed.count(), 1) << "the current sky box again writes nothing";

  // Counted here so that the two refusals below account for exactly two messages.
  const int questions = questionCount();
  // "<unnamed>" stands for a sky box that is not in the list and names no group to set; refusing
  // it must also move the combo back to the real one.
  ASSERT_TRUE(chooseEntry(skyBoxes, "<unnamed>"));
  EXPECT_EQ(lastMessage(), "Invalid choice / You cannot select <unnamed> - this is  reserved for objects set through "
                           "non-JEditor mechanisms. Please reselect.");
  EXPECT_EQ(air_.skyBox(), group("skybox_night"));
  EXPECT_EQ(skyBoxes.currentText(), "skybox_night");

  // The group is destroyed behind the dialog's back, so the list still offers its name. Choosing
  // it makes the lookup by name fail at the moment of the choice.
  ASSERT_EQ(group("SKYBOX_Dome").destroy(), 0u);
  ASSERT_TRUE(chooseEntry(skyBoxes, "SKYBOX_Dome"));
  EXPECT_EQ(lastMessage(), "Error / Can't find a Group with name 'SKYBOX_Dome'");
  EXPECT_EQ(air_.skyBox(), group("skybox_night"));
  EXPECT_EQ(skyBoxes.currentText(), "skybox_night");
  EXPECT_EQ(questionCount(), questions + 2);
  EXPECT_EQ(changed.count(), 1);

  // "<null>" is a valid choice that clears the sky box, and it raises both counts from 1 to 2.
  ASSERT_TRUE(chooseEntry(skyBoxes, "<null>"));
  EXPECT_FALSE(air_.skyBox().valid());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(children.count(), 2);
}

TEST_F(EnvironmentDialog, AWhiteAmbientIsReadWithoutAWriteAndAPickWritesThePickersColourAsOneUndoStep) {
  const Maths::Vec3<float> white(1.0f, 1.0f, 1.0f);
  ASSERT_EQ(air_.setSceneAmbient(white), 0u);
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  RGBPicker& ambient = *widget<RGBPicker>(*page<QWidget>(*dialog, "EnvPPImpl"), "rgbAmbientColor_");
  // Reads the environment afresh at each call and compares exactly, so that even a small rounding
  // from a colour written back by the picker would be caught.
  const auto isWhite = [this] {
    const Maths::Vec3<float> now = air_.sceneAmbient();
    return now.x == 1.0f && now.y == 1.0f && now.z == 1.0f;
  };
  EXPECT_TRUE(isWhite());
  // The mask drops the top byte and leaves the three colour channels, as the ambient colour has no
  // alpha to compare.
  EXPECT_EQ(ambient.value().value() & 0xFFFFFFu, 0xFFFFFFu);

  activate(*dialog);
  // Counted after the dialog was opened, so the step expected below comes from the pick alone.
  const int steps = history().undoCount();
  const Maths::Color4b picked(200, 100, 50);
  ambient.setValue(picked);
  deactivate();
  const Maths::Vec3<float> written = air_.sceneAmbient();
  // Converted with the same cast the written colour is expected to come from, which allows an
  // exact comparison without working out the fractions of 200, 100 and 50.
  const Maths::Vec3<float> expected = static_cast<Maths::Vec3<float>>(picked);
  EXPECT_EQ(written.x, expected.x);
  EXPECT_EQ(written.y, expected.y);
  EXPECT_EQ(written.z, expected.z);
  EXPECT_TRUE(fileChanged());
  ASSERT_EQ(history().undoCount(), steps + 1);

  // The undo makes the dialog set its picker to white again. If that were taken for a pick, it
  // would write the colour and add a step, so the count must be back at its start.
  history().undo();
  EXPECT_EQ(ambient.value().value() & 0xFFFFFFu, 0xFFFFFFu) << "the undo is read";
  EXPECT_TRUE(isWhite()) << "and its read writes nothing back";
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(EnvironmentDialog, TheSoundChoosersSetAndClearTheAmbientSoundAndTheEffect) {
  // Both objects are made before the dialog opens, so that the choosers find them when they are
  // filled.
  const J::SimpleSound drone = J::SimpleSound::create("drone", database_);
  const J::AudioEffect echo = J::AudioEffect::create("echo", database_);
  ASSERT_TRUE(drone.valid() && echo.valid());
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* sound = page<QWidget>(*dialog, "EnvSoundPPImpl");
  ClassCombo& sounds = *widget<ClassCombo>(*sound, "comboSound_");
  ClassCombo& effects = *widget<ClassCombo>(*sound, "comboEffect_");
  QSignalSpy children(dialog, &JEditor::JPropsDlg::childrenChanged);
  ASSERT_TRUE(choose(sounds, "drone"));
  ASSERT_TRUE(choose(effects, "echo"));
  EXPECT_EQ(air_.ambientSound(), drone);
  EXPECT_EQ(air_.audioEffect(), echo);
  // The sound and the effect each announce changed children, one signal per accepted choice.
  EXPECT_EQ(children.count(), 2);
  // Clearing the sound must leave the effect alone, and counts as the third change of the
  // children.
  ASSERT_TRUE(choose(sounds, "<null>"));
  EXPECT_FALSE(air_.ambientSound().valid());
  EXPECT_EQ(air_.audioEffect(), echo);
  EXPECT_EQ(children.count(), 3);
}

TEST_F(EnvironmentDialog, AnAmbientSoundTheChooserDoesNotListIsKeptWhenTheDialogOpens) {
  // The chooser leaves out a sound with this name and falls back to "<null>". The danger is that
  // filling the chooser is taken for a choice, which would silently clear the environment's sound.
  const J::SimpleSound hum = J::SimpleSound::create("__hum", database_);
  ASSERT_TRUE(hum.valid());
  ASSERT_EQ(air_.setAmbientSound(hum), 0u);
  JEditor::JPropsDlg* dialog = airDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(shownObject(*widget<ClassCombo>(*page<QWidget>(*dialog, "EnvSoundPPImpl"), "comboSound_")), "<null>");
  EXPECT_EQ(air_.ambientSound(), hum) << "the first read keeps it";
  // A re-read sets the chooser again, a second occasion on which its "<null>" could be written
  // back.
  tool()->onObjectChanged(air_);
  EXPECT_EQ(air_.ambientSound(), hum) << "and so does a re-read";
}

// The sample with an environment whose fog start lies beyond its end, as a file may hold it.
class ReadOnlyEnvironmentDialog : public DialogTest {
 protected:
  // Writes the scene file as a side effect and returns its path to be added to the sample. The
  // start of 500 and the end of 100 come with the file, so no write to the read-only database is
  // needed.
  std::vector<std::string> addedScenes() const override {
    const QString scene = path("crossed_air.jml");
    writeBytes(scene, QByteArrayLiteral(
                          "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">\n"
                          "  <Environment name=\"crossed air\" majorVer=\"1\" minorVer=\"3\">\n"
                          "    <skyBoxRef>\n      <null/>\n    </skyBoxRef>\n"
                          "    <skyBoxLighting>false</skyBoxLighting>\n"
                          "    <fogStart>500.000000</fogStart>\n    <fogEnd>100.000000</fogEnd>\n"
                          "    <fogColor>\n      <red>0</red>\n      <green>0</green>\n      <blue>0</blue>\n"
                          "      <alpha>0</alpha>\n    </fogColor>\n"
                          "    <fogging>true</fogging>\n"
                          "    <sceneAmbient>\n      <x>1.000000</x>\n      <y>1.000000</y>\n      <z>1.000000</z>\n"
                          "    </sceneAmbient>\n"
                          "    <ambientSoundRef>\n      <null/>\n    </ambientSoundRef>\n"
                          "    <audioEffectRef>\n      <null/>\n    </audioEffectRef>\n"
                          "  </Environment>\n</JObjects>\n"));
    return {scene.toStdString()};
  }
};

// The base fixture is used directly because the database has to be opened with "read" and the
// environment is the added one, not "hall air".
TEST_F(ReadOnlyEnvironmentDialog, EveryEditingWidgetIsDisabledAndACrossedFogIsReportedButNotWritten) {
  ASSERT_TRUE(openSample("read").valid());
  const J::Environment crossed = J::Environment::find("crossed air");
  ASSERT_TRUE(crossed.valid());
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(crossed));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  // The message is the same as in a writable dialog and speaks of swapping, yet the checks that
  // follow show the stored distances untouched and the file unchanged.
  EXPECT_EQ(lastMessage(), "Data error / Fog start 500 is greater than fog end 100. Swapping them.");
  EXPECT_EQ(crossed.fogStart(), 500.0f);
  EXPECT_EQ(crossed.fogEnd(), 100.0f);
  EXPECT_EQ(crossed.sceneAmbient().x, 1.0f);
  EXPECT_FALSE(handler().item(0)->shouldSave());

  QWidget* fog = page<QWidget>(*dialog, "EnvFogPPImpl");
  QWidget* own = page<QWidget>(*dialog, "EnvPPImpl");
  QWidget* sound = page<QWidget>(*dialog, "EnvSoundPPImpl");
  ASSERT_TRUE(fog && own && sound);
  // Fogging is on in the file, so the distances and the colour would be enabled in a writable
  // dialog; that they are disabled below is due to read-only alone.
  EXPECT_TRUE(widget<QCheckBox>(*fog, "chkFogging_")->isChecked());
  EXPECT_EQ(shownValue(*widget<FloatScaledSlider>(*fog, "fssFogStart_")), "500") << "each shows its own value";
  EXPECT_EQ(shownValue(*widget<FloatScaledSlider>(*fog, "fssFogEnd_")), "100");
  QWidget* editing[] = {widget<QCheckBox>(*fog, "chkFogging_"),       widget<FloatScaledSlider>(*fog, "fssFogStart_"),
                        widget<FloatScaledSlider>(*fog, "fssFogEnd_"), widget<RGBPicker>(*fog, "rgbFogColor_"),
                        widget<RGBPicker>(*own, "rgbAmbientColor_"),   widget<QComboBox>(*own, "comboSkyBox_"),
                        widget<QCheckBox>(*own, "chkLightSkyBox_")};
  for (QWidget* each : editing) EXPECT_FALSE(editable(*each)) << each->objectName();
  // The sound choosers are checked through the combo box inside them, since that is the part the
  // user operates.
  for (const char* name : {"comboSound_", "comboEffect_"}) {
    EXPECT_FALSE(comboOf(*widget<ClassCombo>(*sound, name)).isEnabled()) << name;
  }
}

}  // namespace
}  // namespace JDataTest

namespace JDataTest {
namespace {

using EnvironmentForms = DialogTest;

TEST_F(EnvironmentForms, EachIsNamedAfterItsClassOpensAtItsSizeAndPutsBackItsTexts) {
  // The sizes are the ones the forms are designed with. Each form is made without a name, so it
  // has to take its class name as its object name.
  const struct {
    const char* name;
    QSize size;
    std::function<QWidget*()> make;
  } forms[] = {
      {"EnvironmentFogPP", {314, 271}, [] { return new JEditor::EnvironmentFogPP(nullptr, nullptr, {}); }},
      {"EnvironmentPP", {243, 213}, [] { return new JEditor::EnvironmentPP(nullptr, nullptr, {}); }},
      {"EnvSoundPP", {265, 141}, [] { return new JEditor::EnvSoundPP(nullptr, nullptr, {}); }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    // The form has no parent to delete it, so the pointer owns it for the length of the row.
    std::unique_ptr<QWidget> made(form.make());
    EXPECT_EQ(made->objectName(), form.name);
    EXPECT_EQ(made->windowTitle(), form.name);
    // A form may open larger when its layout needs more room than the designed size, for instance
    // with a wide font, but not smaller than either.
    EXPECT_GE(made->width(), std::max(form.size.width(), made->minimumSizeHint().width()));
    EXPECT_GE(made->height(), std::max(form.size.height(), made->minimumSizeHint().height()));
  }

  // Texts are overwritten first, so that finding the right ones afterwards proves languageChange
  // set them and not just the constructor.
  JEditor::EnvironmentFogPP fog(nullptr, "fog", {});
  fog.chkFogging_->setText("x");
  fog.GroupBox15->setTitle("x");
  fog.rgbFogColor_->setTitle("x");
  // Called by name through the meta-object, which returns false if the form has no such slot.
  ASSERT_TRUE(QMetaObject::invokeMethod(&fog, "languageChange"));
  EXPECT_EQ(fog.chkFogging_->text(), "Fogging Enabled");
  EXPECT_EQ(fog.GroupBox15->title(), "Fog Start Distance (m)");
  EXPECT_EQ(fog.GroupBox14->title(), "Fog End Distance (m)");
  EXPECT_EQ(fog.rgbFogColor_->title(), "Fog Color");

  // For the two other forms the texts set on construction are checked, without a round through
  // languageChange.
  JEditor::EnvironmentPP own(nullptr, "own", {});
  EXPECT_EQ(own.rgbAmbientColor_->title(), "Ambient Color");
  EXPECT_EQ(own.GroupBox16->title(), "Sky Box");
  EXPECT_FALSE(own.comboSkyBox_->isEditable());
  EXPECT_EQ(own.chkLightSkyBox_->text(), "Lit");
  EXPECT_EQ(own.chkLightSkyBox_->toolTip(),
            "If checked, the Sky Box will be affected by ambient and emissive lighting.");

  JEditor::EnvSoundPP sound(nullptr, "sound", {});
  EXPECT_EQ(sound.comboSound_->title(), "Sound");
  EXPECT_EQ(sound.comboEffect_->title(), "Effect");
}

}  // namespace
}  // namespace JDataTest
