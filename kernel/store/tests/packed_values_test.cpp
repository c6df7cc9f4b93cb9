#include "jkstore/packed_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"

namespace {

constexpr const char* kShape = "@@@Bis";
constexpr int kKeyItem = 1;

// A value of kShape as the writers put it.
std::string written(const OID& same, const OID& key, const OID& meta, unsigned char flag, unsigned int word,
                    unsigned short count) {
  DStream stream;
  stream.put(same);
  stream.put(key);
  stream.put(meta);
  stream.put(flag);
  stream.put(word);
  stream.put(count);
  return std::string(stream.data(), stream.size());
}

std::string unpacked(PackedValues& packed, uint32_t i, const std::vector<OID>& keys = {}) {
  DStream stream;
  packed.unpack(i, keys.empty() ? nullptr : keys.data(), stream);
  EXPECT_EQ(stream.pos(), 0u);
  return std::string(stream.data(), stream.size());
}

bool pack(PackedValues& packed, const std::string& bytes, uint32_t count, const std::vector<OID>& keys = {},
          const char* shape = kShape) {
  return packed.pack(shape, bytes.data(), bytes.data() + bytes.size(), count, keys.empty() ? nullptr : keys.data(),
                     kKeyItem);
}

// 300 values whose key item is their key, whose meta OID takes three values and whose word and count vary.
struct Leaf {
  std::vector<OID> keys;
  std::vector<std::string> values;
  std::string all;
  Leaf() {
    for (unsigned int i = 0; i < 300; ++i) {
      keys.push_back(OID(1, i * 77, ~i));
      values.push_back(written(OID(7, 8, 9), keys.back(), OID(5, 5, i % 3), 3, i % 5 == 0 ? 0xFFFFFFFFu : i,
                               static_cast<unsigned short>(i % 2)));
      all += values.back();
    }
  }
};

}  // namespace

TEST(PackedValues, EachValueComesBackAsWrittenKeepingSharedItemsOnceKeysNotAtAllAndFewOIDsAsIndexes) {
  Leaf leaf;
  PackedValues packed;
  ASSERT_TRUE(pack(packed, leaf.all + "children follow", 300, leaf.keys));
  EXPECT_TRUE(packed.holds());
  EXPECT_TRUE(packed.needsKeys());
  EXPECT_EQ(packed.packedBytes(), leaf.all.size());
  // The first value whole, the three meta OIDs, then of each value a meta index, the four bytes of its word
  // and the low byte of its count (their tags and the count's high byte are the first value's); a waiting bit
  // a value.
  EXPECT_EQ(packed.size(), leaf.values[0].size() + 3 * 16 + 300 * (1 + 4 + 1) + 5 * 8);
  for (unsigned int i = 0; i < 300; i += 7) {
    EXPECT_TRUE(packed.waits(i));
    EXPECT_EQ(unpacked(packed, i, leaf.keys), leaf.values[i]) << i;
    EXPECT_FALSE(packed.waits(i));
    EXPECT_TRUE(packed.waits(i + 1));
  }
  packed.clear();
  EXPECT_FALSE(packed.holds());
  EXPECT_EQ(packed.size(), 0u);
}

TEST(PackedValues, AKeyItemThatIsNotEveryEntrysKeyAndAnOIDOfManyValuesKeepTheirBytes) {
  Leaf leaf;
  std::vector<OID> shifted(leaf.keys.begin() + 1, leaf.keys.end());
  shifted.push_back(OID(2, 2, 2));
  std::string manyMetas;
  std::vector<std::string> values;
  for (unsigned int i = 0; i < 300; ++i) {
    values.push_back(written(OID(7, 8, 9), leaf.keys[i], OID(5, i, 5), 3, 4, 5));
    manyMetas += values.back();
  }
  PackedValues packed;
  for (const std::vector<OID>& keys : {shifted, std::vector<OID>()}) {
    ASSERT_TRUE(pack(packed, leaf.all, 300, keys));
    EXPECT_FALSE(packed.needsKeys());
    // The key item keeps the two low bytes of its time and of its tick.
    EXPECT_EQ(packed.size(), leaf.values[0].size() + 3 * 16 + 300 * (4 + 1 + 4 + 1) + 5 * 8);
    for (unsigned int i = 0; i < 300; i += 13) EXPECT_EQ(unpacked(packed, i), leaf.values[i]) << i;
  }
  ASSERT_TRUE(pack(packed, manyMetas, 300, leaf.keys));
  // The meta OID of many values keeps the two low bytes of its time.
  EXPECT_EQ(packed.size(), values[0].size() + 300 * 2 + 5 * 8);
  for (unsigned int i = 0; i < 300; i += 13) EXPECT_EQ(unpacked(packed, i, leaf.keys), values[i]) << i;
  ASSERT_TRUE(pack(packed, values[5], 1, {leaf.keys[5]}));
  EXPECT_EQ(unpacked(packed, 0, {leaf.keys[5]}), values[5]);
}

