// The camera, screen and application forms (their names, texts, ranges and tab orders) and the application
// and screen preferences through a stored bag and back, with bad stored values read as the defaults.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include "core_test_support.h"
#include "forms/core_forms.h"
#include "prefs/j_app_pref.h"
#include "jemanager/property_bag.h"
#include "jserver/application.h"
#include "prefs/screen_app_pref.h"

namespace {

using JEditor::JAppPref;
using JEditor::ScreenAppPref;

using Forms = CoreTest::FormsTest;

// The first four checks expect the class name because no name was given; the last one shows that a
// given name wins.
TEST_F(Forms, EachFormIsNamedAfterItsClassWithoutAName) {
  JEditor::CameraSelectDlg dialog;
  JEditor::CamLightPrefWidget light;
  JEditor::ScreenAppPrefWidget screen;
  JEditor::JAppPrefWidget application;
  EXPECT_EQ(dialog.objectName(), QStringLiteral("CameraSelectDlg"));
  EXPECT_EQ(light.objectName(), QStringLiteral("CamLightPrefWidget"));
  EXPECT_EQ(screen.objectName(), QStringLiteral("ScreenAppPrefWidget"));
  EXPECT_EQ(application.objectName(), QStringLiteral("JAppPrefWidget"));
  EXPECT_EQ(JEditor::JAppPrefWidget(nullptr, "Page").objectName(), QStringLiteral("Page"));
}

TEST_F(Forms, TheCameraDialogShowsItsTextsAndClosesAcceptedOnOK) {
  JEditor::CameraSelectDlg dialog(nullptr, "CameraSelect", true);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Camera"));
  EXPECT_TRUE(dialog.isModal());
  EXPECT_TRUE(dialog.isSizeGripEnabled());
  EXPECT_EQ(dialog.listCameras_->headerItem()->text(0), QStringLiteral("Zone / Camera"));
  EXPECT_TRUE(dialog.txtExplain_->text().startsWith(QStringLiteral("Click a Zone to create a temporary camera")));
  EXPECT_TRUE(dialog.btnOK_->isDefault());
  // The text is emptied first, so finding it again shows that the language change set it anew.
  dialog.txtExplain_->setText(QString());
  languageChange(&dialog);
  EXPECT_TRUE(dialog.txtExplain_->text().endsWith(QStringLiteral("to use the authored Camera.")));
  // The dialog was never shown; the click alone must set the result.
  dialog.btnOK_->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(Forms, TheLightPageHasItsRangeAndColour) {
  JEditor::CamLightPrefWidget light;
  EXPECT_EQ(light.sliderRange_->minimum(), -5);
  EXPECT_EQ(light.sliderRange_->maximum(), 5);
  // The label's -10 lies outside the slider's range of -5 to 5, so it is not the slider's raw
  // value.
  EXPECT_EQ(light.lblNumRange_->text(), QStringLiteral("-10"));
  EXPECT_EQ(light.TextLabel3->text(), QStringLiteral("Range:"));
  EXPECT_EQ(light.rgbColor_->title(), QStringLiteral("Color"));
}

TEST_F(Forms, TheScreenPageHasItsTextsRangesAndTabOrder) {
  JEditor::ScreenAppPrefWidget screen;
  const std::pair<QLabel*, const char*> labels[] = {
      {screen.TextLabel3, "Depth:"},          {screen.lblScopeRadius_, "Virtual Size:"},
      {screen.TextLabel3_3, "Border Colour:"}, {screen.TextLabel1, "Border Width:"},
      {screen.lblTargetFPS_, "Display Driver:"}, {screen.TextLabel2, "x"}};
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), QString::fromUtf8(text));
  EXPECT_EQ(screen.spinBorderWidth_->maximum(), 30);
  EXPECT_EQ(screen.spinVirtWidth_->maximum(), 2400);
  EXPECT_EQ(screen.spinVirtWidth_->value(), 1280);
  EXPECT_EQ(screen.spinVirtHeight_->value(), 1024);
  EXPECT_EQ(screen.comboDepth_->count(), 0) << "the page fills the combo boxes";
  // The expected list starts with the widget the walk starts from, so six names cover the whole
  // order.
  EXPECT_EQ(tabOrder(screen.comboDisplayDriver_, 6),
            (QStringList{"comboDisplayDriver_", "spinVirtWidth_", "spinVirtHeight_", "comboDepth_", "spinBorderWidth_",
                         "comboColorType_"}));
  // One text is emptied and one value edited, to show that a language change restores the first
  // and leaves the user's input alone.
  screen.TextLabel1->setText(QString());
  screen.spinBorderWidth_->setValue(7);
  languageChange(&screen);
  EXPECT_EQ(screen.TextLabel1->text(), QStringLiteral("Border Width:"));
  EXPECT_EQ(screen.spinBorderWidth_->value(), 7) << "texts only";
}

