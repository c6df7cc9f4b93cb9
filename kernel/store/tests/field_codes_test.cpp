/*
 * Checks how single struct fields are written to a stream by a one-letter code and read back. One
 * struct goes through a shared stream field by field, each compared with its exact tagged bytes,
 * then a second struct is filled in the same order. Further cases cover text that outgrows its
 * buffer, nonzero flags, unknown codes and a value whose tag does not match the code asked for.
 */
#include "jkstore/field_codes.h"

#include <gtest/gtest.h>
#include <string.h>

#include "store_test_support.h"

namespace {

using StoreTest::bytesOf;
using StoreTest::LogCapture;

// Appends one char at a time so that zero bytes stay in the expected text, where a C string would
// end at the first.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

struct Fields {
  char flag;
  unsigned char block[3];
  double d;
  float f;
  int32_t i;
  uint32_t j32;
  unsigned long j64;
  LongLong k;
  unsigned short s;
  char text[6];
  bool z;
};

TEST(FieldCodesTest, EachCodeWritesItsTaggedValueAndReadsItBack) {
  Fields in;
  memset(static_cast<void*>(&in), 0, sizeof in);
  in.flag = 'x';
  memcpy(in.block, "\x01\x00\x03", 3);
  in.d = 0.5;
  in.f = -4.0f;
  in.i = -2;
  in.j32 = 7;
  in.j64 = 8;
  in.k = LongLong(1u, 2u);
  in.s = 0x0102;
  strcpy(in.text, "hi");
  in.z = true;

  DStream stream;
  struct Field {
    char code;
    size_t offset;
    unsigned int length;
    std::string expected;
  };
  // Multi-byte values are expected low byte first: -2 becomes FE FF FF FF. Text stores its length
  // with the closing zero, so "hi" counts 3, not the 6 of its field.
  const Field fields[] = {
      {'B', offsetof(Fields, flag), 1, bytes({0x42, 'x'})},
      {'b', offsetof(Fields, block), 3, bytes({0x5B, 3, 0, 0, 0, 0x42, 1, 0, 3})},
      {'D', offsetof(Fields, d), 8, bytes({0x44, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
      {'F', offsetof(Fields, f), 4, bytes({0x46, 0, 0, 0x80, 0xC0})},
      {'I', offsetof(Fields, i), 4, bytes({0x69, 0xFE, 0xFF, 0xFF, 0xFF})},
      {'j', offsetof(Fields, j32), 4, bytes({0x69, 7, 0, 0, 0})},
      {'J', offsetof(Fields, j64), 8, bytes({0x69, 8, 0, 0, 0})},
      {'K', offsetof(Fields, k), 8, bytes({0x4B, 1, 0, 0, 0, 2, 0, 0, 0})},
      {'S', offsetof(Fields, s), 2, bytes({0x73, 2, 1})},
      {'T', offsetof(Fields, text), 6, bytes({0x5B, 3, 0, 0, 0, 0x42, 'h', 'i', 0})},
      {'Z', offsetof(Fields, z), 1, bytes({0x42, 1})},
  };
  for (const Field& field : fields) {
    unsigned int before = stream.size();
    EXPECT_EQ(0u, displaceGenericOp(stream, field.code, reinterpret_cast<const char*>(&in) + field.offset,
                                    field.length))
        << field.code;
    EXPECT_EQ(field.expected, bytesOf(stream).substr(before)) << field.code;
  }

  Fields out;
  // The filler shows up bytes that a read leaves alone: 'J' stores four bytes, so j64 equals 8
  // only if its upper half is cleared too.
  memset(static_cast<void*>(&out), 0xAB, sizeof out);
  for (const Field& field : fields) {
    EXPECT_EQ(0u, restoreGenericOp(stream, field.code, reinterpret_cast<char*>(&out) + field.offset, field.length))
        << field.code;
  }
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ('x', out.flag);
  EXPECT_EQ(0, memcmp(out.block, in.block, 3));
  EXPECT_EQ(0.5, out.d);
  EXPECT_EQ(-4.0f, out.f);
  EXPECT_EQ(-2, out.i);
  EXPECT_EQ(7u, out.j32);
  EXPECT_EQ(8u, out.j64);
  EXPECT_TRUE(out.k == LongLong(1u, 2u));
  EXPECT_EQ(0x0102, out.s);
  EXPECT_STREQ("hi", out.text);
  EXPECT_TRUE(out.z);
}

TEST(FieldCodesTest, ATextLongerThanItsBufferIsCutAndEndsInZero) {
  DStream stream;
  stream.writeByteArray("abcdefgh", 9);
  stream.put('n');
  char buffer[5] = {'k', 'k', 'k', 'k', 'k'};
  // Length 4 leaves room for three characters and the zero; buffer[4] lies outside it and must
  // keep its 'k'.
  EXPECT_EQ(0u, restoreGenericOp(stream, 'T', buffer, 4));
  EXPECT_STREQ("abc", buffer);
  EXPECT_EQ('k', buffer[4]);
  char z[4];
  memset(z, 0x55, sizeof z);
  // Succeeds only if the cut text was consumed whole.
  EXPECT_EQ(0u, restoreGenericOp(stream, 'Z', z, 4));
  EXPECT_EQ(1, z[0]);
  EXPECT_EQ(0, z[1] | z[2] | z[3]);
}

TEST(FieldCodesTest, UnknownCodesAndBadValuesFail) {
  LogCapture log;
  DStream stream;
  int field = 5;
  EXPECT_EQ(0x80000000u, displaceGenericOp(stream, 'Q', &field, 4));
  EXPECT_EQ(0u, stream.size());
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "displaceGenericOp, expect base type code Q"));
  stream.put(1.0f);
  EXPECT_EQ(0x80000000u, restoreGenericOp(stream, 'x', &field, 4));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "restoreGenericOp, expect base type code x"));
  EXPECT_EQ(DStream::kCorrupt, restoreGenericOp(stream, 'D', &field, 8));
  EXPECT_EQ(5, field);
}

}  // namespace
