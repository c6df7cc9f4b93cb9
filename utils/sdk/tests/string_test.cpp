// Strings: ordering, the capacity rule and the memory total, copy-on-write, editing with padding and
// clamping, searches, number texts and views.

#include "jutils/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "jutils/kernel_string.h"

namespace {

using Utils::JfTotalStringMemory;
using Utils::kNotFound;
using Utils::String;
using Utils::SubString;

// Each representation adds this much to the memory total, besides the capacity of its buffer, so
// the expected totals below are multiples of kRep plus buffer sizes.
constexpr size_t kRep = sizeof(Utils::StringRep);

// Takes the length from size() instead of looking for a terminator, so zero bytes inside the text
// take part in comparisons. EXPECT_STREQ would stop at the first one.
std::string text(const String& s) { return std::string(static_cast<const char*>(s), s.size()); }

TEST(StringTest, EmptyStringsAreEqualAndBeforeEveryOther) {
  const String none;
  const String empty("");
  const String fromNull(static_cast<const char*>(nullptr));
  const String a("a");
  // The ways to be empty differ inside: a default string has no representation, while one made
  // from "" has one without a buffer. They must still compare equal to each other and to a null
  // text.
  for (const String* e : {&none, &empty, &fromNull, &String::null}) {
    EXPECT_EQ(e->size(), 0u);
    EXPECT_STREQ(*e, "");
    EXPECT_EQ(e->compare(none), 0);
    EXPECT_EQ(e->compare(empty), 0);
    EXPECT_TRUE(*e == none && *e == empty && *e == "" && *e == static_cast<const char*>(nullptr));
    EXPECT_EQ(e->compare(a), -1);
    EXPECT_EQ(a.compare(*e), 1);
    EXPECT_TRUE(*e < a);
    EXPECT_TRUE(*e <= a);
    EXPECT_FALSE(*e > a);
    EXPECT_FALSE(*e >= a);
    EXPECT_TRUE(*e <= empty && *e >= none);
    EXPECT_FALSE(*e != none);
  }
  // Compares addresses, not texts: both names must refer to one object.
  EXPECT_EQ(&String::null_, &String::null);
}

TEST(StringTest, CompareAndIcompareTable) {
  struct Case {
    const char* a;
    const char* b;
    int compare;
    int icompare;
  };
  // Bytes compare as unsigned values, so \xe9 comes after "a". "abc" against "ABD" gives 1 with
  // case, since 'a' is 97 and 'A' is 65, but -1 without case, where 'c' and 'd' decide.
  const Case cases[] = {
      {"abc", "abc", 0, 0},  {"abc", "abd", -1, -1},   {"abd", "abc", 1, 1},  {"ab", "abc", -1, -1},
      {"abc", "ab", 1, 1},   {"ABC", "abc", -1, 0},    {"abc", "ABD", 1, -1}, {"\xe9", "a", 1, 1},
      {"a", "\x7f", -1, -1}, {"Zeta", "alpha", -1, 1}, {"", "A", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    String a(c.a), b(c.b);
    EXPECT_EQ(a.compare(b), c.compare);
    EXPECT_EQ(a.icompare(b), c.icompare);
    // Against a plain C text only the sign of icompare is relied on, so it is reduced to -1, 0 or
    // 1 before the check. A result of 5 would become 1 - 0 = 1.
    int textOrder = a.icompare(c.b);
    EXPECT_EQ((textOrder > 0) - (textOrder < 0), c.icompare);
    EXPECT_EQ(a == b, c.compare == 0);
    EXPECT_EQ(a == c.b, c.compare == 0);
    EXPECT_EQ(a < b, c.compare < 0);
    EXPECT_EQ(a >= b, c.compare >= 0);
  }
}

// The capacity is the smallest power of two, from 16 up, that holds the text and its terminator.
// 15 characters need 16 bytes and fit in 16; 16 characters need 17 and move to 32.
TEST(StringTest, CapacityRule) {
  const unsigned table[][2] = {{0, 16},  {1, 16},  {15, 16},  {16, 32},   {31, 32},
                               {32, 64}, {63, 64}, {64, 128}, {127, 128}, {1000, 1024}};
  for (const auto& row : table) EXPECT_EQ(String::sizeFor(row[0]), row[1]) << row[0];
}

TEST(StringTest, AppendingGrowsTheBufferByTheRuleAndTheTotalFollows) {
  const size_t before = JfTotalStringMemory();
  {
    String s;
    // A default string allocates nothing that is counted; its representation appears with the
    // first append.
    EXPECT_EQ(JfTotalStringMemory(), before);
    s += "012345678901234";  // 15 characters
    EXPECT_EQ(JfTotalStringMemory(), before + kRep + 16);
    // The 16th character makes 17 bytes with the terminator, so the buffer goes from 16 to 32.
    s += 'x';
    EXPECT_EQ(JfTotalStringMemory(), before + kRep + 32);
    // 16 + 15 = 31 characters and the terminator fill the 32 bytes exactly. The temporary is gone
    // by the end of the statement, so it does not show in the total.
    s += String(' ', 15);
    EXPECT_EQ(s.size(), 31u);
    EXPECT_EQ(JfTotalStringMemory(), before + kRep + 32);
    s += "y";
    EXPECT_EQ(JfTotalStringMemory(), before + kRep + 64);
    // The copy shares the representation as well as the buffer, so the total does not move until
    // the copy is changed.
    String copy(s);
    EXPECT_EQ(JfTotalStringMemory(), before + kRep + 64);
    copy += "z";  // the copy gets its own representation and buffer
    EXPECT_EQ(JfTotalStringMemory(), before + 2 * (kRep + 64));
    copy.purge();
    EXPECT_EQ(JfTotalStringMemory(), before + kRep + 64);
  }
  EXPECT_EQ(JfTotalStringMemory(), before);
}

TEST(StringTest, EmptyTextAndResizeForZeroHoldNoBuffer) {
  const size_t before = JfTotalStringMemory();
  String empty("");
  // Unlike a default string, one made from "" counts a representation, though no buffer.
  EXPECT_EQ(JfTotalStringMemory(), before + kRep);
  String s("some text");
  // 100 characters and a terminator round up to 128 bytes. The text already there has to be
  // carried into the new buffer.
  s.resizeFor(100);
  EXPECT_EQ(JfTotalStringMemory(), before + 2 * kRep + 128);
  EXPECT_STREQ(s, "some text");
  // Asking for room for nothing drops the text and the buffer but keeps the representation, which
  // is why 2 * kRep stays in the total.
  s.resizeFor(0);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s, "");
  EXPECT_EQ(JfTotalStringMemory(), before + 2 * kRep);
  String spaces(" \t\n ");
  // Trimming a text of blanks only ends in the same state as an empty text: a representation and
  // no buffer.
  spaces.trim();
  EXPECT_EQ(spaces.size(), 0u);
  EXPECT_EQ(JfTotalStringMemory(), before + 3 * kRep);
}

TEST(StringTest, MakeUnfilledReusesABufferOfItsOwnAndLeavesCopiesAlone) {
  String s;
  // The size is set but the contents are left undefined, so the test fills the bytes itself.
  // Writing through the cast pointer bypasses copy-on-write and is right only while s is the sole
  // holder of the buffer.
  s.makeUnfilled(4000);
  ASSERT_EQ(s.size(), 4000u);
  std::memset(const_cast<char*>(static_cast<const char*>(s)), 'a', s.size());
  const char* const buffer = s;
  // The smaller text fits the buffer s already owns alone, so the same address must come back,
  // with a terminator at the new end.
  s.makeUnfilled(3000);
  EXPECT_EQ(static_cast<const char*>(s), buffer);
  EXPECT_EQ(s.size(), 3000u);
  EXPECT_EQ(static_cast<const char*>(s)[3000], 0);

  const String copy(s);
  // The buffer now has two holders, so s must move to another one even though 2000 bytes would
  // fit. The copy keeps the old address and its bytes.
  s.makeUnfilled(2000);
  EXPECT_NE(static_cast<const char*>(s), buffer);
  EXPECT_EQ(s.size(), 2000u);
  EXPECT_EQ(copy.size(), 3000u);
  EXPECT_EQ(static_cast<const char*>(copy), buffer);
  EXPECT_EQ(copy[2999], 'a');

  s.makeUnfilled(0);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s, "");
}

