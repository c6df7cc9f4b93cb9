// The mastering tool's settings as the plug-in registers them: the defaults, the platform names and table,
// bags read quietly with missing keys kept, setters that signal only new values, and the settings kept across
// a restart from the configuration store.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "jdata_test_support.h"
#include "jml_io_support.h"
#include "mastering/clumper_pref.h"
#include "prefs_pages.h"

namespace {

using JEditor::ClumperPref;

// The same key finds the page here and its bag in the configuration store in the restart test, so
// it has to match the plug-in's registration exactly.
const char kMasteringPage[] = "Core/Utilities/Mastering Tool";

// Starts the editor for each test and fetches the registered settings object, so the tests work on
// the instance the plug-in made and not on one of their own.
class MasteringPref : public JDataTest::Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JDataTest::Editor::SetUp());
    pref_ = JDataTest::appPrefsPage<ClumperPref>(kMasteringPage);
    ASSERT_TRUE(pref_) << "the plug-in registers the preference";
  }

  ClumperPref* pref_ = nullptr;
};

TEST_F(MasteringPref, StartsWithTheDefaultsAndHasNoPage) {
  EXPECT_FALSE(pref_->createPage());
  // 0x17 is binary 10111: the five low bits without 0x08, which the setter test shows to be
  // Duplicate.
  EXPECT_EQ(pref_->flags(), 0x17u);
  EXPECT_EQ(pref_->platformType(), ClumperPref::PC);
  EXPECT_EQ(pref_->accessSpeed(), 500u);
  EXPECT_EQ(pref_->memoryLimit(), 32768u);
  const Utils::Ref<JEditor::PropertyBag> written = pref_->write();
  // Starts at 1 so that the 0 expected below has to come from the bag. The effective limit above
  // is 32768 at the same time, because PC takes it from the table.
  unsigned int custom = 1;
  ASSERT_TRUE(written->getUInt("MemoryLimit", custom));
  EXPECT_EQ(custom, 0u) << "the Custom values start at 0";
}

TEST_F(MasteringPref, NamesAndTableOfThePlatforms) {
  const struct {
    unsigned int type;
    const char* name;
    uint32_t speed, memory, video;
  } platforms[] = {
      {ClumperPref::PC, "PC", 500, 32768, 32768},
      {ClumperPref::PlayStation2, "PlayStation 2", 500, 20480, 4096},
      {ClumperPref::Xbox, "Xbox", 500, 32768, 32768},
      {ClumperPref::XboxDebugKit, "Xbox Debug Kit", 2500, 98304, 98304},
  };
  // The Custom values are set while PC is in force and differ from the table's numbers, so a
  // getter that returned them in the loop would fail.
  pref_->setAccessSpeed(7);
  pref_->setMemoryLimit(8);
  pref_->setVideoMemoryLimit(9);
  for (const auto& platform : platforms) {
    SCOPED_TRACE(platform.name);
    EXPECT_EQ(ClumperPref::platformName(platform.type), platform.name);
    EXPECT_EQ(ClumperPref::platformFromName(platform.name), platform.type);
    pref_->setPlatformType(static_cast<ClumperPref::PlatformType>(platform.type));
    EXPECT_EQ(pref_->accessSpeed(), platform.speed) << "the table's, whatever the Custom values";
    EXPECT_EQ(pref_->memoryLimit(), platform.memory);
    EXPECT_EQ(pref_->videoMemoryLimit(), platform.video);
  }
  EXPECT_EQ(ClumperPref::platformName(ClumperPref::Custom), "Custom");
  // An unknown number gives a marker text, while an unknown name falls back to Custom. Names are
  // compared with case: "Playstation 2" differs from the table's only in its small s.
  EXPECT_EQ(ClumperPref::platformName(5), "<error>");
  EXPECT_EQ(ClumperPref::platformFromName("Playstation 2"), ClumperPref::Custom);
  EXPECT_EQ(ClumperPref::platformFromName(""), ClumperPref::Custom);

  pref_->setPlatformType(ClumperPref::Custom);
  EXPECT_EQ(pref_->accessSpeed(), 7u) << "Custom makes the stored values effective again";
  EXPECT_EQ(pref_->memoryLimit(), 8u);
  EXPECT_EQ(pref_->videoMemoryLimit(), 9u);
  pref_->setPlatformType(static_cast<ClumperPref::PlatformType>(9));
  EXPECT_EQ(pref_->accessSpeed(), 0u) << "a type that names no platform has no limits";
  EXPECT_EQ(pref_->memoryLimit(), 0u);
}

