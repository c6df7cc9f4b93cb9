// The zone's dialog over the sample database: its tabs and the environment chooser, where choosing the zone's
// own environment writes and announces nothing and "<null>" clears it with the three announcements and one
// undo step; a read-only dialog's chooser is disabled; an edit in the environment's own dialog leaves the zone
// page alone; an environment the chooser does not list is kept when the dialog opens; and the page's form.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "dialog_support.h"
#include "environment_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jserver/environment.h"
#include "zone/zone_env_pp.h"

namespace JDataTest {
namespace {

// The hall has an environment of its own, checked in the set-up, since the tests that keep, clear
// or re-read it would otherwise prove nothing.
class ZoneDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base set-up is no fatal failure, so the check above lets it pass and this one
    // has to end the set-up.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    hallAir_ = J::Environment::find("hall air");
    ASSERT_TRUE(hallAir_.valid());
    ASSERT_EQ(tool()->environment(zone("hall")), hallAir_);
  }

  // Whether the file wants saving is the measure of "writes nothing": any write to the database
  // would show here.
  bool fileChanged() { return handler().item(0)->shouldSave(); }
  static QWidget* envPage(JEditor::JPropsDlg& dialog) { return page<QWidget>(dialog, "ZoneEnvPPImpl"); }
  static ClassCombo& chooser(QWidget& page) { return *widget<ClassCombo>(page, "comboEnv_"); }

  J::Database database_;
  J::Environment hallAir_;
};

TEST_F(ZoneDialog, ItShowsTheZonesEnvironmentAndChoosingItAgainWritesAndAnnouncesNothing) {
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "ZonePropDlg");
  EXPECT_EQ(dialog->windowTitle(), "Zone hall - properties");
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Environment"}));
  QWidget* environment = envPage(*dialog);
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(shownObject(chooser(*environment)), "hall air");
  EXPECT_FALSE(fileChanged()) << "opening writes nothing";

  // The spies start after the dialog has opened, so only the choice itself can be counted.
  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  QSignalSpy children(dialog, &JEditor::JPropsDlg::childrenChanged);
  ASSERT_TRUE(choose(chooser(*environment), "hall air"));
  // The slot is also called directly, so the check does not hang on the combo box reporting an
  // entry that it already shows. The argument is converted to J::Object because the call is
  // matched by the slot's parameter type.
  ASSERT_TRUE(QMetaObject::invokeMethod(environment, "onEnvChanged", Q_ARG(J::Object, J::Object(hallAir_))));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(children.count(), 0);
  EXPECT_EQ(tool()->environment(zone("hall")), hallAir_);
  EXPECT_FALSE(fileChanged());
}

TEST_F(ZoneDialog, TheNullEntryClearsTheEnvironmentWithThreeAnnouncementsAsOneUndoStep) {
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall"));
  ASSERT_NE(dialog, nullptr);
  QWidget* environment = envPage(*dialog);
  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  QSignalSpy children(dialog, &JEditor::JPropsDlg::childrenChanged);
  // The dialog is made active before the history is counted and left again before it is read, so
  // the difference of one is the choice alone.
  activate(*dialog);
  const int steps = history().undoCount();
  ASSERT_TRUE(choose(chooser(*environment), "<null>"));
  deactivate();
  EXPECT_FALSE(tool()->environment(zone("hall")).valid());
  EXPECT_FALSE(zone("hall").environment().valid());
  // The order counts: first the zone, then its new environment, which is an invalid object here
  // because there is none.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0][0].value<J::Object>(), J::Object(zone("hall")));
  EXPECT_FALSE(changed[1][0].value<J::Object>().valid()) << "the new environment: none";
  ASSERT_EQ(children.count(), 1);
  EXPECT_EQ(children[0][0].value<J::Object>(), J::Object(zone("hall")));
  EXPECT_TRUE(fileChanged());
  EXPECT_EQ(history().undoCount(), steps + 1);

  history().undo();
  EXPECT_EQ(tool()->environment(zone("hall")), hallAir_);
  // The page is not told of the undo by the test; it has to pick up the restored environment by
  // itself.
  EXPECT_EQ(shownObject(chooser(*environment)), "hall air") << "the undo is read";
}

