#include "jkstore/packed_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"

namespace {

constexpr const char* kShape = "@@Bis";

// A value of kShape as the writers put it.
std::string written(const OID& same, const OID& own, unsigned char flag, unsigned int word, unsigned short count) {
  DStream stream;
  stream.put(same);
  stream.put(own);
  stream.put(flag);
  stream.put(word);
  stream.put(count);
  return std::string(stream.data(), stream.size());
}

std::string unpacked(const PackedValues& packed, uint32_t i) {
  DStream stream;
  packed.unpack(i, stream);
  EXPECT_EQ(stream.pos(), 0u);
  return std::string(stream.data(), stream.size());
}

bool pack(PackedValues& packed, const std::string& bytes, uint32_t count, const char* shape = kShape) {
  return packed.pack(shape, bytes.data(), bytes.data() + bytes.size(), count);
}

}  // namespace

TEST(PackedValues, EachValueComesBackAsWrittenWhileItemsSharedByAllAreKeptOnce) {
  std::vector<std::string> values;
  std::string all;
  for (unsigned int i = 0; i < 300; ++i) {
    values.push_back(written(OID(7, 8, 9), OID(1, i * 77, ~i), 3, i % 5 == 0 ? 0xFFFFFFFFu : i, 12));
    all += values.back();
  }
  PackedValues packed;
  ASSERT_TRUE(pack(packed, all, 300));
  EXPECT_TRUE(packed.holds());
  // The first value whole, then of each value its second OID and its word as written.
  EXPECT_EQ(packed.size(), values[0].size() + 300 * 21);
  for (unsigned int i = 0; i < 300; ++i) EXPECT_EQ(unpacked(packed, i), values[i]) << i;

  std::string retagged = values[1];
  retagged[retagged.size() - 8] = 'I';  // the word's tag
  ASSERT_TRUE(pack(packed, values[0] + retagged + values[2], 3));
  EXPECT_EQ(unpacked(packed, 1), retagged);
  EXPECT_EQ(unpacked(packed, 2), values[2]);

  ASSERT_TRUE(pack(packed, values[5], 1));
  EXPECT_EQ(unpacked(packed, 0), values[5]);
  packed.clear();
  EXPECT_FALSE(packed.holds());
  EXPECT_EQ(packed.size(), 0u);
}

TEST(PackedValues, BytesThatAreNotValuesOfTheWrittenSizeAreNotPacked) {
  const std::string one = written(OID(7, 8, 9), OID(1, 2, 3), 3, 4, 5);
  const std::string two = written(OID(7, 8, 9), OID(1, 2, 4), 3, 4, 5);
  std::string cut = one + two;
  cut.pop_back();
  PackedValues packed;
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t count;
    const char* shape;
  } cases[] = {
      {"bytes short of the count", cut, 2, kShape},
      {"bytes past the count", one + two, 1, kShape},
      {"no value", one, 0, kShape},
      {"a letter of no item", one, 1, "@@Bix"},
      {"no shape", one, 1, nullptr},
      {"an empty shape", one, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(pack(packed, c.bytes, c.count, c.shape)) << c.name;
    EXPECT_FALSE(packed.holds()) << c.name;
  }
}