TEST(StringTest, ResizeUnfilledKeepsTheTextBeforeAndLeavesCopiesAlone) {
  const String original("prefix");
  String s(original);
  // The growth starts from a shared text, so s gets a buffer of its own with the old 6 bytes at
  // the front. The bytes after them are unspecified until written, hence the comparison of 6 bytes
  // only.
  s.resizeUnfilled(10000);
  ASSERT_EQ(s.size(), 10000u);
  EXPECT_EQ(std::memcmp(static_cast<const char*>(s), "prefix", 6), 0);
  EXPECT_EQ(static_cast<const char*>(s)[10000], 0);
  EXPECT_STREQ(original, "prefix");
  char* bytes = const_cast<char*>(static_cast<const char*>(s));
  std::memset(bytes, 'x', s.size());
  // Shrinking keeps the front of the text and puts the terminator after the third byte.
  s.resizeUnfilled(3);
  EXPECT_STREQ(s, "xxx");
  s.resizeUnfilled(0);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s, "");
}

TEST(StringTest, CopiesShareUntilOneChanges) {
  String a("shared text");
  String b(a);
  String c;
  c = a;
  // Equal addresses prove that the copies share one buffer; equal texts alone would not.
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(c));
  // Appending detaches only a. The other two go on sharing, which the address check after it
  // confirms.
  a += "!";
  EXPECT_STREQ(a, "shared text!");
  EXPECT_STREQ(b, "shared text");
  EXPECT_EQ(static_cast<const char*>(b), static_cast<const char*>(c));
  // Writing through the index must detach b first, or c would change too.
  b[0] = 'S';
  EXPECT_STREQ(b, "Shared text");
  EXPECT_STREQ(c, "shared text");
  c.toUpper();
  EXPECT_STREQ(c, "SHARED TEXT");
  EXPECT_STREQ(b, "Shared text");
  c = c;  // self-assignment keeps the text
  EXPECT_STREQ(c, "SHARED TEXT");
}

