// The light-limit checker's settings as the plug-in registers them: the defaults of a first start, bags read
// quietly with missing keys kept, setters that signal only new values, and the settings kept across a restart
// from the configuration store.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "jdata_test_support.h"
#include "jml_io_support.h"
#include "lightlimit/light_limit_pref.h"
#include "prefs_pages.h"

namespace {

using JEditor::LightLimitPref;

// Works on the preference object that the plug-in itself registered, looked up by this path, and
// not on one built by the test. Values enter it in two ways: the setters, which signal and store a
// change, and read(), which takes a property bag silently. The tests check each way alone, then
// join them by reading back what a setter stored.
const char kLightLimitsPage[] = "Core/Utilities/Light Limits";

class LightLimitPrefTest : public JDataTest::Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JDataTest::Editor::SetUp());
    // The pointer is only borrowed from the registry. The assertion after it stops a test before
    // it would use a null pointer.
    pref_ = JDataTest::appPrefsPage<LightLimitPref>(kLightLimitsPage);
    ASSERT_TRUE(pref_) << "the plug-in registers the preference";
  }
  void expectValues(unsigned int hard, unsigned int advised, bool belowHard, bool belowAdvised) {
    EXPECT_EQ(pref_->hardLimit(), hard);
    EXPECT_EQ(pref_->advisedLimit(), advised);
    EXPECT_EQ(pref_->showBelowHardLimit(), belowHard);
    EXPECT_EQ(pref_->showBelowAdvisedLimit(), belowAdvised);
  }

  LightLimitPref* pref_ = nullptr;
};

TEST_F(LightLimitPrefTest, AFirstStartHasTheDefaultsAndNoPage) {
  EXPECT_FALSE(pref_->createPage());
  // Checked before any setter runs, since a change would create the stored bag.
  EXPECT_FALSE(JDataTest::storedAppPrefs(kLightLimitsPage)) << "nothing stored yet";
  expectValues(8, 4, true, true);
  const Utils::Ref<JEditor::PropertyBag> written = pref_->write();
  QStringList keys;
  for (const Utils::Ref<JEditor::PropertyBagIterator> entry = written->iterator(); entry->valid(); entry->next()) {
    keys.append(entry->key());
  }
  // Sorted so that the test does not depend on the order in which the bag yields its keys.
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"AdvisedLimit", "HardLimit", "ShowBelowAdvisedLimit", "ShowBelowHardLimit"}));
  QString text;
  // Booleans are written as words, so the flag is read back here as text.
  ASSERT_TRUE(written->getString("ShowBelowHardLimit", text));
  EXPECT_EQ(text, "yes");
}

TEST_F(LightLimitPrefTest, BagsAreReadQuietlyAndMissingKeysKeepTheirValues) {
  // Moved away from the defaults, so that a kept value (3) can be told from one reset to its
  // default (4). The spy is made afterwards and does not count these two changes.
  pref_->setAdvisedLimit(3);
  pref_->setShowBelowAdvisedLimit(false);
  QSignalSpy changes(pref_, &JEditor::PrefsPageBuilder::changed);
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setUInt("HardLimit", 12);
  bag->setString("Other", "ignored");
  pref_->read(bag);
  expectValues(12, 3, true, false);

  bag->setBool("ShowBelowHardLimit", false);
  // The bag still holds "HardLimit" as 12, so a lookup that ignored case could show itself by
  // giving 40.
  bag->setUInt("hardlimit", 40);
  pref_->read(bag);
  expectValues(12, 3, false, false);  // "hardlimit" is not "HardLimit"
  EXPECT_EQ(changes.count(), 0) << "reading a bag is no change";

  // A null bag differs from a bag with missing keys: it resets all four values instead of keeping
  // them.
  pref_->read(Utils::Ref<JEditor::PropertyBag>());
  expectValues(8, 4, true, true);
  EXPECT_EQ(changes.count(), 0) << "no bag: the defaults, quietly";
}

TEST_F(LightLimitPrefTest, SettersSignalOnlyNewValues) {
  QSignalSpy changes(pref_, &JEditor::PrefsPageBuilder::changed);
  pref_->setHardLimit(8);
  pref_->setAdvisedLimit(4);
  pref_->setShowBelowHardLimit(true);
  pref_->setShowBelowAdvisedLimit(true);
  EXPECT_EQ(changes.count(), 0) << "the same values";
  pref_->setHardLimit(9);
  EXPECT_EQ(changes.count(), 1);
  pref_->setAdvisedLimit(2);
  pref_->setShowBelowHardLimit(false);
  pref_->setShowBelowAdvisedLimit(false);
  // Repeats the value set above. The four changes have given four signals, and this call must not
  // add a fifth.
  pref_->setHardLimit(9);
  EXPECT_EQ(changes.count(), 4);
}

TEST_F(LightLimitPrefTest, TheSettingsSurviveARestart) {
  pref_->setHardLimit(6);
  pref_->setAdvisedLimit(2);
  pref_->setShowBelowAdvisedLimit(false);
  const Utils::Ref<JEditor::PropertyBag> stored = JDataTest::storedAppPrefs(kLightLimitsPage);
  ASSERT_TRUE(stored) << "a change is stored at once";
  // Puts the defaults back first, so that the values expected at the end can only have come from
  // the stored bag.
  pref_->read(Utils::Ref<JEditor::PropertyBag>());
  expectValues(8, 4, true, true);
  pref_->read(stored);
  expectValues(6, 2, true, false);
}

}  // namespace
