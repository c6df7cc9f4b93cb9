// Key objects: their two stored forms, and building one from the class factory.
#include "jkstore/key.h"

#include <gtest/gtest.h>

#include <string>

#include "jkstore/dstream.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// Writes the low byte first, so word32(9) gives 9, 0, 0, 0. Appending single characters keeps the
// zero bytes.
std::string word32(uint32_t word) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(word >> (8 * i));
  return bytes;
}

TEST(Key, StoresTheShortFormWhenTheHighHalfIsZeroAndBuildsThroughTheFactory) {
  struct Form {
    std::string stored;
    uint32_t hi;
    uint32_t lo;
  };
  // The long form takes 9 bytes, a letter and two words with the high one first; the short form
  // takes 5 and leaves the high half at 0.
  const Form forms[] = {
      {"K" + word32(7) + word32(9), 7, 9},
      {"i" + word32(9), 0, 9},
  };
  for (const Form& form : forms) {
    JtKey key;
    DStream value = StoreTest::streamOf(form.stored);
    ASSERT_EQ(0u, key.unpack(value));
    DStream packed;
    ASSERT_EQ(0u, packed.put(static_cast<const JtStreamable&>(key)));
    OID meta;
    ASSERT_EQ(0u, packed.get(meta));
    EXPECT_TRUE(meta == genWellKnownOid(String("JtKey")));
    EXPECT_EQ(form.stored, std::string(packed.data() + packed.pos(), packed.size() - packed.pos()));

    // Reading the meta OID moved the position, and building the object needs that OID again to
    // find the class.
    packed.restart();
    JtStreamable* built = nullptr;
    ASSERT_EQ(0u, packed.get(built));
    JtKey* const read = dynamic_cast<JtKey*>(built);
    ASSERT_NE(nullptr, read);
    EXPECT_FALSE(read->oid().valid());
    EXPECT_EQ(form.hi, read->keyVal().hi());
    EXPECT_EQ(form.lo, read->keyVal().lo());
    delete built;
  }
}

TEST(Key, DecryptingIsNotAvailableAndLeavesTheStream) {
  DStream data = StoreTest::streamOf("secret");
  // Starts away from 0, so that a call which rewound or advanced the stream would be noticed.
  data.pos(2);
  EXPECT_EQ(0x80000001u, data.decrypt(LongLong(1u, 2u)));
  EXPECT_EQ(2u, data.pos());
  EXPECT_EQ("secret", std::string(data.data(), data.size()));
}

}  // namespace