TEST(StringTest, EditingTable) {
  // Each edit runs on a fresh string made from start, and expected is the whole text afterwards.
  struct Case {
    const char* start;
    std::function<void(String&)> edit;
    const char* expected;
  };
  // Insert and replace take the text, a count, an offset into that text and a position:
  // insert("hello", 3, 1, 1) puts "ell" at 1 and gives "aellbc". Positions past the end pad with
  // spaces, while a negative position inserts at 0 and a negative index write does nothing.
  // Rotation wraps: 6 on four characters acts as 2. Some rows pass the string's own text as the
  // source, which must be read correctly although the same string is being changed.
  const Case cases[] = {
      {"abc", [](String& s) { s[5] = 'x'; }, "abc  x"},
      {"abc", [](String& s) { s[1] = 'x'; }, "axc"},
      {"abc", [](String& s) { s[-1] = 'x'; }, "abc"},
      {"", [](String& s) { s[2] = 'x'; }, "  x"},
      {"abc", [](String& s) { s.insert("xy", 2, 0, 5); }, "abc  xy"},
      {"abc", [](String& s) { s.insert("hello", 3, 1, 1); }, "aellbc"},
      {"abc", [](String& s) { s.insert("hi", 10, 0, 3); }, "abchi"},
      {"abc", [](String& s) { s.insert("hi", 2, 7, 1); }, "abc"},
      {"abc", [](String& s) { s.insert('x', 1); }, "axbc"},
      {"abc", [](String& s) { s.insert('x', 5); }, "abc  x"},
      {"abc", [](String& s) { s.insert('x', -3); }, "xabc"},
      {"abcd", [](String& s) { s.replace("wxyz", 4, 0, 2); }, "abwxyz"},
      {"abc", [](String& s) { s.replace("xy", 2, 0, 0); }, "xyc"},
      {"abc", [](String& s) { s.replace("xy", 2, 0, 5); }, "abc  xy"},
      {"abc", [](String& s) { s.replace("wxyz", 2, 1, 1); }, "axy"},
      {"abc", [](String& s) { s.remove(1, 100); }, "a"},
      {"abc", [](String& s) { s.remove(0, 1); }, "bc"},
      {"abc", [](String& s) { s.remove(3, 1); }, "abc"},
      {"abc", [](String& s) { s.truncate(1); }, "a"},
      {"abc", [](String& s) { s.truncate(9); }, "abc"},
      {"abc", [](String& s) { s.expandTo(5); }, "abc  "},
      {"abc", [](String& s) { s.expandTo(2); }, "abc"},
      {"aBc1", [](String& s) { s.toUpper(); }, "ABC1"},
      {"aBc1", [](String& s) { s.toLower(); }, "abc1"},
      {" \t ab c \r\n", [](String& s) { s.trim(); }, "ab c"},
      {"abc", [](String& s) { s.trim(); }, "abc"},
      {"abcd", [](String& s) { s.rotateLeft(1); }, "bcda"},
      {"abcd", [](String& s) { s.rotateLeft(6); }, "cdab"},
      {"a", [](String& s) { s.rotateLeft(3); }, "a"},
      {"abc", [](String& s) { s.append("hello", 3); }, "abchel"},
      {"abc", [](String& s) { s.append("hi", 10); }, "abchi"},
      {"abc", [](String& s) { s += static_cast<const char*>(nullptr); }, "abc"},
      {"abc", [](String& s) { s += String(); }, "abc"},
      {"abc", [](String& s) { s += 'd'; }, "abcd"},
      {"abc", [](String& s) { s += String("de"); }, "abcde"},
      {"n=", [](String& s) { s += -5000000000L; }, "n=-5000000000"},
      {"n=", [](String& s) { s += 18446744073709551615UL; }, "n=18446744073709551615"},
      {"n=", [](String& s) { s += -7; }, "n=-7"},
      {"n=", [](String& s) { s += 4000000000u; }, "n=4000000000"},
      {"n=", [](String& s) { s += 1.5; }, "n=1.500000"},
      {"abc", [](String& s) { s += s; }, "abcabc"},
      {"abc", [](String& s) { s.insert(s.textAt(1), 2, 0, 0); }, "bcabc"},
      {"abcdefghijklmnop", [](String& s) { s.replace(s.textAt(2), 14, 0, 4); }, "abcdcdefghijklmnop"},
      {"abc", [](String& s) { s = 2.25; }, "2.250000"},
      {"abc", [](String& s) { s = 'z'; }, "z"},
  };
  for (const Case& c : cases) {
    String s(c.start);
    // This copy makes the string shared, so every edit of a text with content has to detach before
    // it writes. The last check of the loop catches an edit that does not.
    String before(s);
    c.edit(s);
    EXPECT_EQ(text(s), c.expected) << "from \"" << c.start << "\"";
    // No row produces a zero byte inside the text, so strlen and size() agree only when the
    // terminator stands right at the end.
    EXPECT_EQ(std::strlen(s), s.size());
    EXPECT_STREQ(before, c.start) << "a copy changed with the edited string";
  }
}