TEST_F(MasteringPref, BagsAreReadQuietlyAndMissingKeysKeepTheirValues) {
  QSignalSpy changes(pref_, &JEditor::PrefsPageBuilder::changed);
  QSignalSpy flags(pref_, &ClumperPref::changedFlags);
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setUInt("PlatformType", ClumperPref::PlayStation2);
  // 123 is a Custom value, so the PlayStation 2 table hides it and accessSpeed() stays at 500.
  bag->setUInt("AccessSpeed", 123);
  bag->setString("Other", "ignored");
  pref_->read(bag);
  EXPECT_EQ(pref_->flags(), 0x17u) << "no \"Flags\" keeps the defaults";
  EXPECT_EQ(pref_->platformType(), ClumperPref::PlayStation2);
  EXPECT_EQ(pref_->accessSpeed(), 500u);
  EXPECT_EQ(pref_->memoryLimit(), 20480u);

  // The first read left the flags at 0x17 and so signalled nothing; this one takes them to 0x09
  // and makes the single signal counted below.
  bag->setUInt("Flags", 0x09);
  pref_->read(bag);
  EXPECT_EQ(pref_->flags(), 0x09u);
  EXPECT_EQ(changes.count(), 0) << "reading a bag is no change";
  ASSERT_EQ(flags.count(), 1) << "new flags are signalled while reading too";
  EXPECT_EQ(flags.at(0).at(0).toUInt(), 0x09u);

  pref_->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(pref_->flags(), 0x17u) << "no bag: the defaults";
  EXPECT_EQ(pref_->platformType(), ClumperPref::PC);
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(MasteringPref, SettersSignalOnlyNewValues) {
  QSignalSpy changes(pref_, &JEditor::PrefsPageBuilder::changed);
  QSignalSpy flags(pref_, &ClumperPref::changedFlags);
  pref_->setShowEssential(true);
  pref_->setPlatformType(ClumperPref::PC);
  // The comparison is with the stored Custom value, which starts at 0, and not with PC's effective
  // 500, so 0 counts as the same value.
  pref_->setAccessSpeed(0);
  EXPECT_EQ(changes.count(), 0) << "the same values";
  EXPECT_EQ(flags.count(), 0);

  // Duplicate adds 0x08 to 0x17 and gives 0x1F; dropping Essential, 0x01, gives 0x1E. The signal
  // carries the whole new flag word, not the changed bit.
  pref_->setShowDuplicate(true);
  pref_->setShowEssential(false);
  EXPECT_EQ(pref_->flags(), 0x1Eu);
  ASSERT_EQ(flags.count(), 2);
  EXPECT_EQ(flags.at(0).at(0).toUInt(), 0x1Fu);
  EXPECT_EQ(flags.at(1).at(0).toUInt(), 0x1Eu);
  pref_->setShowLuxury(false);
  pref_->setShowNonDuplicate(false);
  pref_->setShowGrouped(false);
  // The three calls above clear 0x02, 0x04 and 0x10 between them, which leaves Duplicate alone.
  EXPECT_EQ(pref_->flags(), 0x08u);
  pref_->setPlatformType(ClumperPref::Xbox);
  pref_->setAccessSpeed(1);
  pref_->setMemoryLimit(2);
  pref_->setVideoMemoryLimit(3);
  // Five flags, the platform and three limits make nine. The limits count although Xbox hides them
  // behind its table.
  EXPECT_EQ(changes.count(), 9);
}

TEST_F(MasteringPref, TheSettingsSurviveARestart) {
  pref_->setFlags(0x0F);
  pref_->setAccessSpeed(750);
  pref_->setMemoryLimit(4096);
  pref_->setVideoMemoryLimit(1024);
  pref_->setPlatformType(ClumperPref::XboxDebugKit);
  // Taken before the setters below run, as those change the settings again.
  const Utils::Ref<JEditor::PropertyBag> stored = JDataTest::storedAppPrefs(kMasteringPage);
  ASSERT_TRUE(stored) << "a change is stored at once";
  unsigned int value = 0;
  ASSERT_TRUE(stored->getUInt("AccessSpeed", value));
  EXPECT_EQ(value, 750u) << "the Custom value, not the effective one";

  // The settings are reset and the Custom values zeroed by hand, so 750, 4096 and 1024 can come
  // back only through read(stored).
  pref_->read(Utils::Ref<JEditor::PropertyBag>());
  pref_->setPlatformType(ClumperPref::Custom);
  pref_->setAccessSpeed(0);
  pref_->setMemoryLimit(0);
  pref_->setVideoMemoryLimit(0);
  pref_->read(stored);
  EXPECT_EQ(pref_->flags(), 0x0Fu);
  EXPECT_EQ(pref_->platformType(), ClumperPref::XboxDebugKit);
  EXPECT_EQ(pref_->accessSpeed(), 2500u);
  pref_->setPlatformType(ClumperPref::Custom);
  EXPECT_EQ(pref_->accessSpeed(), 750u);
  EXPECT_EQ(pref_->memoryLimit(), 4096u);
  EXPECT_EQ(pref_->videoMemoryLimit(), 1024u);
}

}  // namespace