TEST(PackedValues, BytesThatAreNotValuesInTheWrittenFormAreNotPacked) {
  const std::string one = written(OID(7, 8, 9), OID(1, 2, 3), OID(4, 4, 4), 3, 4, 5);
  const std::string two = written(OID(7, 8, 9), OID(1, 2, 4), OID(4, 4, 4), 3, 4, 5);
  std::string cut = one + two;
  cut.pop_back();
  std::string retagged = two;
  retagged[retagged.size() - 8] = 'I';  // the word's tag
  std::string wordTag = two;
  wordTag[16 + 6] = 'x';  // a word tag inside the second OID
  std::string first = one;
  first[0] = 'x';
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t count;
    const char* shape;
  } cases[] = {
      {"bytes short of the count", cut, 2, kShape},
      {"a tag unlike the first value's", one + retagged, 2, kShape},
      {"a word tag inside an OID", one + wordTag, 2, kShape},
      {"a wrong tag in every value", first + first, 2, kShape},
      {"no value", one, 0, kShape},
      {"a letter of no item", one, 1, "@@@Bix"},
      {"no shape", one, 1, nullptr},
      {"an empty shape", one, 1, ""},
  };
  PackedValues packed;
  for (const Case& c : cases) {
    EXPECT_FALSE(pack(packed, c.bytes, c.count, {}, c.shape)) << c.name;
    EXPECT_FALSE(packed.holds()) << c.name;
  }
}

// Values of every length around the sixteen-byte blocks in which differences are found, each differing from the
// first in one byte of its own, come back as written: the bytes just past a block's end and the last included.
// Sixteen OIDs differ in 48 spans, more than the runs a pack keeps: the later spans of an item join its runs.
TEST(PackedValues, ADifferenceInAnyByteOfAValueIsKept) {
  for (const char* shape :
       {"B", "s", "i", "is", "@", "@B", "@s", "@i", "@@@Bis", "@@@@Biis", "@@@@@@@@@@@@@@@@", "i@@@@@@@@@@@@@@@"}) {
    DStream first;
    std::vector<bool> tags;
    for (const char* letter = shape; *letter; ++letter) {
      const unsigned int before = first.size();
      if (*letter == '@') first.put(OID(1, 2, 3));
      if (*letter == 'B') first.put(static_cast<unsigned char>(4));
      if (*letter == 's') first.put(static_cast<unsigned short>(5));
      if (*letter == 'i') first.put(6u);
      tags.resize(first.size(), false);
      tags[before] = true;
      if (*letter == '@') tags[before + 1] = tags[before + 6] = tags[before + 11] = true;
    }
    const std::string one(first.data(), first.size());
    std::vector<std::string> values = {one};
    std::string all = one;
    for (size_t at = 0; at < one.size(); ++at) {
      if (tags[at]) continue;
      values.push_back(one);
      values.back()[at] = static_cast<char>(one[at] ^ 0x5A);
      all += values.back();
    }
    PackedValues packed;
    ASSERT_TRUE(pack(packed, all, static_cast<uint32_t>(values.size()), {}, shape)) << shape;
    for (uint32_t i = 0; i < values.size(); ++i) EXPECT_EQ(unpacked(packed, i), values[i]) << shape << " " << i;
  }
}