TEST(StringTest, ReplaceBytesCopiesZeroBytesAndGrowsTheString) {
  using namespace std::string_literals;
  // The bytes and the expected text are std::string because they may contain zero bytes, which a
  // plain C text could not carry.
  struct Case {
    const char* start;
    std::string bytes;
    unsigned position;
    std::string expected;
  };
  // Bytes overwrite from the position and lengthen the string if they run past its end: 3 bytes at
  // 2 in "abc" give 5. A position beyond the end pads with spaces first, even for no bytes:
  // position 5 turns "abc" into "abc  ".
  const Case cases[] = {
      {"", "a\0b\0"s, 0, "a\0b\0"s},
      {"abcdef", "\0\0"s, 2, "ab\0\0ef"s},
      {"abc", "x\0y"s, 2, "abx\0y"s},
      {"abc", "\0z"s, 5, "abc  \0z"s},
      {"abc", ""s, 3, "abc"s},
      {"abc", ""s, 5, "abc  "s},
      {"", std::string(40, '\0'), 0, std::string(40, '\0')},
  };
  for (const Case& c : cases) {
    String s(c.start);
    String before(s);
    s.replaceBytes(c.bytes.data(), static_cast<unsigned>(c.bytes.size()), c.position);
    EXPECT_EQ(c.expected, text(s)) << "from \"" << c.start << "\" at " << c.position;
    // Reading at index size() reaches the terminator itself, which strlen could not check here
    // because of the inner zero bytes.
    EXPECT_EQ(0, s.textAt(s.size())[0]) << "the text stays terminated";
    EXPECT_STREQ(c.start, before) << "a copy changed with the edited string";
  }
  String alone("abc");
  // A null source is allowed when the count is 0, and here the string is its own only holder,
  // unlike in the table.
  alone.replaceBytes(nullptr, 0, alone.size());
  EXPECT_EQ("abc"s, text(alone)) << "no bytes from nowhere at the end of its own buffer";
}

