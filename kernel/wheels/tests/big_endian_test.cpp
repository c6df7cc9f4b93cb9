/*
 * Checks the conversions between host order and big-endian order, with expected values that hold
 * on a little-endian host. Words go through jtoh and htoj, and longer values through the reversing
 * copy jtohmemcpy.
 */
#include "jkwheels/big_endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(BigEndian, WordsRoundTrip) {
  EXPECT_EQ(jtoh(static_cast<unsigned short>(0x1234)), 0x3412u);
  EXPECT_EQ(htoj(static_cast<unsigned short>(0xFF00)), 0x00FFu);
  EXPECT_EQ(jtoh(0x12345678u), 0x78563412u);
  EXPECT_EQ(htoj(0x000000FFu), 0xFF000000u);
  for (unsigned int value : {0u, 1u, 0x80000001u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(jtoh(htoj(value)), value);
    // Keeps the low 16 bits, 0xBEEF for 0xDEADBEEF, to exercise the overloads for short.
    unsigned short half = static_cast<unsigned short>(value);
    EXPECT_EQ(jtoh(static_cast<unsigned short>(htoj(half))), half);
  }
}

TEST(BigEndian, BytesOfAStoredWord) {
  const unsigned char stored[4] = {0x12, 0x34, 0x56, 0x78};
  uint32_t host;
  // Loads the bytes as the host would, giving 0x78563412, which jtoh turns into 0x12345678.
  std::memcpy(&host, stored, 4);
  EXPECT_EQ(jtoh(static_cast<unsigned int>(host)), 0x12345678u);
}

TEST(BigEndian, ReverseCopyOfDoubleAndLongValues) {
  const double value = -1234.5678e100;
  unsigned char host[8];
  std::memcpy(host, &value, 8);
  unsigned char external[8];
  jtohmemcpy(external, host, 8);
  EXPECT_EQ(external[0], host[7]);
  EXPECT_EQ(external[7], host[0]);
  unsigned char back[8];
  // A second reversal must restore the bytes, so the doubles can be compared exactly.
  jtohmemcpy(back, external, 8);
  double result;
  std::memcpy(&result, back, 8);
  EXPECT_EQ(result, value);

  unsigned char stored[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  uint64_t integer;
  jtohmemcpy(reinterpret_cast<unsigned char*>(&integer), stored, 8);
  EXPECT_EQ(integer, 0x0102030405060708ull);

  // A length of one has nothing to reverse and must copy the byte unchanged.
  unsigned char one = 0x5A, copy = 0;
  jtohmemcpy(&copy, &one, 1);
  EXPECT_EQ(copy, 0x5A);
}

}  // namespace