TEST_F(ZoneDialog, AnEditInTheEnvironmentsDialogDoesNotReReadTheZonePage) {
  JEditor::JPropsDlg* zoneDialog = openFromTree(QStringLiteral("J Data/hall"));
  ASSERT_NE(zoneDialog, nullptr);
  QWidget* environment = envPage(*zoneDialog);
  auto* airDialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(hallAir_));
  ASSERT_NE(airDialog, nullptr);
  // Behind the page's back: only a re-read would show it.
  ASSERT_EQ(zone("hall").setEnvironment(J::Environment()), 0u);
  // The click goes through the environment's own dialog and the check after it confirms that the
  // fog really changed. Without that, an untouched zone page would say nothing.
  widget<QCheckBox>(*page<QWidget>(*airDialog, "EnvFogPPImpl"), "chkFogging_")->click();
  ASSERT_TRUE(hallAir_.fogging());
  EXPECT_EQ(shownObject(chooser(*environment)), "hall air") << "not re-read";
  tool()->onObjectChanged(zone("hall"));
  EXPECT_EQ(shownObject(chooser(*environment)), "<null>") << "a change of the zone is read";
}

TEST_F(ZoneDialog, AnEnvironmentTheChooserDoesNotListIsKeptWhenTheDialogOpens) {
  const J::Environment hidden = J::Environment::create("__hidden air", database_);
  ASSERT_TRUE(hidden.valid());
  ASSERT_EQ(tool()->setEnvironment(zone("garden"), hidden), 0u);
  // Setting the environment above has changed the file. Saving here makes the later check speak
  // only of what opening the dialog does.
  ASSERT_TRUE(files().saveAll());
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/garden"));
  ASSERT_NE(dialog, nullptr);
  // The chooser falls back to "<null>" for an object it does not list. If that display were taken
  // for a choice, merely opening the dialog would clear the zone's environment.
  EXPECT_EQ(shownObject(chooser(*envPage(*dialog))), "<null>");
  EXPECT_EQ(tool()->environment(zone("garden")), hidden) << "the first read keeps it";
  EXPECT_FALSE(fileChanged());
  tool()->onObjectChanged(zone("garden"));
  EXPECT_EQ(tool()->environment(zone("garden")), hidden) << "and so does a re-read";
}

using ReadOnlyZoneDialog = DialogTest;

// Uses the plain dialog fixture, since the sample has to be opened read-only here and the zone
// fixture already opens its own copy. The environment is still shown, only not to be changed.
TEST_F(ReadOnlyZoneDialog, TheChooserIsDisabled) {
  ASSERT_TRUE(openSample("read").valid());
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  ClassCombo& environment = *widget<ClassCombo>(*page<QWidget>(*dialog, "ZoneEnvPPImpl"), "comboEnv_");
  EXPECT_FALSE(comboOf(environment).isEnabled());
  EXPECT_EQ(shownObject(environment), "hall air");
}

using ZoneEnvForm = DialogTest;

TEST_F(ZoneEnvForm, IsNamedAfterItsClassAndPutsBackTheChoosersTitle) {
  JEditor::ZoneEnvPP form(nullptr, nullptr, {});
  EXPECT_EQ(form.objectName(), "ZoneEnvPP");
  EXPECT_EQ(form.windowTitle(), "ZoneEnvPP");
  EXPECT_GE(form.width(), 263);
  EXPECT_GE(form.height(), 74);
  EXPECT_GE(form.comboEnv_->minimumWidth(), 240);
  // A foreign title first, so that the language change has something to put back.
  form.comboEnv_->setTitle("x");
  ASSERT_TRUE(QMetaObject::invokeMethod(&form, "languageChange"));
  EXPECT_EQ(form.comboEnv_->title(), "Environment");
}

}  // namespace
}  // namespace JDataTest