TEST(StringTest, ReplaceBytesFromItsOwnTextWhileTheBufferGrows) {
  // The count 17 is needed because without it the constructor would stop at the zero byte after
  // "ab".
  const std::string bytes("ab\0cdefghijklmnop", 17);
  for (bool shared : {false, true}) {
    String s;
    s.replaceBytes(bytes.data(), 17, 0);
    String copy;
    if (shared) copy = s;
    // The source lies in the buffer being replaced. The result has 20 + 17 = 37 bytes, more than a
    // 32-byte buffer holds, so the old bytes must stay readable until they are copied. When
    // nothing is shared, no other holder keeps them alive. Positions 17 to 19 become spaces.
    s.replaceBytes(s.textAt(0), 17, 20);
    EXPECT_EQ(bytes + "   " + bytes, text(s)) << "shared " << shared;
    if (shared) {
      EXPECT_EQ(bytes, text(copy));
    }
  }
}

// Appends go inline while the string has room and is alone; a shared string, one without room and bytes of
// its own text take the general path or copy first, and every copy keeps its text.
TEST(StringTest, AppendBytesKeepsCopiesAndItsOwnBytes) {
  const std::string bytes("ab\0cd", 5);
  for (bool shared : {false, true}) {
    String s;
    std::string expected;
    String copy;
    // 40 rounds of 5 bytes reach 200, so the string passes through the capacities 16, 32, 64, 128
    // and 256, and appends meet both a buffer with room and a full one.
    for (int round = 0; round < 40; ++round) {
      // Sharing is renewed in each round, because the append before it detached s from the copy.
      if (shared) copy = s;
      const std::string before = text(s);
      s.appendBytes(bytes.data(), 5);
      expected += bytes;
      if (shared) {
        EXPECT_EQ(before, text(copy)) << "round " << round;
      }
    }
    // Appends the string's own bytes 1 to 4, a zero byte among them. 204 bytes still fit in 256,
    // so this is the case with room to spare.
    s.appendBytes(s.textAt(1), 4);
    expected += expected.substr(1, 4);
    s.appendBytes(nullptr, 0);
    EXPECT_EQ(expected, text(s)) << "shared " << shared;
    EXPECT_EQ(0, s.textAt(s.size())[0]) << "the text stays terminated";
  }
}

TEST(StringTest, ReadingOutsideTheStringGivesZero) {
  const String s("abc");
  EXPECT_EQ(s[0u], 'a');
  EXPECT_EQ(s[2], 'c');
  EXPECT_EQ(s[3u], 0);
  EXPECT_EQ(s[-1], 0);
  String t("abc");
  EXPECT_EQ(static_cast<char>(t[7]), 0);
  EXPECT_EQ(static_cast<char>(t[-2]), 0);
  EXPECT_STREQ(t, "abc");
  // Both sides are such objects, so the assignment has to copy the character from index 2 to index
  // 0, not the object.
  t[0] = t[2];
  EXPECT_STREQ(t, "cbc");
  EXPECT_STREQ(s.textAt(1), "bc");
  EXPECT_STREQ(s.textAt(3), "");
  // Index size() is still valid and gives the terminator, as "" above shows; one further gives
  // null. A default string has no buffer, so even index 0 gives null.
  EXPECT_EQ(s.textAt(4), nullptr);
  EXPECT_EQ(String().textAt(0), nullptr);
}

