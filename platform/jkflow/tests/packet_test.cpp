// The packet stand-in: reads and writes clamped to the block, resizing, and packets stored in a volume whose
// elements end with their raw bytes and that come back after being swapped out or re-attached.
#include "jkflow/packet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// Makes the protected resize callable from the tests.
class ResizablePacket : public JtPacket {
 public:
  using JtPacket::JtPacket;
  using JtPacket::resize;
};

// Gives repeatable bytes that differ by position and seed, so shifted or mixed-up contents show.
// With seed 0 the first three are 0, 131 >> 3 = 16 and 262 >> 3 = 32.
std::string pattern(unsigned int size, unsigned int seed) {
  std::string bytes(size, '\0');
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131u + seed * 7u) >> 3);
  return bytes;
}

// The explicit length keeps zero bytes, at which a plain C string would end.
std::string contents(const JtPacket& packet) {
  return std::string(reinterpret_cast<const char*>(packet.data()), packet.size());
}

TEST(PacketTest, ReadsAndWritesStayInsideTheBlock) {
  JtOIDRef<JtPacket> ref((new JtPacket(10))->self());
  JtProtector<JtPacket> packet(ref.demand());
  EXPECT_EQ(contents(*packet), std::string(10, '\0'));
  EXPECT_EQ(packet->writeAt(0, "0123456789", 10), 10u);
  // Only two bytes are left from offset 8, so "ab" is written and "cd" is dropped.
  EXPECT_EQ(packet->writeAt(8, "abcd", 4), 2u);
  EXPECT_EQ(packet->writeAt(10, "x", 1), 0u);
  EXPECT_EQ(contents(*packet), "01234567ab");
  char out[8] = "-------";
  // Three bytes are left from offset 7; the rest of the buffer must keep its dashes.
  EXPECT_EQ(packet->readAt(7, out, 7), 3u);
  EXPECT_EQ(std::string(out, 7), "7ab----");
  EXPECT_EQ(packet->readAt(10, out, 1), 0u);
  // The offset is compared before it is subtracted from the size; the other way round, the
  // unsigned difference would wrap to a huge count.
  EXPECT_EQ(packet->readAt(4000000000u, out, 1), 0u);

  // The suffix matters: a plain 0 would fit both the size and the blank pointer constructor and be
  // ambiguous.
  JtOIDRef<JtPacket> empty((new JtPacket(0u))->self());
  JtProtector<JtPacket> none(empty.demand());
  EXPECT_EQ(none->size(), 0u);
  EXPECT_EQ(none->readAt(0, out, 1), 0u);
  EXPECT_EQ(none->writeAt(0, "x", 1), 0u);
}

TEST(PacketTest, ResizeKeepsTheFirstBytesAndZeroesNewOnes) {
  ResizablePacket* packet = new ResizablePacket(6);
  JtOIDRefBase ref(packet->self());
  packet->writeAt(0, "abcdef", 6);
  // Sets the stamp back to zero, so that a later stamp can only come from the resize.
  packet->timeStamp(Utils::Time(0));
  EXPECT_TRUE(packet->resize(3));
  EXPECT_EQ(contents(*packet), "abc");
  EXPECT_GT(packet->timeStamp(), Utils::Time(0));
  EXPECT_TRUE(packet->resize(5));
  // The length of 5 is given because the expected text contains zero bytes.
  EXPECT_EQ(contents(*packet), std::string("abc\0\0", 5));
  EXPECT_TRUE(packet->resize(0));
  EXPECT_EQ(packet->size(), 0u);
  EXPECT_EQ(packet->data(), nullptr);
}

// The store state is shared by the whole process, so the destructor detaches volumes until none is
// left. Its body runs before the members are destroyed, while the folder with the volume's file
// still exists.
class StoredPacketTest : public ::testing::Test {
 protected:
  StoredPacketTest() : state_(JtStoreState::theStoreState()) {}
  ~StoredPacketTest() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  // Uses the same file name each time, so a second attach in one test opens what the first one
  // stored.
  JtVolume* attach() {
    JtVolume* volume = nullptr;
    EXPECT_EQ(state_.attachVol(folder_.file("p.j").c_str(), 4, 1, 4, &volume), 0u);
    return volume;
  }

  std::string fileBytes() {
    std::ifstream in(folder_.file("p.j"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  StoreTest::LogCapture log_;
};

// Checks each packet three ways: as raw bytes in the file, after being displaced from memory, and
// after the volume was detached and attached again.
TEST_F(StoredPacketTest, AnyVolumeTakesPacketsWhoseElementsEndWithTheirBytes) {
  JtVolume* volume = attach();
  const unsigned int sizes[] = {0, 1, 5000, 131040};
  std::vector<JtOIDRef<JtPacket>> packets;
  std::vector<OID> oids;
  for (unsigned int size : sizes) {
    JtPacket* packet = new JtPacket(size);
    packet->writeAt(0, pattern(size, size).data(), size);
    packets.push_back(packet->self());
    oids.push_back(packet->oid());
    ASSERT_TRUE(state_.intern(packets.back(), volume)) << size;
  }
  // The file is read directly below, so what was interned has to be written out first.
  state_.flush();
  const std::string file = fileBytes();
  for (size_t i = 0; i < packets.size(); ++i) {
    const OIDInfo* record = packets[i].info();
    ASSERT_NE(record->pPos(), 0u);
    ASSERT_LE(record->pPos() + record->pSize(), file.size());
    ASSERT_GE(record->pSize(), sizes[i]);
    // The packet's bytes are the tail of its record: the comparison starts at the record's end
    // less the byte count.
    EXPECT_EQ(file.substr(record->pPos() + record->pSize() - sizes[i], sizes[i]), pattern(sizes[i], sizes[i]))
        << sizes[i];
    // Once displaced, the packet is no longer resident, so the demand below has to bring it back
    // from the store.
    EXPECT_TRUE(packets[i].displace());
    EXPECT_FALSE(packets[i].resident());
    JtProtector<JtPacket> back(packets[i].demand());
    ASSERT_TRUE(back.valid());
    EXPECT_EQ(contents(*back), pattern(sizes[i], sizes[i]));
  }
  // Drops the references; only the ids are carried over to find the packets again in the volume
  // attached anew.
  packets.clear();
  ASSERT_TRUE(state_.detatchVol(volume));
  volume = attach();
  for (size_t i = 0; i < oids.size(); ++i) {
    JtOIDRef<JtPacket> found(JtOIDRefBase(oids[i], volume->index()));
    JtProtector<JtPacket> back(found.demand());
    ASSERT_TRUE(back.valid()) << sizes[i];
    EXPECT_EQ(contents(*back), pattern(sizes[i], sizes[i]));
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

// The stream claims 5 bytes but holds an array of 3. Nine bytes follow the count, so the first
// size check passes, but the read moves 6 + 3 = 9 bytes where 11 are required.
TEST_F(StoredPacketTest, AStoredByteCountThatDisagreesWithTheBytesIsRefused) {
  DStream stream;
  stream.put(5u);
  stream.writeByteArray("abc", 3);
  JtOIDRef<JtPacket> ref((new JtPacket(2))->self());
  JtProtector<JtPacket> packet(ref.demand());
  packet->writeAt(0, "xy", 2);
  EXPECT_NE(packet->unpack(stream), 0u);
  // The refused bytes went into a separate block, so the old contents are still there.
  EXPECT_EQ(contents(*packet), "xy");
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "JtPacket"));
}

}  // namespace
