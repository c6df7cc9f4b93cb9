/*
 * Checks the bounded print: how it cuts text, ends the buffer and reports the length, also without
 * a buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "jsys/print.h"

namespace {

struct BoundedCase {
  size_t size;
  int result;
  const char* text;
};

// Sizes must lie between 1 and 32, the length of the buffer used below.
class BoundedPrint : public testing::TestWithParam<BoundedCase> {};

TEST_P(BoundedPrint, CutsTerminatesAndReportsWhatFits) {
  const BoundedCase& c = GetParam();
  char buffer[32];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(JIF_snprintf(buffer, c.size, "%s", "0123456789"), c.result);
  EXPECT_STREQ(buffer, c.text);
  EXPECT_EQ(buffer[c.size - 1], '\0');
}

// At size 10 the ten characters fit without the terminator: the result is 10, but the last one
// gives way to the zero. Only a longer text gives -1.
INSTANTIATE_TEST_SUITE_P(Sizes, BoundedPrint,
                         testing::Values(BoundedCase{5, -1, "0123"}, BoundedCase{10, 10, "012345678"},
                                         BoundedCase{11, 10, "0123456789"},
                                         BoundedCase{20, 10, "0123456789"}));

TEST(BoundedPrint, LastByteIsZeroEvenWhenTheTextIsShort) {
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(JIF_snprintf(buffer, sizeof buffer, "ab"), 2);
  // Byte 7 is far behind the text's own terminator, so it was written separately.
  EXPECT_EQ(buffer[7], '\0');
}

TEST(BoundedPrint, NullBufferOnlyCounts) {
  // One character does not fit in size 0, hence -1; an empty text fits and gives 0.
  EXPECT_EQ(JIF_snprintf(nullptr, 0, "%d", 5), -1);
  EXPECT_EQ(JIF_snprintf(nullptr, 0, "%s", ""), 0);
}

}  // namespace