TEST_F(Forms, TheApplicationPageHasItsTextsRangesAndTabOrder) {
  JEditor::JAppPrefWidget page;
  const std::pair<QLabel*, const char*> labels[] = {
      {page.lblScopeRadius_, "Scope Radius:"}, {page.lblTargetFPS_, "Target FPS:"},
      {page.lblStallWarning_, "Warn on Load Stalls:"}, {page.TextLabel1_3, "Preload scenes:"},
      {page.TextLabel1, "Object Cache Size (MB):"}};
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), QString::fromUtf8(text));
  EXPECT_EQ(page.chkPreload_->text(), QString());
  EXPECT_EQ(page.spinFPS_->maximum(), 199);
  // This is the form's own starting value; the preference's default is 60, as the bad values in
  // the preferences test show.
  EXPECT_EQ(page.spinFPS_->value(), 30);
  EXPECT_EQ(page.spinScopeRadius_->minimum(), 0);
  EXPECT_EQ(page.spinScopeRadius_->maximum(), 99);
  EXPECT_EQ(page.spinOCS_->minimum(), 1);
  EXPECT_EQ(page.spinOCS_->maximum(), 512);
  EXPECT_EQ(tabOrder(page.spinFPS_, 3), (QStringList{"spinFPS_", "spinScopeRadius_", "spinOCS_"}));
}

// Both preference tests work on a shared instance and expect defaults at the start, so a test that
// changed these values earlier and left them would break them.
TEST_F(Forms, TheApplicationPreferencesGoThroughTheStoreAndBackAndToTheRunTime) {
  JAppPref& prefs = JAppPref::instance();
  QSignalSpy cache(&prefs, &JAppPref::changedObjectCacheSize);
  QSignalSpy radius(&prefs, &JAppPref::changedScopeRadius);
  QSignalSpy changed(&prefs, &JAppPref::changed);
  // The preference counts megabytes and the run time bytes: 64 << 20 is 67108864, and the 100 set
  // below becomes 104857600.
  EXPECT_EQ(J::Application::app().objectCacheSize(), 64u << 20);
  prefs.setTargetFPS(25);
  prefs.setScopeRadius(4);
  prefs.setObjectCacheSize(100);
  prefs.setPreloadScenes(false);
  prefs.setWarnOnLoadStalls(true);
  // Five setters give five general signals in all, while the two specific signals come once, for
  // their own value.
  EXPECT_EQ(cache.size(), 1);
  EXPECT_EQ(radius.size(), 1);
  EXPECT_EQ(changed.size(), 5);
  EXPECT_EQ(J::Application::app().targetFPS(), 25.0f);
  EXPECT_EQ(J::Application::app().objectCacheSize(), 100u << 20);

  // The bag is written before the empty read, which puts the defaults back; written after it, the
  // bag would hold those defaults.
  const Utils::Ref<JEditor::PropertyBag> stored = prefs.write();
  prefs.read({});
  EXPECT_EQ(prefs.objectCacheSize(), 64u) << "nothing stored: the defaults";
  EXPECT_TRUE(prefs.preloadScenes());
  // Emptying the spy here means the zero below speaks for the read of the stored bag alone.
  changed.clear();
  prefs.read(stored);
  EXPECT_EQ(changed.size(), 0) << "a read is no change";
  EXPECT_EQ(prefs.targetFPS(), 25u);
  EXPECT_EQ(prefs.scopeRadius(), 4u);
  EXPECT_EQ(prefs.objectCacheSize(), 100u);
  EXPECT_FALSE(prefs.preloadScenes());
  EXPECT_TRUE(prefs.warnOnLoadStalls());

  // The values are a word, a negative number, a number far above the form's limit of 512, an
  // unclear truth value and an empty text. The preferences hold 25, 4, 100, false and true before,
  // all different from the defaults, so the checks show that bad values bring the defaults and do
  // not keep the current ones.
  const Utils::Ref<JEditor::PropertyBag> bad = JEditor::PropertyBag::create();
  bad->setString("TargetFPS", "fast");
  bad->setString("ScopeRadius", "-3");
  bad->setString("ObjectCacheSize", "99999");
  bad->setString("PreloadScenes", "perhaps");
  bad->setString("WarnOnLoadStalls", "");
  prefs.read(bad);
  EXPECT_EQ(prefs.targetFPS(), 60u);
  EXPECT_EQ(prefs.scopeRadius(), 2u);
  EXPECT_EQ(prefs.objectCacheSize(), 64u);
  EXPECT_TRUE(prefs.preloadScenes());
  EXPECT_FALSE(prefs.warnOnLoadStalls());
  EXPECT_EQ(prefs.name(), QStringLiteral("Core/Application"));
}