TEST(StringTest, SearchTable) {
  const String banana("banana");
  const String empty;
  struct Case {
    const char* what;
    unsigned result;
    unsigned expected;
  };
  // Forward searches take the index to start from and include it. nthIndex counts from 1, and 0
  // gives index 0 whatever the character. rindexChar walks back from its index, with -1 or an
  // index past the end meaning the last character: 'n' from 3 in "banana" is found at 2.
  const Case cases[] = {
      {"index a", banana.index('a'), 1},
      {"index a from 2", banana.index('a', 2), 3},
      {"index z", banana.index('z'), kNotFound},
      {"index a from the end", banana.index('a', 6), kNotFound},
      {"strchr n", banana.strchr('n'), 2},
      {"index na", banana.index("na"), 2},
      {"index na from 3", banana.index("na", 3), 4},
      {"index nab", banana.index("nab"), kNotFound},
      {"index of a null text", banana.index(static_cast<const char*>(nullptr)), kNotFound},
      {"rindex a", banana.rindex('a'), 5},
      {"rindex z", banana.rindex('z'), kNotFound},
      {"nthIndex 2 a", banana.nthIndex(2, 'a'), 3},
      {"nthIndex 1 b", banana.nthIndex(1, 'b'), 0},
      {"nthIndex 0 a", banana.nthIndex(0, 'a'), 0},
      {"nthIndex 4 a", banana.nthIndex(4, 'a'), kNotFound},
      {"indexChar nb", banana.indexChar("nb"), 0},
      {"indexChar nb from 1", banana.indexChar("nb", 1), 2},
      {"indexChar xyz", banana.indexChar("xyz"), kNotFound},
      {"rindexChar n", banana.rindexChar("n", -1), 4},
      {"rindexChar n from 3", banana.rindexChar("n", 3), 2},
      {"rindexChar b from 100", banana.rindexChar("b", 100), 0},
      {"rindexChar n from 1", banana.rindexChar("n", 1), kNotFound},
      {"rindexChar of an empty set", banana.rindexChar(""), kNotFound},
      {"empty index", empty.index('a'), kNotFound},
      {"empty rindex", empty.rindex('a'), kNotFound},
      {"empty rindexChar", empty.rindexChar("a"), kNotFound},
      {"empty indexChar", empty.indexChar("a"), kNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(StringTest, TokSpanTable) {
  struct Case {
    const char* text;
    const char* delimiters;
    unsigned from;
    bool found;
    unsigned start;
    unsigned end;
  };
  // A token is the span from start up to but not including end, after skipping delimiters. In ",
  // ab c" a search from 0 gives 2 to 4; passing that end back as from gives 5 to 6, and from 6
  // there is nothing left. A caller can walk all tokens this way.
  const Case cases[] = {
      {", ab c", " ,", 0, true, 2, 4},   {", ab c", " ,", 4, true, 5, 6}, {", ab c", " ,", 6, false, 0, 0},
      {", ab c", " ,", 60, false, 0, 0}, {" ,, ", " ,", 0, false, 0, 0},  {"abc", ".", 0, true, 0, 3},
      {"1.2.3", ".", 1, true, 2, 3},     {"", ".", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    // The outputs are compared only when a token is found; what they hold after a failed search is
    // not fixed here.
    unsigned start = 99, end = 99;
    EXPECT_EQ(String(c.text).tokSpan(c.delimiters, c.from, start, end), c.found);
    if (c.found) {
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
  }
}

TEST(StringTest, StartsWithTable) {
  struct Case {
    const char* text;
    const char* prefix;
    bool expected;
  };
  // An empty or null prefix matches every text in the table, even the empty one, and case counts.
  const Case cases[] = {{"abc", "", true},   {"", "", true},       {"", "a", false},
                        {"abc", "ab", true}, {"abc", "abc", true}, {"abc", "abcd", false},
                        {"abc", "b", false}, {"abc", "AB", false}, {"abc", nullptr, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(String(c.text).startsWith(c.prefix), c.expected)
        << c.text << " / " << (c.prefix ? c.prefix : "null");
  }
}

TEST(StringTest, SubstituteTable) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  };
  // Matches are taken from left to right without overlap, and inserted text is not searched again:
  // "aaa" with "aa" to "b" gives "ba", and "a" to "aa" ends. An empty or null pattern changes
  // nothing, while a null replacement deletes the matches.
  const Case cases[] = {
      {"xaxa", "a", "aa", "xaaxaa"},
      {"a-b-c", "-", "", "abc"},
      {"hello world", "world", "there", "hello there"},
      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},
      {"abc", nullptr, "x", "abc"},
      {"abc", "z", "x", "abc"},
      {"abab", "ab", "ab", "abab"},
      {"", "a", "b", ""},
      {"a.b", ".", nullptr, "ab"},
  };
  for (const Case& c : cases) {
    const String original(c.text);
    String result = original.substitute(c.pattern, c.replacement);
    EXPECT_EQ(text(result), c.expected) << c.text;
    EXPECT_STREQ(original, c.text);
  }
  String self("a-b");
  // The replacement is the string's own text "a-b", so the result is "a", "a-b", "b". It must be
  // read from the original, not from the result being built.
  EXPECT_STREQ(self.substitute("-", self.textAt(0)), "aa-bb");
}

TEST(StringTest, ReverseAndConcatenation) {
  const String abc("abc");
  EXPECT_STREQ(abc.reverse(), "cba");
  EXPECT_STREQ(abc, "abc");
  EXPECT_STREQ(String().reverse(), "");
  EXPECT_STREQ(abc + String("de"), "abcde");
  EXPECT_STREQ(abc + "de", "abcde");
  EXPECT_STREQ("de" + abc, "deabc");
  EXPECT_STREQ(String() + String(), "");
}

TEST(StringTest, ConstructorsTable) {
  struct Case {
    String made;
    const char* expected;
  };
  // Lengths are limits, so 10 characters of "hi" give "hi", whereas a character with a count is
  // repeated. Reals get six decimals with rounding, so 0.9999996 becomes 1.000000.
  const Case cases[] = {
      {String('x'), "x"},
      {String("hello", 3), "hel"},
      {String("hi", 10), "hi"},
      {String(static_cast<const char*>(nullptr), 4), ""},
      {String('-', 4), "----"},
      {String('-', 0), ""},
      {String(String("hello"), 2), "he"},
      {String(String("hello"), 20), "hello"},
      {String(SubString(String("hello"), 1, 3)), "ell"},
      {String(-42), "-42"},
      {String(2147483647), "2147483647"},
      {String(1.5), "1.500000"},
      {String(-0.25), "-0.250000"},
      {String(1e20), "100000000000000000000.000000"},
      {String(0.1f), "0.100000"},
      {String(0.9999996), "1.000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.made), c.expected);
    EXPECT_EQ(std::strlen(c.made), c.made.size());
  }
}

TEST(StringTest, DonateAndConsumeHandTheBufferOver) {
  const size_t before = JfTotalStringMemory();
  String s("donated text");
  String copy(s);
  // The text is shared with copy, so the caller must get a buffer that copy does not use. s is
  // left empty but keeps a representation, and the 16 bytes still counted belong to copy.
  char* buffer = s.donate();
  ASSERT_NE(buffer, nullptr);
  EXPECT_STREQ(buffer, "donated text");
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(copy, "donated text");
  EXPECT_EQ(JfTotalStringMemory(), before + 2 * kRep + 16);  // the donated buffer is no longer counted
  EXPECT_EQ(String().donate(), nullptr);

  String taker("old");
  // The string takes ownership, so the test does not free the buffer. It is counted as 12
  // characters plus terminator, 13 bytes, not by the capacity rule, and the buffer of "old" leaves
  // the total.
  taker.consume(buffer);
  EXPECT_STREQ(taker, "donated text");
  EXPECT_EQ(taker.size(), 12u);
  EXPECT_EQ(JfTotalStringMemory(), before + 3 * kRep + 16 + 13);
  taker += "!";  // the consumed buffer of 13 bytes is too small for 13 characters
  EXPECT_STREQ(taker, "donated text!");
  EXPECT_EQ(JfTotalStringMemory(), before + 3 * kRep + 16 + 16);

  // Allocated with operator new because consume takes it over. An empty text leaves no buffer in
  // the total, so afterwards only the 16 bytes of copy remain beside the three representations.
  char* empty = static_cast<char*>(::operator new(1));
  empty[0] = 0;
  taker.consume(empty);
  EXPECT_EQ(taker.size(), 0u);
  taker.consume(nullptr);
  EXPECT_STREQ(taker, "");
  EXPECT_EQ(JfTotalStringMemory(), before + 3 * kRep + 16);
}

TEST(StringTest, ViewsClipTheirRange) {
  const String hello("hello");
  struct Case {
    SubString view;
    unsigned index;
    const char* expected;
  };
  // The length is cut to what is left: 100 characters from 3 give "lo". A start at or past the end
  // gives an empty view whose index is 0, not the index asked for.
  const Case cases[] = {
      {SubString(hello), 0, "hello"},
      {SubString(hello, 1, 3), 1, "ell"},
      {SubString(hello, 3, 100), 3, "lo"},
      {SubString(hello, 2), 2, "llo"},
      {SubString(hello, 5, 2), 0, ""},
      {SubString(hello, 9), 0, ""},
      {hello(1, 2), 1, "el"},
      {hello(4), 4, "o"},
      {SubString(String()), 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.view.index(), c.index) << c.expected;
    EXPECT_EQ(c.view.size(), std::strlen(c.expected));
    EXPECT_TRUE(c.view == c.expected) << c.expected;
    EXPECT_TRUE(c.view == String(c.expected)) << c.expected;
    EXPECT_EQ(text(String(c.view)), c.expected);
  }
  EXPECT_TRUE(SubString(hello, 9) == String());
  EXPECT_TRUE(hello(1, 2) == SubString(String("xel"), 1));
  EXPECT_TRUE(hello(1, 2) != "ell");
  EXPECT_TRUE(hello(1, 2) != String("e"));
}

TEST(StringTest, ViewComparisonIsTheOtherTextAgainstTheViewOverItsLength) {
  const String hello("hello");
  const SubString hel = hello(0, 3);
  // Only as many characters as the view has are compared, so "help" equals "hel". The sign is that
  // of the other text: 'z' is above 'l', so "hez" gives a positive result, and the shorter "he" a
  // negative one.
  EXPECT_EQ(hel.compare("help"), 0);
  EXPECT_GT(hel.compare("hez"), 0);
  EXPECT_LT(hel.compare("hea"), 0);
  EXPECT_LT(hel.compare("he"), 0);
  EXPECT_GT(hel.compare(String("hfa")), 0);
  EXPECT_GT(hel.compare(String("hez")(0)), 0);
  EXPECT_EQ(hel.compare(String("xhel")(1)), 0);
  EXPECT_EQ(hel.icompare("HELLO"), 0);
  EXPECT_GT(hel.icompare(String("HEZ")), 0);
  EXPECT_EQ(hel.icompare(String("HELP")(0, 3)), 0);
  const SubString none(hello, 7);
  // A view of length 0 has nothing to compare, so any text counts as equal.
  EXPECT_EQ(none.compare("anything"), 0);
  EXPECT_EQ(none.icompare("anything"), 0);
}

TEST(StringTest, ViewKeepsTheTextAsItWas) {
  String s("original");
  SubString view = s(0, 4);
  SubString copy(view);
  // The view holds the text as a copy of the string would, so this write detaches s and leaves
  // "orig" visible in both views.
  s[0] = 'O';
  s += " and more";
  EXPECT_TRUE(view == "orig");
  EXPECT_TRUE(copy == "orig");
  // Assigning a whole string makes the view cover all of it and lets go of the old text, which the
  // second view still holds.
  view = s;
  EXPECT_TRUE(view == "Original and more");
  EXPECT_TRUE(copy == "orig");
  copy = view;
  EXPECT_TRUE(copy == s);
}

TEST(StringTest, LastHolderFreesRepresentationAndBuffer) {
  const size_t before = JfTotalStringMemory();
  String* s = new String("a text of more than sixteen characters");
  const size_t held = JfTotalStringMemory();
  // 38 characters and a terminator take 39 bytes, so the capacity is 64.
  EXPECT_EQ(held, before + kRep + 64);
  {
    SubString view(*s, 2, 4);
    String copy(*s);
    // The view and the copy still hold the text, so deleting the string changes nothing in the
    // total. Only the end of the block, which drops both, frees the representation and the buffer.
    delete s;
    EXPECT_EQ(JfTotalStringMemory(), held);
    EXPECT_STREQ(copy, "a text of more than sixteen characters");
  }
  EXPECT_EQ(JfTotalStringMemory(), before);
}

TEST(StringTest, KernelNameIsTheSameType) {
  static_assert(std::is_same<::String, Utils::String>::value, "the kernel's String is Utils::String");
  const size_t before = ::JfTotalStringMemory();
  ::String s("kernel");
  // Both names of the function must read one total: it is taken through the global name before and
  // through Utils after.
  EXPECT_EQ(Utils::JfTotalStringMemory(), before + kRep + 16);
}

// Threads copy, drop and change copies of one shared string: the shared text stays intact, its count comes
// back to one holder, and the memory total comes back to where it was.
TEST(StringThreadsTest, CopiesOfOneStringLiveOnSeveralThreads) {
  constexpr int kRounds = 500000;
  const String shared("shared by every thread");
  // Taken after the shared string exists, so its own memory is part of the starting value.
  const size_t before = JfTotalStringMemory();
  const auto copyAndChange = [&shared](char mark) {
    for (int i = 0; i < kRounds; ++i) {
      String copy = shared;
      String second(copy);
      // Every 64th round also detaches a string, mixing allocation with pure count changes. copy
      // must not see the mark.
      if (i % 64 == 0) second += mark;
      ASSERT_EQ(text(copy), "shared by every thread");
    }
  };
  std::vector<std::thread> threads;
  for (char mark : {'a', 'b', 'c'}) threads.emplace_back(copyAndChange, mark);
  // The test's own thread works as the fourth one, so copies are also made and dropped here while
  // the others run.
  copyAndChange('d');
  // The total is steady only after every thread has dropped its copies, so the join must come
  // before the last checks.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(text(shared), "shared by every thread");
  EXPECT_EQ(JfTotalStringMemory(), before);
}

}  // namespace
