// The helpers and service bases the plug-ins use: file names given their extension, texts of the
// configuration store read and written, a tool's version as text, and a holder that keeps objects alive.
#include <gtest/gtest.h>

#include <fstream>

#include "jemanager/mgr_utils.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tool.h"
#include "jkit_testing/config_environment.h"
#include "jkit_testing/log_capture.h"
#include "jsys/config.h"

namespace {

using JEditor::MgrUtils;

// The name is edited in place. The test for an existing ending ignores case and includes the dot:
// "LEVEL.JEP" stays as it is, while "ajep" and "a.jepx" do not end in ".jep" and get it appended.
// Only an added extension is lower-cased; the name keeps its own case.
TEST(MgrUtils, MakeNameValidAddsTheLowerCasedExtensionUnlessTheNameEndsInIt) {
  struct Case {
    const char* name;
    const char* extension;
    const char* made;
  };
  for (const Case& c : {
           Case{"level", "JEP", "level.jep"},
           Case{"LEVEL.JEP", "jep", "LEVEL.JEP"},
           Case{"a.JeP", "jep", "a.JeP"},
           Case{"a.jepx", "jep", "a.jepx.jep"},
           Case{"ajep", "jep", "ajep.jep"},
           Case{"", "j", ".j"},
       }) {
    QString name = QString::fromUtf8(c.name);
    MgrUtils::makeNameValid(name, QString::fromUtf8(c.extension));
    EXPECT_EQ(name, QString::fromUtf8(c.made)) << c.name << " with " << c.extension;
  }
}

// One byte over the limit gives an empty text, not a shortened one, so a caller can't tell a text
// that is too long from a missing key.
TEST(MgrUtils, AConfigStringIsReadUpTo2047BytesAndOtherwiseEmpty) {
  ASSERT_EQ(JIF_PutConfigString("JEditor.Test.Fits", std::string(2047, 'f').c_str()), 0);
  ASSERT_EQ(JIF_PutConfigString("JEditor.Test.TooLong", std::string(2048, 'l').c_str()), 0);
  ASSERT_EQ(JIF_PutConfigString("JEditor.Test.Text", "caf\xc3\xa9"), 0);
  // A number can be read through the text call too and arrives as its decimal digits.
  ASSERT_EQ(JIF_PutConfigNumber("JEditor.Test.Number", 42), 0);
  EXPECT_EQ(MgrUtils::readConfigString("JEditor.Test.Fits").size(), 2047);
  EXPECT_EQ(MgrUtils::readConfigString("JEditor.Test.TooLong"), QString());
  EXPECT_EQ(MgrUtils::readConfigString("JEditor.Test.Missing"), QString());
  EXPECT_EQ(MgrUtils::readConfigString("JEditor.Test.Text"), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(MgrUtils::readConfigString("JEditor.Test.Number"), QString("42"));
}

TEST(MgrUtils, AWriteThatFailsIsAWarningAndAWriteThatWorksIsNot) {
  JkitTesting::LogCapture capture;
  MgrUtils::writeConfigString("JEditor.Test.Written", "value");
  EXPECT_EQ(MgrUtils::readConfigString("JEditor.Test.Written"), QString("value"));
  EXPECT_TRUE(capture.warnings->lines.empty());
  // A damaged store refuses every write.
  const std::string damaged = std::string(getenv("JIF_CONFIG_FILE")) + ".damaged";
  // The temporary stream closes at the end of this statement, so the bad contents are on disk
  // before the variable points to them.
  std::ofstream(damaged) << "not a configuration store\n";
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = getenv("JIF_CONFIG_FILE");
  setenv("JIF_CONFIG_FILE", damaged.c_str(), 1);
  testing::internal::CaptureStderr();
  MgrUtils::writeConfigString("JEditor.Test.Written", "other");
  testing::internal::GetCapturedStderr();
  // Put back before the check, so that whatever runs next finds the intact store even if the check
  // fails.
  setenv("JIF_CONFIG_FILE", kept.c_str(), 1);
  EXPECT_TRUE(capture.warningMentions("Couldn't write configuration 'JEditor.Test.Written:other'"));
}

TEST(ToolInfo, TheVersionShowsAsFourPartsOfTwoDigits) {
  struct Case {
    unsigned int version;
    const char* text;
  };
  for (const Case& c : {
           Case{1020000, "01.02.00.00"},
           Case{2000000, "02.00.00.00"},
           Case{1030507, "01.03.05.07"},
           Case{0, "00.00.00.00"},
           Case{99999999, "99.99.99.99"},
           Case{100000000 + 1030000, "01.03.00.00"},
       }) {
    EXPECT_EQ(JEditor::ToolInfo::versionText(c.version), QString::fromUtf8(c.text)) << c.version;
  }
}

class Watched : public Utils::Object {
 public:
  // The flag belongs to the test and must outlive the object, since the destructor writes to it.
  explicit Watched(bool& destroyed) : destroyed_(destroyed) {}
  ~Watched() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(RefHolder, AnObjectAddedTwiceLivesUntilItWasRemovedTwice) {
  bool destroyed = false;
  // The test keeps only a plain pointer, so the holder's references alone keep the object alive.
  Watched* object = new Watched(destroyed);
  const Utils::Ref<JEditor::RefHolder> holder = JEditor::RefHolder::create(object);
  // The second hold, after the one from create(). The null calls that follow must not alter this
  // count.
  holder->add(object);
  holder->add(nullptr);
  holder->remove(nullptr);
  holder->remove(object);
  EXPECT_FALSE(destroyed);
  holder->remove(object);
  EXPECT_TRUE(destroyed);
}

TEST(RefHolder, TheHolderLetsGoOfWhatItHoldsAndRemovingWhatItDoesNotHoldChangesNothing) {
  bool destroyed = false;
  bool otherDestroyed = false;
  const Utils::Ref<Utils::Object> other(new Watched(otherDestroyed));
  {
    const Utils::Ref<JEditor::RefHolder> empty = JEditor::RefHolder::create(nullptr);
    empty->remove(other.get());
    Utils::Ref<JEditor::RefHolder> holder = JEditor::RefHolder::create();
    holder->add(new Watched(destroyed));
    // The Ref above is the only reference to this object, so a wrong release here would destroy it
    // and set otherDestroyed.
    holder->remove(other.get());
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(otherDestroyed);
}

}  // namespace