TEST_F(Forms, TheScreenPreferencesGoThroughTheStoreAndBackAndThroughTheirPage) {
  ScreenAppPref& prefs = ScreenAppPref::instance();
  EXPECT_EQ(prefs.name(), QStringLiteral("Core/User Interface/Screen"));
  EXPECT_EQ(prefs.displayDriver(), QStringLiteral("DX8"));
  EXPECT_EQ(prefs.sfcColor(JEditor::SFCInactive).value(), 0xFF808080u);
  QSignalSpy border(&prefs, &ScreenAppPref::changedBorderWidth);
  QSignalSpy colours(&prefs, &ScreenAppPref::sfcColorChanged);
  prefs.setBorderWidth(5);
  prefs.setDepth(24);
  prefs.setDepth(16);
  prefs.setVirtualWidth(800);
  prefs.setSfcColor(JEditor::SFCActive, Maths::Color4b(0xFF00FF00u));
  EXPECT_EQ(border.size(), 1);
  EXPECT_EQ(prefs.depth(), 16u) << "24 is refused";
  ASSERT_EQ(colours.size(), 1);
  // The signal's first argument tells which of the colours changed.
  EXPECT_EQ(colours.at(0).at(0).value<JEditor::ScreenFocusColor>(), JEditor::SFCActive);

  const Utils::Ref<JEditor::PropertyBag> stored = prefs.write();
  prefs.read({});
  EXPECT_EQ(prefs.borderWidth(), 2u);
  prefs.read(stored);
  EXPECT_EQ(prefs.borderWidth(), 5u);
  EXPECT_EQ(prefs.depth(), 16u);
  EXPECT_EQ(prefs.virtualWidth(), 800u);
  EXPECT_EQ(prefs.sfcColor(JEditor::SFCActive).value(), 0xFF00FF00u);

  // The page is made after the read, so its form must start with the restored 5 and 16.
  const Utils::Ref<JEditor::PrefsPage> page = prefs.createPage();
  auto* form = dynamic_cast<JEditor::ScreenAppPrefWidget*>(page->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->spinBorderWidth_->value(), 5);
  EXPECT_EQ(form->comboDepth_->currentText(), QStringLiteral("16"));
  form->spinBorderWidth_->setValue(9);
  form->comboDepth_->setCurrentText(QStringLiteral("32"));
  // Index 1 picks the active colour, and the colour field must follow. The new colour then goes to
  // that choice alone, so the inactive grey is still there after apply.
  form->comboColorType_->setCurrentIndex(1);
  EXPECT_EQ(form->rgbColor_->value().value(), 0xFF00FF00u) << "the active colour";
  form->rgbColor_->setValue(Maths::Color4b(0xFF0000FFu));
  page->apply();
  EXPECT_EQ(prefs.borderWidth(), 9u);
  EXPECT_EQ(prefs.depth(), 32u);
  EXPECT_EQ(prefs.sfcColor(JEditor::SFCActive).value(), 0xFF0000FFu);
  EXPECT_EQ(prefs.sfcColor(JEditor::SFCInactive).value(), 0xFF808080u);
  // The form is deleted here while its page still lives until the end of the test.
  delete form;

  // Width, border width and active colour hold 800, 9 and 0xFF0000FF before this read, so 1280, 2
  // and 0xFFFFFFFF below can only come from falling back to the defaults.
  const Utils::Ref<JEditor::PropertyBag> bad = JEditor::PropertyBag::create();
  for (const char* key : {"VirtualWidth", "VirtualHeight", "Depth", "BorderWidth", "SFCInactive", "SFCActive"}) {
    bad->setString(key, "no number");
  }
  bad->setString("DisplayDriver", "");
  prefs.read(bad);
  EXPECT_EQ(prefs.displayDriver(), QStringLiteral("DX8"));
  EXPECT_EQ(prefs.virtualWidth(), 1280u);
  EXPECT_EQ(prefs.virtualHeight(), 1024u);
  EXPECT_EQ(prefs.depth(), 32u);
  EXPECT_EQ(prefs.borderWidth(), 2u);
  EXPECT_EQ(prefs.sfcColor(JEditor::SFCActive).value(), 0xFFFFFFFFu);
}

}  // namespace
