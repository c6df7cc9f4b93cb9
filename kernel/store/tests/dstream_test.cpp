/*
 * Pins down the byte form DStream gives to values and the way it reads them back. A value is
 * written as a one-byte tag followed by its bytes, low byte first; strings and OIDs nest further
 * tags inside. Writes append at the end while reads move a separate position, so one stream can be
 * filled and then read from the start. Reads of bad input are expected to return kCorrupt and log
 * an error, which the tests catch with a LogCapture made beforehand. Other tests compare fast
 * paths with slower equivalents: runs of OIDs with single reads, the CRC with a bitwise one.
 */
#include "jkstore/dstream.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "jkstore/reference_resolver.h"
#include "store_test_support.h"

namespace {

using StoreTest::bytesOf;
using StoreTest::LogCapture;
using StoreTest::streamOf;

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// Takes ints so that values above 0x7F can be listed next to characters without a narrowing error.
// Zero bytes are kept, as the text grows by single characters.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

TEST(DStreamTest, ExactBytesOfTaggedValues) {
  struct Case {
    const char* what;
    // The overload of put is chosen by the static type of the argument, hence the suffixes and
    // casts in the table: 5u and -1 get different tags.
    std::function<void(DStream&)> write;
    std::string expected;
  };
  // A long is written in four bytes, like an int. A LongLong has its high word first, 1:2 giving
  // 4B 01000000 02000000, but with a high word of 0 it shrinks to the unsigned form. A string is a
  // tag, a four-byte length, an inner tag and its characters, and an OID is a tag and three tagged
  // words, 16 bytes in all.
  const Case cases[] = {
      {"unsigned 5", [](DStream& s) { s.put(5u); }, bytes({0x69, 5, 0, 0, 0})},
      {"int -1", [](DStream& s) { s.put(-1); }, bytes({0x49, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"long -2", [](DStream& s) { s.put(-2L); }, bytes({0x49, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"unsigned long 7", [](DStream& s) { s.put(7UL); }, bytes({0x69, 7, 0, 0, 0})},
      {"LongLong 1:2", [](DStream& s) { s.put(LongLong(1u, 2u)); }, bytes({0x4B, 1, 0, 0, 0, 2, 0, 0, 0})},
      {"LongLong 0:2", [](DStream& s) { s.put(LongLong(0u, 2u)); }, bytes({0x69, 2, 0, 0, 0})},
      {"string ab", [](DStream& s) { s.put(String("ab")); }, bytes({0x5B, 2, 0, 0, 0, 0x42, 'a', 'b'})},
      {"empty string", [](DStream& s) { s.put(String()); }, bytes({0x5B, 0, 0, 0, 0, 0x42})},
      {"text", [](DStream& s) { s.put("a"); }, bytes({0x5B, 1, 0, 0, 0, 0x42, 'a'})},
      {"char", [](DStream& s) { s.put('x'); }, bytes({0x42, 'x'})},
      {"short", [](DStream& s) { s.put(static_cast<short>(0x1234)); }, bytes({0x73, 0x34, 0x12})},
      {"float 1", [](DStream& s) { s.put(1.0f); }, bytes({0x46, 0, 0, 0x80, 0x3F})},
      {"double 1", [](DStream& s) { s.put(1.0); }, bytes({0x44, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"null OID", [](DStream& s) { s.put(OID::nullOID()); },
       bytes({0x40, 0x69, 0, 0, 0, 0, 0x69, 0, 0, 0, 0, 0x69, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    DStream stream;
    c.write(stream);
    EXPECT_EQ(c.expected, bytesOf(stream)) << c.what;
    // Writing must not move the read position.
    EXPECT_EQ(0u, stream.pos()) << c.what;
  }
}

TEST(DStreamTest, EveryTagReadsBackWhatWasWritten) {
  DStream stream;
  // The reads below have to follow this order exactly. Many values use the top bit or a sign, such
  // as 65000 and -300, so a wrong extension on reading would change them.
  stream.put('c');
  stream.put(static_cast<unsigned char>(0xE9));
  stream.put(static_cast<short>(-300));
  stream.put(static_cast<unsigned short>(65000));
  stream.put(-123456);
  stream.put(0xFEDCBA98u);
  stream.put(-7L);
  stream.put(4000000000UL);
  stream.put(1.5f);
  stream.put(-2.25e300);
  // The two LongLongs cover both written forms: a high word that is not 0 keeps the wide one,
  // while 0:9 is stored as a plain unsigned and must still read back as a LongLong.
  stream.put(LongLong(0x80000000u, 3u));
  stream.put(LongLong(0u, 9u));
  // The length is passed because the text has a zero byte in the middle, and the comparison below
  // uses the stored size for the same reason.
  stream.writeByteArray("with\0zero", 9);
  stream.put(OID(1, 0xD0000002u, 3));
  stream.writeByteArray("\x01\x02\x03", 3);

  char c = 0;
  unsigned char uc = 0;
  short sh = 0;
  unsigned short us = 0;
  int i = 0;
  unsigned int u = 0;
  long l = 0;
  unsigned long ul = 0;
  float f = 0;
  double d = 0;
  LongLong big(0u), small(0u);
  String text;
  OID id(0, 0, 0);
  char array[3] = {};
  EXPECT_EQ(0u, stream.get(c));
  EXPECT_EQ(0u, stream.get(uc));
  EXPECT_EQ(0u, stream.get(sh));
  EXPECT_EQ(0u, stream.get(us));
  EXPECT_EQ(0u, stream.get(i));
  EXPECT_EQ(0u, stream.get(u));
  EXPECT_EQ(0u, stream.get(l));
  EXPECT_EQ(0u, stream.get(ul));
  EXPECT_EQ(0u, stream.get(f));
  EXPECT_EQ(0u, stream.get(d));
  EXPECT_EQ(0u, stream.get(big));
  EXPECT_EQ(0u, stream.get(small));
  EXPECT_EQ(0u, stream.get(text));
  EXPECT_EQ(0u, stream.get(id));
  // A size of 0 sets no limit: all three stored bytes are copied, so the target must have room for
  // the whole array.
  EXPECT_EQ(0u, stream.readByteArray(array, 0));
  EXPECT_TRUE(stream.eof());

  EXPECT_EQ('c', c);
  EXPECT_EQ(0xE9, uc);
  EXPECT_EQ(-300, sh);
  EXPECT_EQ(65000, us);
  EXPECT_EQ(-123456, i);
  EXPECT_EQ(0xFEDCBA98u, u);
  EXPECT_EQ(-7L, l);
  EXPECT_EQ(4000000000UL, ul);
  EXPECT_EQ(1.5f, f);
  EXPECT_EQ(-2.25e300, d);
  EXPECT_EQ(0x80000000u, big.hi());
  EXPECT_EQ(3u, big.lo());
  EXPECT_EQ(0u, small.hi());
  EXPECT_EQ(9u, small.lo());
  EXPECT_EQ(std::string("with\0zero", 9), std::string(text, text.size()));
  EXPECT_TRUE(id == OID(1, 0xD0000002u, 3));
  EXPECT_EQ(0, memcmp(array, "\x01\x02\x03", 3));
}

TEST(DStreamTest, WideValuesNarrowedOnRead) {
  LogCapture log;
  DStream stream;
  // Reading 1:2 into 32 bits loses the high word, which gives 2 and a warning. The second value is
  // -2 in 64 bits, where the high word only repeats the sign, so nothing is lost and the count
  // stays at one warning.
  stream.put(LongLong(1u, 2u));
  stream.put(LongLong(0xFFFFFFFFu, 0xFFFFFFFEu));
  unsigned int u = 0;
  long l = 0;
  EXPECT_EQ(0u, stream.get(u));
  EXPECT_EQ(2u, u);
  EXPECT_EQ(0u, stream.get(l));
  EXPECT_EQ(-2L, l);
  ASSERT_EQ(1u, log.warnings->lines.size());
  EXPECT_TRUE(LogCapture::mentions(log.warnings->lines, "64bit value truncated"));

  // Built by hand because put stores a value with a high word of 0 in the short form. The wide
  // form is still readable, and as 0:5 fits, no second warning appears.
  DStream quiet = streamOf(bytes({0x4B, 0, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_EQ(0u, quiet.get(u));
  EXPECT_EQ(5u, u);
  EXPECT_EQ(1u, log.warnings->lines.size());
}

// Each reader given a value under a tag it does not accept, or an OID that no file holds.
TEST(DStreamTest, MistaggedReadsFailAndLeaveTheTarget) {
  LogCapture log;
  // Padded to 16 bytes so that the fixed-size readers fail on the tag and not for lack of data.
  // Readers that accept the unsigned tag 0x69 get the signed tag 0x49 instead.
  const std::string wrong = bytes({0x69, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::string wrongForUnsigned = bytes({0x49, 1, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* what;
    std::string input;
    std::function<bool(DStream&)> readLeavesTarget;
  };
  // Makes a check for the type of `initial`, which also selects the overload of get. It reads into
  // a copy, so the value afterwards can be compared with what it was before.
  auto leaves = [](auto initial) {
    return [initial](DStream& s) {
      auto value = initial;
      return s.get(value) == DStream::kCorrupt && value == initial;
    };
  };
  // The OID cases with the unusable machine number are correctly tagged and are refused for their
  // first word, 0xDEADBEEF, in the narrow and in the wide form alike. The last String case has a
  // good outer tag and length, so only the check of the inner tag can refuse it.
  const Case cases[] = {
      {"char", wrong, leaves('q')},
      {"unsigned char", wrong, leaves(static_cast<unsigned char>(7))},
      {"short", wrong, leaves(static_cast<short>(7))},
      {"unsigned short", wrong, leaves(static_cast<unsigned short>(7))},
      {"int", wrong, leaves(7)},
      {"unsigned int", wrongForUnsigned, leaves(7u)},
      {"long", wrong, leaves(7L)},
      {"unsigned long", wrongForUnsigned, leaves(7UL)},
      {"float", wrong, leaves(7.0f)},
      {"double", wrong, leaves(7.0)},
      {"OID", wrong, leaves(OID(7, 7, 7))},
      {"OID of the unusable machine number",
       bytes({0x40, 0x69, 0xef, 0xbe, 0xad, 0xde, 0x69, 1, 0, 0, 0, 0x69, 2, 0, 0, 0}), leaves(OID(7, 7, 7))},
      {"OID of the unusable machine number, widened",
       bytes({0x40, 0x4B, 0, 0, 0, 0, 0xef, 0xbe, 0xad, 0xde, 0x69, 1, 0, 0, 0, 0x69, 2, 0, 0, 0}),
       leaves(OID(7, 7, 7))},
      {"String", wrong,
       [](DStream& s) {
         String value("keep");
         return s.get(value) == DStream::kCorrupt && value == "keep";
       }},
      {"LongLong", wrongForUnsigned,
       [](DStream& s) {
         LongLong value(7u);
         return s.get(value) == DStream::kCorrupt && value == 7u;
       }},
      {"String with a bad inner tag", bytes({0x5B, 1, 0, 0, 0, 0x73, 'x'}),
       [](DStream& s) {
         String value("keep");
         return s.get(value) == DStream::kCorrupt && value == "keep";
       }},
  };
  for (const Case& c : cases) {
    DStream stream = streamOf(c.input);
    // Log and last error are cleared for each case, or the traces of the case before would satisfy
    // the checks.
    log.errors->lines.clear();
    Utils::clearError();
    EXPECT_TRUE(c.readLeavesTarget(stream)) << c.what;
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "corrupt file")) << c.what;
    EXPECT_EQ(DStream::kCorrupt, Utils::lastError()) << c.what;
  }
}

// Every reader given each proper prefix of a value it accepts.
TEST(DStreamTest, TruncatedStreamsFailAndLeaveTheTarget) {
  LogCapture log;
  DStream whole;
  whole.put(String("abc"));
  whole.put(OID(1, 2, 3));
  whole.put(2.5);
  whole.put(LongLong(1u, 1u));
  whole.put(static_cast<unsigned short>(3));
  const std::string all = bytesOf(whole);
  // Which read fails depends on the cut, so the reads are chained and stop at the first failure.
  // With 9 bytes the string is whole (tag, four length bytes, inner tag, three characters) and the
  // OID read is the one to fail.
  for (size_t cut = 0; cut < all.size(); ++cut) {
    DStream stream = streamOf(all.substr(0, cut));
    String text("keep");
    OID id(7, 7, 7);
    double d = 7;
    LongLong big(7u);
    unsigned short us = 7;
    unsigned int result = stream.get(text);
    if (result == 0) result = stream.get(id);
    if (result == 0) result = stream.get(d);
    if (result == 0) result = stream.get(big);
    if (result == 0) result = stream.get(us);
    EXPECT_EQ(DStream::kCorrupt, result) << cut;
    // The unsigned short comes last, so no proper prefix holds all of it and it must keep its 7 at
    // each cut.
    EXPECT_TRUE(us == 7) << cut;
    EXPECT_LE(stream.pos(), stream.size()) << cut;
  }
  // The claimed length is the largest 32-bit value. A bound check that added it to position 6 in
  // 32 bits would wrap to 5 and accept it, so this case guards the form of that check.
  DStream huge = streamOf(bytes({0x5B, 0xFF, 0xFF, 0xFF, 0xFF, 0x42, 'a'}));
  char target[2] = {'k', 'k'};
  EXPECT_EQ(DStream::kCorrupt, huge.readByteArray(target, 2));
  EXPECT_EQ('k', target[0]);
}

// Passing over a value by its shape ends where reading it ends, and fails as a read would.
TEST(DStreamTest, PassMovesOverAValueOfTheShapeAsItsReadWould) {
  LogCapture log;
  DStream value;
  value.put(OID(1, 2, 3));
  value.put(static_cast<unsigned char>(4));
  value.put(LongLong(0u, 5u));
  value.put(LongLong(1u, 6u));
  value.put(static_cast<unsigned short>(7));
  // Lies behind the shape and marks where passing must stop: reading it gives 9 only if pass ended
  // exactly at its tag.
  value.put(9u);
  const std::string all = bytesOf(value);
  DStream whole = streamOf(all);
  // The letter i stands for an integer in either form: the first one here is stored short as 0:5,
  // the second wide as 1:6.
  EXPECT_EQ(0u, whole.pass("@Biis"));
  unsigned int after = 0;
  EXPECT_EQ(0u, whole.get(after));
  EXPECT_EQ(9u, after);
  EXPECT_TRUE(whole.eof());
  // The trailing value takes 5 bytes, so a cut of size - 5 would hold the whole shape and pass.
  // The loop stops just before that.
  for (size_t cut = 0; cut + 5 < all.size(); ++cut) {
    DStream stream = streamOf(all.substr(0, cut));
    EXPECT_EQ(DStream::kCorrupt, stream.pass("@Biis")) << cut;
    EXPECT_LE(stream.pos(), stream.size()) << cut;
  }
  // Each shape departs from the stream at a different place: at the first tag, after the OID,
  // after the byte, and at a letter that is no known shape.
  for (const char* shape : {"B", "i@", "@s", "@Bs", "@B?"}) {
    DStream stream = streamOf(all);
    EXPECT_EQ(DStream::kCorrupt, stream.pass(shape)) << shape;
  }
}

// Null OIDs as they are written are passed in one step; a run that holds another OID, or stops short, is not.
TEST(DStreamTest, PassNullOIDsTakesOnlyARunOfWrittenNullOIDs) {
  // The OIDs that break a run have just their first or just their last word set, so a check that
  // looked at part of an OID would miss one of them.
  const struct {
    const char* what;
    std::vector<OID> written;
    unsigned int count;
    bool passed;
  } cases[] = {
      {"three nulls", {OID::nullOID(), OID::nullOID(), OID::nullOID()}, 3, true},
      {"two of three nulls", {OID::nullOID(), OID::nullOID(), OID(0, 0, 1)}, 2, true},
      {"none", {}, 0, true},
      {"a valid OID last", {OID::nullOID(), OID(0, 0, 1)}, 2, false},
      {"a valid OID first", {OID(7, 0, 0), OID::nullOID()}, 2, false},
      {"more than the stream holds", {OID::nullOID(), OID::nullOID()}, 3, false},
  };
  for (const auto& test : cases) {
    DStream stream;
    // Five bytes in front make the run start at a position other than 0, which shows that checking
    // and moving are relative to it.
    stream.put(5u);
    for (const OID& oid : test.written) stream.put(oid);
    stream.pos(5);
    EXPECT_EQ(stream.passNullOIDs(test.count), test.passed) << test.what;
    // A written null OID takes 16 bytes, so passing two leads from 5 to 37. A refused run does not
    // move the position, which leaves the caller free to read the OIDs one by one.
    EXPECT_EQ(stream.pos(), test.passed ? 5 + 16 * test.count : 5u) << test.what;
  }
  // The words are all zero, but the third has the tag of a short. Zero values alone are not
  // enough; the tags have to match too.
  DStream mistagged = streamOf(std::string("@i\0\0\0\0i\0\0\0\0s\0\0\0\0", 16));
  EXPECT_FALSE(mistagged.passNullOIDs(1));
}

// A run of OIDs read at once gives what reading them one by one gives: the values, where the stream ends up
// and the result, whatever form an OID is written in and wherever a bad one lies.
TEST(DStreamTest, ARunOfOIDsReadsAsEachReadOfOneWould) {
  LogCapture log;
  auto written = [](const OID& oid) {
    DStream stream;
    stream.put(oid);
    return bytesOf(stream);
  };
  // A valid OID of 20 bytes, its first word in the wide form as 0:5. A reader that assumed 16
  // bytes for each OID would lose its place after it.
  const std::string widened = bytes({0x40, 0x4B, 0, 0, 0, 0, 5, 0, 0, 0, 0x69, 1, 0, 0, 0, 0x69, 2, 0, 0, 0});
  const std::string unusable = bytes({0x40, 0x69, 0xef, 0xbe, 0xad, 0xde, 0x69, 1, 0, 0, 0, 0x69, 2, 0, 0, 0});
  std::string mistagged = written(OID(3, 3, 3));
  // Byte 11 is the tag of the third word: one byte for the OID tag, then two words of five bytes
  // each.
  mistagged[11] = 's';
  std::string run;
  // The words differ from one OID to the next, so a misplaced or swapped word shows up in the
  // comparison.
  for (unsigned int i = 0; i < 40; ++i) run += written(OID(i, ~i, i * 7919));
  // Offset 160 is ten OIDs of 16 bytes, so the inserted one has index 10, with good ones on both
  // sides.
  const struct {
    const char* what;
    std::string input;
    unsigned int count;
  } cases[] = {
      {"written OIDs and a word after them", run + bytes({0x69, 9, 0, 0, 0}), 40},
      {"fewer than the stream holds", run, 12},
      {"none", run, 0},
      {"a widened word in the middle", run.substr(0, 160) + widened + run.substr(160), 41},
      {"a mistagged OID in the middle", run.substr(0, 160) + mistagged + run.substr(160), 41},
      {"the unusable machine number last", run + unusable, 41},
      {"more than the stream holds", run, 41},
      {"a cut last OID", run.substr(0, run.size() - 3), 40},
  };
  for (const auto& c : cases) {
    DStream atOnce = streamOf(c.input);
    DStream oneByOne = streamOf(c.input);
    // The extra element at the end must stay 7,7,7, which catches a write beyond the count.
    std::vector<OID> read(c.count + 1, OID(7, 7, 7));
    std::vector<OID> expected(c.count + 1, OID(7, 7, 7));
    unsigned int expectedResult = 0;
    // Stops at the first failure, so the elements from there on keep 7,7,7, and the read of the
    // whole run must leave them so as well.
    for (unsigned int i = 0; i < c.count && expectedResult == 0; ++i) expectedResult = oneByOne.get(expected[i]);
    EXPECT_EQ(atOnce.get(read.data(), c.count), expectedResult) << c.what;
    EXPECT_EQ(atOnce.pos(), oneByOne.pos()) << c.what;
    EXPECT_TRUE(read == expected) << c.what;
  }
}

TEST(DStreamTest, ReadByteArrayLimits) {
  LogCapture log;
  DStream stream;
  stream.writeByteArray("hello", 5);
  stream.put('z');
  stream.put('y');
  char target[5] = {};
  EXPECT_EQ(0u, stream.readByteArray(target, 2));
  EXPECT_EQ(std::string("he\0\0\0", 5), std::string(target, 5));
  // Only two characters were copied, yet the position is past the whole array: tag, four length
  // bytes, inner tag and five characters make 11. A shorter read drops the rest.
  EXPECT_EQ(11u, stream.pos());
  // A single character written by put can be read as an array of one byte.
  EXPECT_EQ(0u, stream.readByteArray(target, 1));
  EXPECT_EQ('z', target[0]);
  EXPECT_EQ(DStream::kCorrupt, stream.readByteArray(target, 2));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "corrupt file"));
  // Asking for two bytes of a one-byte value fails after its tag has been read: the value starts
  // at 13 and the position stays at 14. A failed read is thus not rewound here.
  EXPECT_EQ(14u, stream.pos());

  DStream skipped;
  skipped.writeByteArray("abc", 3);
  // With a null target and size 0 the array is passed over without being copied.
  EXPECT_EQ(0u, skipped.readByteArray(nullptr, 0));
  EXPECT_TRUE(skipped.eof());
}

TEST(DStreamTest, CrcIsCrc32XferFromThePosition) {
  DStream stream = streamOf("123456789");
  EXPECT_EQ(0xBD0BE338u, stream.crc32());
  stream.pos(9);
  // No bytes are left at the end, so the CRC is its start value 0, the same as for an empty
  // stream.
  EXPECT_EQ(0u, stream.crc32());
  EXPECT_EQ(0u, DStream().crc32());
  stream.pos(1);
  EXPECT_EQ(streamOf("23456789").crc32(), stream.crc32());
  EXPECT_NE(streamOf("123456789").crc32(), stream.crc32());
}

// The CRC by its definition, one bit at a time.
uint32_t crcByDefinition(const std::string& bytes, size_t from) {
  // Starting from 0 without a final inversion, empty input gives 0.
  uint32_t crc = 0;
  for (size_t i = from; i < bytes.size(); ++i) {
    crc ^= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 24;
    // The byte enters at the top and the bit shifted out decides whether the polynomial is
    // applied. For a single byte 0x01, seven shifts move its bit to the top and the eighth turns
    // it into 0x000000AF.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x000000AFu : crc << 1;
  }
  return crc;
}

TEST(DStreamTest, CrcMatchesItsDefinitionAtEveryLengthAndPosition) {
  // A fixed seed makes a failing round come back on the next run.
  std::mt19937 random(20261215);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(std::uniform_int_distribution<size_t>(0, 5000)(random), '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    DStream stream = streamOf(bytes);
    // The upper bound is included, so the position may be at the end, where nothing is left to
    // sum.
    const size_t from = std::uniform_int_distribution<size_t>(0, bytes.size())(random);
    stream.pos(static_cast<unsigned int>(from));
    EXPECT_EQ(crcByDefinition(bytes, from), stream.crc32()) << bytes.size() << " bytes from " << from;
  }
}

// Every length up to a few 256-byte steps, so that each count of whole 16-, 64- and 256-byte blocks and each
// tail is met once.
TEST(DStreamTest, CrcMatchesItsDefinitionAtEachLengthAroundTheBlocks) {
  std::mt19937 random(7);
  std::string bytes(1100, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string head = bytes.substr(0, length);
    EXPECT_EQ(crcByDefinition(head, 0), streamOf(head).crc32()) << length << " bytes";
  }
  // With a start value of 0, zero bytes leave the CRC at 0 however many there are, so block steps
  // must not add anything of their own.
  const std::string zeros(4096, '\0');
  EXPECT_EQ(0u, streamOf(zeros).crc32());
  // 4099 is sixteen steps of 256 bytes and a tail of 3, with the top bit set in each byte.
  const std::string ones(4099, '\xFF');
  EXPECT_EQ(crcByDefinition(ones, 0), streamOf(ones).crc32());
}

TEST(DStreamTest, BufferEditing) {
  DStream stream = streamOf("ab");
  // Growing pads with spaces and not with zero bytes; shrinking cuts at the end.
  stream.resizeFor(4);
  EXPECT_EQ("ab  ", bytesOf(stream));
  stream.resizeFor(1);
  EXPECT_EQ("a", bytesOf(stream));

  DStream front = streamOf("xy");
  stream.pos(1);
  // insert puts the bytes at the front whatever the position is, and append at the end. The
  // position stays at 1 as a number, so it now points to another byte.
  stream.insert(front);
  stream.append(front);
  EXPECT_EQ("xyaxy", bytesOf(stream));
  EXPECT_EQ(1u, stream.pos());
  stream.removeBeforePos();
  EXPECT_EQ("yaxy", bytesOf(stream));
  EXPECT_EQ(0u, stream.pos());
  // A position beyond the end is accepted and counts as the end. Removing what lies before it then
  // takes only what is there and leaves an empty stream.
  stream.pos(10);
  EXPECT_TRUE(stream.eof());
  stream.removeBeforePos();
  EXPECT_EQ(0u, stream.size());
  EXPECT_TRUE(stream.eof());

  // In front of itself, of a copy that shares its buffer, and zero bytes that are data, not an end.
  DStream twice = streamOf(std::string("a\0b", 3));
  // Source and target are the same buffer, so the bytes to insert must survive its growth.
  twice.insert(twice);
  EXPECT_EQ(std::string("a\0ba\0b", 6), bytesOf(twice));
  const DStream shared(twice);
  // The copy may share the buffer with `twice`, so the change must first part the two; `shared`
  // has to keep its 6 bytes while `twice` grows to 12.
  twice.insert(shared);
  EXPECT_EQ(12u, twice.size());
  EXPECT_EQ(std::string("a\0ba\0b", 6), bytesOf(shared));
  const char head[3] = {'\0', 'h', '\0'};
  twice.insert(head, 3);
  EXPECT_EQ(std::string("\0h\0a\0ba\0ba\0ba\0b", 15), bytesOf(twice));

  DStream kept = streamOf("q");
  DStream copy(kept);
  copy.putChar('r');
  EXPECT_EQ("q", bytesOf(kept));
  // restart goes back to the first byte and keeps the content, whereas reset drops it.
  copy.restart();
  EXPECT_EQ('q', copy.getChar());
  copy.reset();
  EXPECT_EQ(0u, copy.size());

  // Room asked for ahead of the writes changes nothing written; a stream that holds bytes keeps them.
  DStream roomy;
  roomy.reserve(64);
  EXPECT_EQ(0u, roomy.size());
  roomy.put(5u);
  EXPECT_EQ(bytes({0x69, 5, 0, 0, 0}), bytesOf(roomy));
  // The larger request comes when the stream already holds five bytes, which have to be carried
  // over.
  roomy.reserve(4096);
  EXPECT_EQ(bytes({0x69, 5, 0, 0, 0}), bytesOf(roomy));
}

TEST(DStreamTest, UntaggedReadsPastTheEndStopAtTheEnd) {
  DStream stream = streamOf("abc");
  // Three bytes are too few for an int, so the result is 0 and not a value pieced together from
  // them. The position goes to the end and stays there for later reads.
  EXPECT_EQ(0u, stream.getInt());
  EXPECT_EQ(3u, stream.pos());
  EXPECT_EQ(0, stream.getChar());
  EXPECT_EQ(3u, stream.pos());
}

TEST(DStreamTest, DecryptIsNotImplemented) {
  LogCapture log;
  DStream stream = streamOf("x");
  EXPECT_EQ(0x80000001u, stream.decrypt(LongLong(1u)));
  EXPECT_EQ("x", bytesOf(stream));
}

// Knows a single OID and notes what it was last asked, so a test can tell whether the resolver was
// called at all and with which index.
class MapResolver : public JtReferenceResolver {
 public:
  OIDInfo* resolve(const OID& oid, OIDIndexable* index) override {
    asked = oid;
    askedIndex = index;
    return oid == known ? record : nullptr;
  }
  OID known{5, 6, 7};
  // Points at an int, which is enough because the test only compares this address and does not
  // read through it. The index in the test below is made the same way.
  OIDInfo* record = reinterpret_cast<OIDInfo*>(&storage);
  OID asked{0, 0, 0};
  OIDIndexable* askedIndex = nullptr;
  int storage = 0;
};

TEST(DStreamTest, ReferencesResolveThroughTheInstalledResolver) {
  LogCapture log;
  MapResolver resolver;
  // The installed resolver is shared by the whole process and this one lives on the stack, so the
  // previous one must be put back before the test ends.
  JtReferenceResolver* const previous = JtReferenceResolver::installed();
  JtReferenceResolver::install(&resolver);
  OIDIndexable* index = reinterpret_cast<OIDIndexable*>(&resolver.storage);
  DStream stream;
  stream.mIndex(index);
  stream.put(OID(5, 6, 7));
  stream.put(OID::nullOID());
  stream.put(OID(8, 9, 10));

  OIDInfo* record = nullptr;
  EXPECT_EQ(0u, stream.readReference(record));
  EXPECT_EQ(resolver.record, record);
  EXPECT_EQ(index, resolver.askedIndex);

  // Set to an OID that is not in the stream. If it is still there after the read, the null OID was
  // answered with a null record without asking the resolver, and without a warning.
  resolver.asked = OID(1, 1, 1);
  EXPECT_EQ(0u, stream.readReference(record));
  EXPECT_EQ(nullptr, record);
  EXPECT_TRUE(resolver.asked == OID(1, 1, 1));
  EXPECT_TRUE(log.warnings->lines.empty());

  EXPECT_EQ(0u, stream.readReference(record));
  EXPECT_EQ(nullptr, record);
  // An OID that cannot be resolved is still a successful read with a null record, and only the
  // warning tells it from a null OID. In its text 8 and 9 fill eight hex digits each, while 10
  // appears as a bare A.
  EXPECT_TRUE(LogCapture::mentions(log.warnings->lines, "Could not resolve persistent reference 000000080000000" "9A"));
  JtReferenceResolver::install(previous);

  DStream bad = streamOf("x");
  // Set to a known address to show that a corrupt reference leaves the target alone, whereas an
  // unresolved one sets it to null.
  record = resolver.record;
  EXPECT_EQ(DStream::kCorrupt, bad.readReference(record));
  EXPECT_EQ(resolver.record, record);
}

}  // namespace
