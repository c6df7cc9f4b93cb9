/*
 * Passes written key vectors to PackedKeys and checks which it takes. On success pass() leaves the
 * stream just behind the vector, and key() and compare() then answer for the OIDs; on refusal
 * nothing is held and the stream stays at its start, so that another reader can begin there.
 */
#include "jkstore/packed_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/persistent_vector.h"
#include "store_test_support.h"

namespace {

// A key vector as a node writes it, with a word after it so that a pass that runs past the vector shows.
std::string written(const std::vector<OID>& keys) {
  StreamableOrderedVector<OID> vector;
  for (const OID& key : keys) vector.add(key);
  DStream stream;
  stream.put(static_cast<const JtStreamable&>(vector));
  stream.put(7u);
  return std::string(stream.data(), stream.size());
}

int sign(int order) { return (order > 0) - (order < 0); }

}  // namespace

TEST(PackedKeys, KeysOfOneMachineAndTimeComeBackAndCompareAsOIDsDo) {
  // Ascending, since the ordered vector sorts on add and key(i) is matched with keys[i]. The last
  // word is above 0x7FFFFFFF, where a signed comparison would misplace it.
  const std::vector<OID> keys = {OID(5, 9, 2), OID(5, 9, 40), OID(5, 9, 41), OID(5, 9, 0xFFFFFFF0u)};
  DStream stream = StoreTest::streamOf(written(keys));
  PackedKeys packed;
  ASSERT_TRUE(packed.pass(stream));
  unsigned int after = 0;
  EXPECT_EQ(stream.get(after), 0u);
  EXPECT_EQ(after, 7u);
  ASSERT_EQ(packed.count(), keys.size());
  EXPECT_EQ(packed.size(), 4 * keys.size());

  std::vector<OID> probes = {OID(5, 9, 1),  OID(5, 9, 3),  OID(5, 9, 0xFFFFFFFFu), OID(4, 9, 40), OID(6, 9, 2),
                             OID(5, 8, 41), OID(5, 10, 2), OID(0, 0, 0),           OID(0xFFFFFFFFu, 0, 0)};
  probes.insert(probes.end(), keys.begin(), keys.end());
  for (uint32_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(packed.key(i), keys[i]);
    for (const OID& probe : probes) {
      // compare() orders the probe against the key, the reverse of OID::compare, hence the minus.
      EXPECT_EQ(sign(packed.compare(i, probe)), sign(-keys[i].compare(probe)))
          << i << " " << probe.asText();
    }
  }
}

TEST(PackedKeys, VectorsOfOtherKeysOrOtherFormsAreLeftToTheReaders) {
  const std::string differentTime = written({OID(5, 9, 1), OID(5, 9, 2), OID(5, 10, 3)});
  const std::string differentMachine = written({OID(5, 9, 1), OID(6, 9, 2)});
  const std::string unusable = written({OID(Utils::UID::kUnusable, 9, 1)});
  std::string longCount = written({OID(5, 9, 1)});
  // The count's tag and four bytes start at byte 16, behind what put() writes ahead of the
  // vector's own content.
  longCount.replace(16, 5, std::string("K\0\0\0\0\1\0\0\0", 9));
  const std::string whole = written({OID(5, 9, 1), OID(5, 9, 2)});
  std::vector<std::string> refused = {differentTime, differentMachine, unusable, longCount, written({}), ""};
  // Stops short of the trailing word's five bytes: the longest cut lacks only the vector's last
  // byte.
  for (size_t cut = 0; cut + 5 < whole.size(); ++cut) refused.push_back(whole.substr(0, cut));
  for (const std::string& bytes : refused) {
    DStream stream = StoreTest::streamOf(bytes);
    PackedKeys packed;
    EXPECT_FALSE(packed.pass(stream)) << bytes.size();
    EXPECT_FALSE(packed.holds());
    EXPECT_EQ(stream.pos(), 0u);
  }
}
