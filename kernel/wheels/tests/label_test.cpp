/*
 * Tests that a Label keeps its own copy of a text, can be without one, survives assignment from
 * itself and compares by exact characters. space() is the size of the copy with its terminating
 * zero, so "kernel" takes 7 bytes, and is 0 when there is no text.
 */
#include "jkwheels/label.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Label, CopiesOwnTheirText) {
  char source[] = "kernel";
  Label a(source);
  source[0] = 'X';
  EXPECT_STREQ(a.text(), "kernel");
  EXPECT_EQ(a.space(), 7u);

  Label b(a);
  EXPECT_NE(b.text(), a.text());
  EXPECT_TRUE(b == a);
  a = "other";
  EXPECT_STREQ(b.text(), "kernel");
  EXPECT_EQ(a.space(), 6u);

  b = a;
  EXPECT_STREQ(b.text(), "other");
  EXPECT_NE(b.text(), a.text());
}

TEST(Label, EmptyLabels) {
  Label empty;
  Label other;
  EXPECT_EQ(empty.text(), nullptr);
  EXPECT_EQ(static_cast<const char*>(empty), nullptr);
  EXPECT_EQ(empty.space(), 0u);
  EXPECT_TRUE(empty == other);
  // No text and an empty text are different: the first has a null pointer, the second a one-byte
  // copy holding the terminator.
  EXPECT_FALSE(empty == "");
  EXPECT_FALSE(empty == Label(""));
  EXPECT_TRUE(Label("") == "");
  EXPECT_EQ(Label("").space(), 1u);

  Label named("x");
  named = static_cast<const char*>(nullptr);
  EXPECT_EQ(named.text(), nullptr);
  EXPECT_EQ(named.space(), 0u);
  named = "y";
  named.purge();
  EXPECT_EQ(named.text(), nullptr);
}

TEST(Label, AssignmentFromItself) {
  Label a("same");
  const char* before = a.text();
  a = a;
  a = a.text();
  // Assigning a label or the start of its own text to itself must keep the same buffer.
  EXPECT_EQ(a.text(), before);
  EXPECT_STREQ(a.text(), "same");
  // A source inside the label's own text stays readable while the label replaces its text.
  a = a.text() + 2;
  EXPECT_STREQ(a.text(), "me");
  EXPECT_EQ(a.space(), 3u);
}

TEST(Label, EqualityIsCaseSensitive) {
  Label a("Name");
  EXPECT_TRUE(a == "Name");
  EXPECT_FALSE(a == "name");
  EXPECT_FALSE(a == "Nam");
  EXPECT_FALSE(a == "Names");
  EXPECT_FALSE(a == static_cast<const char*>(nullptr));
}

}  // namespace
