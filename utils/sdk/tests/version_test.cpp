// Version numbers: the shared version, parsing of texts, joining of numbers and the order.

#include "jutils/version.h"

#include <gtest/gtest.h>

#include "jutils/result.h"

namespace {

using Utils::Ref;
using Utils::Version;
using Utils::VersionImpl;

constexpr unsigned int kInvalidArgument = 0x80000003;

class VersionTest : public ::testing::Test {
 protected:
  // The last error outlives the call that set it, so each test starts from none.
  void SetUp() override { Utils::clearError(); }
};

TEST_F(VersionTest, SharedVersion) {
  Ref<Version> version = Version::theVersion();
  EXPECT_STREQ(version->asText(), "1.1.1.1555");
  EXPECT_EQ(version->major(), 1);
  EXPECT_EQ(version->minor(), 1);
  EXPECT_EQ(version->release(), 1);
  EXPECT_EQ(version->build(), 1555);
  // Every call hands out the same object, not an equal copy.
  EXPECT_EQ(Version::theVersion().get(), version.get());
  EXPECT_EQ(Utils::lastError(), 0u);
}

TEST_F(VersionTest, ParsingTable) {
  struct Case {
    const char* text;
    int numbers[4];
    bool valid;
  };
  // Points separate the pieces and empty pieces are skipped. Each piece is read up to its first
  // character that does not belong to a number, so "1a.b2. 3.-4" gives 1, 0, 3 and -4, and a
  // number too large stops at 2147483647. Fewer than four pieces leave the rest 0 and set the
  // error; a fifth is ignored.
  const Case cases[] = {
      {"1.2.3.4", {1, 2, 3, 4}, true},
      {"1.2", {1, 2, 0, 0}, false},
      {"", {0, 0, 0, 0}, false},
      {"7", {7, 0, 0, 0}, false},
      {"10.20.30.40.50", {10, 20, 30, 40}, true},
      {"1..2.3.4", {1, 2, 3, 4}, true},
      {".1.2.3.4.", {1, 2, 3, 4}, true},
      {"1a.b2. 3.-4", {1, 0, 3, -4}, true},
      {"99999999999.0.0.0", {2147483647, 0, 0, 0}, true},
      {"1.2.3.", {1, 2, 3, 0}, false},
      {"...", {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the error of an invalid row would still stand when the next valid row is
    // checked.
    Utils::clearError();
    VersionImpl version(c.text);
    EXPECT_STREQ(version.asText(), c.text);
    EXPECT_EQ(version.major(), c.numbers[0]);
    EXPECT_EQ(version.minor(), c.numbers[1]);
    EXPECT_EQ(version.release(), c.numbers[2]);
    EXPECT_EQ(version.build(), c.numbers[3]);
    EXPECT_EQ(Utils::lastError(), c.valid ? 0u : kInvalidArgument);
  }
}

TEST_F(VersionTest, NumbersMakeTheText) {
  EXPECT_STREQ(Version::create(2, 0, 17, 4000000000u)->asText(), "2.0.17.4000000000");
  EXPECT_STREQ(VersionImpl().asText(), "0.0.0.0");
  Ref<Version> made = Version::create(3, 4, 5, 6);
  EXPECT_EQ(made->major(), 3);
  EXPECT_EQ(made->build(), 6);
  // The returned Ref is the only holder, so a created version goes away with it.
  EXPECT_EQ(made->refCount(), 1u);
}

// A Version that is not a VersionImpl, with the same numbers as the shared version.
class OtherVersion : public Version {
 public:
  Utils::String asText() const override { return "other"; }
  // The parentheses keep the name from being expanded where a system header defines major as a
  // macro with arguments.
  int(major)() const override { return 1; }
  int(minor)() const override { return 1; }
  int release() const override { return 1; }
  int build() const override { return 1555; }
  int compare(const Version&) const override { return 0; }
};

TEST_F(VersionTest, CompareTable) {
  struct Case {
    unsigned a[4];
    unsigned b[4];
    int expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},           {{1, 2, 3, 4}, {1, 2, 3, 5}, -1},
      {{1, 3, 0, 0}, {1, 2, 9, 9}, 1},           {{2, 0, 0, 0}, {10, 0, 0, 0}, -1},
      {{4000000000u, 0, 0, 0}, {1, 0, 0, 0}, 1},  // numbers are unsigned
  };
  for (const Case& c : cases) {
    Ref<Version> a = Version::create(c.a[0], c.a[1], c.a[2], c.a[3]);
    Ref<Version> b = Version::create(c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(a->compare(*b), c.expected) << a->asText() << " / " << b->asText();
    // Swapping the two sides must turn the sign, and 0 stays 0.
    EXPECT_EQ(b->compare(*a), -c.expected);
  }
  EXPECT_EQ(Utils::lastError(), 0u);
  OtherVersion other;
  // A foreign implementation is not compared: the result is 0 and the error is set, so 0 alone
  // does not prove two versions equal.
  EXPECT_EQ(Version::theVersion()->compare(other), 0);
  EXPECT_EQ(Utils::lastError(), kInvalidArgument);
}

}  // namespace
