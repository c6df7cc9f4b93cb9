// Clips: packetization by type and ideal size, reads over holes and past the end, writes that overwrite in
// place, replace covered packets and never overlap, truncate, consolidate, the type text, and clips stored in
// a volume: elements ending with the packet bytes, a fresh process reading the same bytes, expire and destroy.
#include "jkfs/clip.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkkb/kb.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The parent test passes each of these to the child as NAME=value. The child skips itself unless
// the first three are set, and looks the clip up by name only when the fourth is not empty.
const char* const kChildVolume = "JKFS_TEST_CHILD_VOLUME";
const char* const kChildClip = "JKFS_TEST_CHILD_CLIP";
const char* const kChildBytes = "JKFS_TEST_CHILD_BYTES";
const char* const kChildName = "JKFS_TEST_CHILD_NAME";

// Pairs of start offset and recorded byte count, in offset order, so that two layouts compare with
// ==.
typedef std::vector<std::pair<unsigned int, unsigned int>> Layout;

// Makes addPacket callable from a test, which can then put a packet of its own making into the map
// without going through writeAt.
class ClipProbe : public JtClip {
 public:
  using JtClip::addPacket;
  using JtClip::locate;
};

// With resize public, a test can shrink a packet behind the clip's back, so that the packet holds
// less than the clip's map records.
class ResizablePacket : public JtPacket {
 public:
  using JtPacket::JtPacket;
  using JtPacket::resize;
};

// An index that takes nothing in.
class RefusingIndex : public OIDIndexable {
 public:
  OIDInfo* find(const OID&) override { return nullptr; }
  OIDInfo* findIfResident(const OID&) override { return nullptr; }
  bool remove(const JtOIDRefBase&) override { return false; }
  JtOIDRef<JtMetaObject> findClassByName(const String&) override { return JtOIDRef<JtMetaObject>(); }
};

// A file that cannot be opened gives an empty string, not a failure.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes depend on index plus seed alone: the sum is multiplied modulo 2^32 and the top byte
// kept. Index 0 with seed 1 gives 0x9E3779B1 and so 0x9E. A higher seed is the same sequence
// shifted: byte 1 of seed 4 equals byte 0 of seed 5.
std::string pattern(unsigned int size, unsigned int seed) {
  std::string bytes(size, '\0');
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 24);
  return bytes;
}

// Reads only the sizes recorded in the map and demands no packet. The const_cast is there because
// the iterator takes a map that is not const; nothing here changes it.
Layout layoutOf(const JtClip& clip) {
  Layout layout;
  JtClip::iterator it(const_cast<JtPacketMap&>(clip.file()));
  for (it.first(); it.valid(); it.next()) layout.emplace_back(it.key(), it.value().size);
  return layout;
}

// Comparing these lists before and after a write tells a packet overwritten in place, whose
// reference stays the same, from one replaced by a new packet.
std::vector<JtOIDRefBase> packetsOf(const JtClip& clip) {
  std::vector<JtOIDRefBase> packets;
  JtClip::iterator it(const_cast<JtPacketMap&>(clip.file()));
  for (it.first(); it.valid(); it.next()) packets.push_back(it.value().packet);
  return packets;
}

// Packets are ordered, do not overlap and each holds exactly its recorded byte count.
void expectSound(const JtClip& clip) {
  JtClip::iterator it(const_cast<JtPacketMap&>(clip.file()));
  // Held in 64 bits because start plus size can reach 2^32: 0xFFFFFF00 + 256 would wrap to 0 in 32
  // bits and let an overlap pass.
  uint64_t previousEnd = 0;
  for (it.first(); it.valid(); it.next()) {
    EXPECT_GE(it.key(), previousEnd);
    previousEnd = static_cast<uint64_t>(it.key()) + it.value().size;
    JtProtector<JtPacket> packet(it.value().packet.demand());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(packet.valid());
    EXPECT_EQ(packet->size(), it.value().size) << it.key();
  }
}

// The buffer starts as question marks, so bytes that the read leaves alone do not pass for zeros.
// The result of readAt is dropped; callers that need it call readAt themselves.
std::string readAll(JtClip& clip, unsigned int offset, unsigned int count, unsigned int* done = nullptr) {
  std::string out(count, '?');
  clip.readAt(offset, out.data(), count, done);
  return out;
}

class ClipTest : public ::testing::Test {
 protected:
  // The returned reference stays good for the whole test, even when later calls make pins_ grow,
  // because the clip is an object of its own that the protector in pins_ holds.
  template <class T = JtClip>
  T& newClip(const char* type = "") {
    T* clip = new T;
    clip->type(String(type));
    pins_.emplace_back(clip);
    return *clip;
  }

  std::vector<JtProtector<JtClip>> pins_;
  StoreTest::LogCapture log_;
};

// A write is cut into ideal-sized packets, and a tail shorter than half the ideal size joins the
// packet before it. With 1000, a tail of 500 stands alone but one of 499 makes a last packet of
// 1499. For 400000 bytes, the 6880 left after three packets of 131040 join the third: 137920. An
// ideal size of 0 cuts like 131040.
TEST_F(ClipTest, NewPacketsTakeTheIdealSizeAndAShortTailJoinsTheLastOne) {
  struct Case {
    unsigned int ideal;
    unsigned int bytes;
    Layout layout;
  } cases[] = {
      {131040, 300000, {{0, 131040}, {131040, 168960}}},
      {131040, 400000, {{0, 131040}, {131040, 131040}, {262080, 137920}}},
      {131040, 100, {{0, 100}}},
      {1000, 2500, {{0, 1000}, {1000, 1000}, {2000, 500}}},
      {1000, 2499, {{0, 1000}, {1000, 1499}}},
      {1000, 2501, {{0, 1000}, {1000, 1000}, {2000, 501}}},
      {0, 300000, {{0, 131040}, {131040, 168960}}},
  };
  for (const Case& c : cases) {
    JtClip& clip = newClip();
    clip.idealPacketSize(c.ideal);
    const std::string bytes = pattern(c.bytes, c.ideal);
    unsigned int done = 0;
    EXPECT_TRUE(clip.writeAt(0, bytes.data(), c.bytes, &done));
    EXPECT_EQ(done, c.bytes);
    EXPECT_EQ(layoutOf(clip), c.layout) << c.ideal << " " << c.bytes;
    EXPECT_EQ(clip.size(), c.bytes);
    EXPECT_EQ(clip.packetCount(), c.layout.size());
    EXPECT_EQ(readAll(clip, 0, c.bytes), bytes);
    expectSound(clip);
  }
}

// Each write to a PCM clip stays whole, whatever its size, and leaves its byte count as the ideal
// size. The rate is 22050 samples * 2 channels * 2 bytes = 88200 a second, so 200000 + 64600 =
// 264600 bytes last exactly 3 seconds.
TEST_F(ClipTest, AnAudioWriteIsOnePacketAndSetsTheIdealSize) {
  JtClip& clip = newClip("audio/pcm/22050/stereo");
  EXPECT_EQ(clip.channelCount(), 2u);
  EXPECT_EQ(clip.dataRate(), 88200u);
  const std::string first = pattern(200000, 1);
  const std::string second = pattern(64600, 2);
  EXPECT_TRUE(clip.writeAt(0, first.data(), 200000, nullptr));
  EXPECT_EQ(clip.idealPacketSize(), 200000u);
  EXPECT_TRUE(clip.writeAt(200000, second.data(), 64600, nullptr));
  EXPECT_EQ(clip.idealPacketSize(), 64600u);
  EXPECT_EQ(layoutOf(clip), (Layout{{0, 200000}, {200000, 64600}}));
  EXPECT_EQ(clip.size(), 88200u * 3);
  EXPECT_EQ(clip.duration(), Utils::Time(3));
  EXPECT_EQ(readAll(clip, 0, clip.size()), first + second);
}

// The rate is samples * channels * 2 bytes, so 8000 with 6 channels gives 96000. ADPCM text yields
// channels but no rate, an unknown channel word yields neither, and text that does not start with
// audio yields neither.
TEST_F(ClipTest, TheTypeTextGivesChannelsRateAndDuration) {
  struct Case {
    const char* type;
    unsigned int channels;
    unsigned int rate;
  } cases[] = {
      {"audio/pcm/22050/stereo", 2, 88200}, {"audio/pcm/22050/mono", 1, 44100}, {"audio/pcm/8000/6", 6, 96000},
      {"audio/adpcm/22050/mono", 1, 0},     {"audio/pcm/22050/many", 0, 0},     {"video/pcm/22050/mono", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    JtClip& clip = newClip(c.type);
    EXPECT_EQ(clip.channelCount(), c.channels) << c.type;
    EXPECT_EQ(clip.dataRate(), c.rate) << c.type;
    const std::string bytes = pattern(88200, 3);
    clip.writeAt(0, bytes.data(), 88200, nullptr);
    // Without a rate the duration is the default Time, so there is no division by zero. At 44100
    // the 88200 bytes last 2 seconds.
    EXPECT_EQ(clip.duration(), c.rate == 88200 ? Utils::Time(1) : c.rate ? Utils::Time(88200.0 / c.rate) : Utils::Time())
        << c.type;
  }
  JtClip& clip = newClip("audio/pcm/22050/mono");
  EXPECT_EQ(std::string(clip.typePart(0)), "audio");
  EXPECT_EQ(std::string(clip.typePart(2)), "22050");
  // The text has parts 0 to 3; asking for one past the last gives empty text.
  EXPECT_EQ(std::string(clip.typePart(4)), "");
}

TEST_F(ClipTest, HolesAndThePartPastTheEndReadAsZeros) {
  JtClip& clip = newClip();
  const std::string ten = pattern(10, 4);
  EXPECT_TRUE(clip.writeAt(100, ten.data(), 10, nullptr));
  EXPECT_EQ(clip.size(), 110u);
  unsigned int done = 77;
  std::string untouched(110, '?');
  // A read that starts in the hole before the first packet fails and touches neither the buffer
  // nor the count, which keeps its 77.
  EXPECT_FALSE(clip.readAt(0, untouched.data(), 110, &done));
  EXPECT_EQ(untouched, std::string(110, '?'));
  EXPECT_EQ(done, 77u);
  EXPECT_EQ(readAll(clip, 100, 10, &done), ten);
  EXPECT_EQ(done, 10u);
  // Five bytes are left from 105 to the end at 110. The other 15 are filled with zeros, and the
  // count covers only bytes that came from a packet.
  EXPECT_EQ(readAll(clip, 105, 20, &done), ten.substr(5) + std::string(15, '\0'));
  EXPECT_EQ(done, 5u);
  std::string past(4, '?');
  // Starting past the end also fails but, unlike the hole before the first packet, it zeroes the
  // buffer and sets the count to 0.
  EXPECT_FALSE(clip.readAt(200, past.data(), 4, &done));
  EXPECT_EQ(past, std::string(4, '\0'));
  EXPECT_EQ(done, 0u);

  const std::string more = pattern(10, 5);
  EXPECT_TRUE(clip.writeAt(150, more.data(), 10, nullptr));
  // The 70 bytes are 10 stored, 40 of hole, 10 stored and 10 past the end. The hole does not stop
  // the read, and the count is 20.
  EXPECT_EQ(readAll(clip, 100, 70, &done), ten + std::string(40, '\0') + more + std::string(10, '\0'));
  EXPECT_EQ(done, 20u);
  EXPECT_EQ(layoutOf(clip), (Layout{{100, 10}, {150, 10}}));
}

TEST_F(ClipTest, OverwritesStayInPlaceAndCoveredPacketsAreReplaced) {
  JtClip& clip = newClip();
  clip.idealPacketSize(1000);
  std::string model = pattern(4000, 6);
  clip.writeAt(0, model.data(), 4000, nullptr);
  ASSERT_EQ(layoutOf(clip), (Layout{{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 1000}}));
  const std::vector<JtOIDRefBase> before = packetsOf(clip);

  const std::string middle = pattern(200, 7);
  unsigned int done = 0;
  // Bytes 1400 to 1599 lie inside the packet at 1000, so its contents change and no reference
  // does.
  EXPECT_TRUE(clip.writeAt(1400, middle.data(), 200, &done));
  EXPECT_EQ(done, 200u);
  model.replace(1400, 200, middle);
  EXPECT_EQ(packetsOf(clip), before);

  const std::string wide = pattern(3000, 8);
  // The write covers 500 to 3499. The packets at 1000 and 2000 lie wholly inside it and are
  // replaced by new ones; the packets at 0 and 3000 are covered in part and are overwritten in
  // place.
  EXPECT_TRUE(clip.writeAt(500, wide.data(), 3000, &done));
  EXPECT_EQ(done, 3000u);
  model.replace(500, 3000, wide);
  const std::vector<JtOIDRefBase> after = packetsOf(clip);
  ASSERT_EQ(layoutOf(clip), (Layout{{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 1000}}));
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_NE(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]);
  EXPECT_EQ(readAll(clip, 0, 4000), model);
  expectSound(clip);
}

// Each case starts with one packet at 1000 to 1999 and writes in front of it. A write of 1500 from
// 0 makes a new packet that stops at 1000 and puts its last 500 bytes into the old one. A write of
// 500 at 500 ends where the old packet starts and stays a packet of its own.
TEST_F(ClipTest, AWriteBeforeTheFirstPacketNeitherOverlapsNorLosesBytes) {
  struct Case {
    unsigned int offset;
    unsigned int count;
    Layout layout;
  } cases[] = {
      {0, 3000, {{0, 1000}, {1000, 1000}, {2000, 1000}}},
      {0, 1500, {{0, 1000}, {1000, 1000}}},
      {0, 2000, {{0, 1000}, {1000, 1000}}},
      {500, 500, {{500, 500}, {1000, 1000}}},
  };
  for (const Case& c : cases) {
    JtClip& clip = newClip();
    clip.idealPacketSize(1000);
    // The zeros stand for the hole before the first packet, so that offsets in the model equal
    // offsets in the clip.
    std::string model(1000, '\0');
    model += pattern(1000, 9);
    clip.writeAt(1000, model.data() + 1000, 1000, nullptr);
    const std::string bytes = pattern(c.count, c.offset + c.count);
    unsigned int done = 0;
    EXPECT_TRUE(clip.writeAt(c.offset, bytes.data(), c.count, &done));
    EXPECT_EQ(done, c.count);
    if (model.size() < c.offset + c.count) model.resize(c.offset + c.count);
    model.replace(c.offset, c.count, bytes);
    EXPECT_EQ(layoutOf(clip), c.layout) << c.offset << "+" << c.count;
    // The comparison starts at the first packet, because a read from the hole before it would
    // fail.
    EXPECT_EQ(readAll(clip, c.layout[0].first, clip.size() - c.layout[0].first), model.substr(c.layout[0].first));
    expectSound(clip);
  }
}

// The model holds the expected bytes, with zeros for holes. A second string of the same length
// marks each written byte with '1', since a zero in the model may be a hole or a written zero.
TEST_F(ClipTest, RandomWritesTruncationsAndConsolidationsMatchAPlainBuffer) {
  // The seeds are fixed and the generator gives the same sequence on every platform, so the seed
  // and step in a failure message are enough to repeat it.
  for (unsigned int seed : {12345u, 777u, 4242u}) {
    std::mt19937 random(seed);
    JtClip& clip = newClip();
    std::string model;
    std::string written;
    for (int step = 0; step < 400; ++step) {
      const unsigned int action = random() % 10;
      // Of ten values, seven write, two truncate and one consolidates.
      if (action < 7) {
        // About one write in six goes to a PCM clip, which takes it as one packet and changes the
        // ideal size; the others are cut by the ideal size set next.
        clip.type(String(random() % 6 == 0 ? "audio/pcm/8000/mono" : "data"));
        clip.idealPacketSize(random() % 3 == 0 ? 0 : 50 + random() % 700);
        // The offset can lie up to 799 bytes past the end, which leaves a hole before the new
        // packet.
        const unsigned int offset = random() % (model.size() + 800);
        const unsigned int count = 1 + random() % 1500;
        const std::string bytes = pattern(count, step);
        unsigned int done = 0;
        ASSERT_TRUE(clip.writeAt(offset, bytes.data(), count, &done)) << seed << " " << step;
        ASSERT_EQ(done, count);
        if (model.size() < offset + count) {
          model.resize(offset + count);
          written.resize(offset + count);
        }
        model.replace(offset, count, bytes);
        written.replace(offset, count, std::string(count, '1'));
      } else if (action < 9) {
        // The added 1 lets the cut fall at the full size and keeps the modulus from being zero
        // when the model is empty.
        const unsigned int size = random() % (model.size() + 1);
        clip.truncate(size);
        model.resize(size);
        written.resize(size);
        // A clip ends with its last packet, so a cut inside a hole moves the end back to the last
        // written byte. With bytes at 0 to 9 and 50 to 59, truncating to 30 leaves a size of 10.
        while (!written.empty() && written.back() != '1') {
          written.pop_back();
          model.pop_back();
        }
      } else {
        clip.idealPacketSize(100 + random() % 2000);
        clip.consolidate(false);
      }
      ASSERT_EQ(clip.size(), model.size()) << seed << " " << step;
      expectSound(clip);
      // Reading starts at the first written byte, because a read from the hole before it fails.
      // With nothing written there must be no packet at all.
      const size_t first = written.find('1');
      if (first == std::string::npos) {
        ASSERT_EQ(clip.packetCount(), 0u);
        continue;
      }
      ASSERT_EQ(readAll(clip, static_cast<unsigned int>(first), static_cast<unsigned int>(model.size() - first)),
                model.substr(first))
          << seed << " " << step;
    }
  }
}

TEST_F(ClipTest, TruncateCutsOneAndRemovesTheRestPastHoles) {
  JtClip& clip = newClip();
  clip.idealPacketSize(1000);
  const std::string bytes = pattern(3000, 10);
  clip.writeAt(0, bytes.data(), 3000, nullptr);
  clip.writeAt(9000, bytes.data(), 500, nullptr);
  // Truncating past the end does not grow the clip: the size stays 9000 + 500.
  clip.truncate(20000);
  EXPECT_EQ(clip.size(), 9500u);
  // The packet at 1000 is cut to 500 bytes. The one at 2000 goes, and so does the one at 9000,
  // which lies beyond a hole.
  clip.truncate(1500);
  EXPECT_EQ(layoutOf(clip), (Layout{{0, 1000}, {1000, 500}}));
  EXPECT_EQ(readAll(clip, 0, 1600), bytes.substr(0, 1500) + std::string(100, '\0'));
  expectSound(clip);
  clip.writeAt(5000, bytes.data(), 10, nullptr);
  clip.truncate(0);
  EXPECT_EQ(clip.packetCount(), 0u);
  EXPECT_EQ(clip.size(), 0u);
}

TEST_F(ClipTest, ConsolidateJoinsRunsAndKeepsHoles) {
  JtClip& clip = newClip();
  clip.idealPacketSize(1000);
  const std::string bytes = pattern(3000, 11);
  clip.writeAt(0, bytes.data(), 1000, nullptr);
  clip.writeAt(1000, bytes.data() + 1000, 1000, nullptr);
  clip.writeAt(2000, bytes.data() + 2000, 1000, nullptr);
  clip.writeAt(5000, bytes.data(), 1000, nullptr);
  const std::vector<JtOIDRefBase> old = packetsOf(clip);
  clip.idealPacketSize(131040);
  // The three adjoining packets become one of 3000 bytes. The packet at 5000 stays apart, since
  // joining it would mean storing the 2000 bytes of hole.
  clip.consolidate(true);
  EXPECT_EQ(layoutOf(clip), (Layout{{0, 3000}, {5000, 1000}}));
  EXPECT_EQ(readAll(clip, 0, 6000), bytes + std::string(2000, '\0') + bytes.substr(0, 1000));
  expectSound(clip);

  clip.idealPacketSize(0);
  // Size 0 does not split the packets; it leaves the layout that 131040 gave.
  clip.consolidate(false);
  EXPECT_EQ(layoutOf(clip), (Layout{{0, 3000}, {5000, 1000}}));
  clip.idealPacketSize(700);
  // Each run is cut separately: 3000 gives four packets of 700 and one of 200, and 1000 gives 700
  // and 300. Unlike in writeAt, a tail under half the ideal size is not joined to its neighbour.
  clip.consolidate(false);
  EXPECT_EQ(layoutOf(clip), (Layout{{0, 700}, {700, 700}, {1400, 700}, {2100, 700}, {2800, 200}, {5000, 700},
                                    {5700, 300}}));
  EXPECT_EQ(readAll(clip, 0, 6000), bytes + std::string(2000, '\0') + bytes.substr(0, 1000));

  JtClip& empty = newClip();
  empty.consolidate(false);
  EXPECT_EQ(empty.packetCount(), 0u);
}

TEST_F(ClipTest, PacketAtFindsThePacketThatHoldsAnOffset) {
  JtClip& clip = newClip();
  const std::string bytes = pattern(100, 12);
  clip.writeAt(100, bytes.data(), 100, nullptr);
  struct Case {
    unsigned int offset;
    bool found;
    unsigned int start;
  } cases[] = {{0, false, 0}, {100, true, 100}, {150, true, 100}, {199, true, 100}, {200, false, 200}};
  // The offset goes in and out: a hit moves it back to the packet's start, a miss leaves it and
  // sets the size to 0. A packet holds its start but not its end, so 199 is found and 200 is not.
  for (const Case& c : cases) {
    unsigned int offset = c.offset;
    unsigned int size = 0;
    const JtOIDRef<JtPacket> packet = clip.packetAndSizeAt(offset, &size);
    EXPECT_EQ(packet.valid(), c.found) << c.offset;
    EXPECT_EQ(offset, c.found ? c.start : c.offset);
    EXPECT_EQ(size, c.found ? 100u : 0u);
  }
}

TEST_F(ClipTest, ReadsTakeNoMoreThanAPacketHolds) {
  ClipProbe& clip = newClip<ClipProbe>();
  ResizablePacket* packet = new ResizablePacket(1000);
  const JtOIDRef<JtPacket> ref(packet->self());
  const std::string bytes = pattern(1000, 13);
  packet->writeAt(0, bytes.data(), 1000);
  ASSERT_TRUE(clip.addPacket(0, ref));
  // A second packet at a taken offset is refused with an error, and the first one stays.
  EXPECT_FALSE(clip.addPacket(0, ref));
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "starts at offset 0 already"));
  // The map still records 1000 bytes while the packet now holds 10. A read has to stop at 10 and
  // fill the rest with zeros instead of copying beyond the packet's data.
  packet->resize(10);
  unsigned int done = 0;
  EXPECT_EQ(readAll(clip, 0, 1000, &done), bytes.substr(0, 10) + std::string(990, '\0'));
  EXPECT_EQ(done, 10u);
  // This read starts within the recorded size but beyond the held bytes, so it is all zeros and
  // counts none.
  EXPECT_EQ(readAll(clip, 500, 100, &done), std::string(100, '\0'));
  EXPECT_EQ(done, 0u);
}

TEST_F(ClipTest, AWriteWhosePacketsTheVolumeRefusesFailsAndCountsNothing) {
  JtClip& clip = newClip();
  RefusingIndex refusing;
  OIDInfo* record = clip.self().info();
  // With its record pointing at this index, the clip counts as stored there and has to store its
  // new packets there too, which the index refuses.
  record->mIndex(&refusing);
  const std::string bytes = pattern(300, 14);
  unsigned int done = 99;
  EXPECT_FALSE(clip.writeAt(0, bytes.data(), 300, &done));
  // The pointer must be cleared before the test ends: the index is a local object, while the
  // fixture's pin keeps the clip longer. For the same reason the check above is an EXPECT, which
  // does not return early.
  record->mIndex(nullptr);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(clip.packetCount(), 0u);
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "cannot store the packet at offset 0"));
}

TEST_F(ClipTest, AWriteEndingPastTheLargestSizeStoresNothing) {
  JtClip& clip = newClip();
  const std::string bytes = pattern(512, 20);
  unsigned int done = 99;
  // The end would be 0xFFFFFF00 + 512 = 2^32 + 256, more than 32 bits hold. The write is refused
  // whole, not cut short. With 255 bytes the end is 0xFFFFFFFF, the largest size, and the write
  // succeeds.
  EXPECT_FALSE(clip.writeAt(0xFFFFFF00u, bytes.data(), 512, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(clip.packetCount(), 0u);
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "past the largest clip size"));
  EXPECT_TRUE(clip.writeAt(0xFFFFFF00u, bytes.data(), 255, &done));
  EXPECT_EQ(clip.size(), 0xFFFFFFFFu);
  // A read may reach past the largest size: 255 bytes are stored and the other 257 come back as
  // zeros.
  EXPECT_EQ(readAll(clip, 0xFFFFFF00u, 512), bytes.substr(0, 255) + std::string(257, '\0'));
}

TEST_F(ClipTest, AClipWrittenBeforeAnyReferenceToItIsTakenStaysAlive) {
  JtClip* made = new JtClip;
  const std::string bytes = pattern(300, 26);
  // No reference outside the clip exists during this write, so the write must not drop the last
  // one and free the clip.
  EXPECT_TRUE(made->writeAt(0, bytes.data(), 300, nullptr));
  const JtOIDRef<JtClip> clip(made->self());
  JtProtector<JtClip> pin(clip.demand());
  EXPECT_EQ(readAll(*pin, 0, 300), bytes);
}

TEST_F(ClipTest, CopiesShareThePacketsAndPostloadListsThemThenTheClip) {
  JtClip& clip = newClip("audio/pcm/8000/mono");
  const std::string bytes = pattern(100, 15);
  clip.writeAt(0, bytes.data(), 50, nullptr);
  clip.writeAt(60, bytes.data(), 40, nullptr);
  // The copy has the identity and the packets of the original; no packet bytes are duplicated.
  JtClip copy(clip);
  EXPECT_EQ(copy.self(), clip.self());
  EXPECT_EQ(packetsOf(copy), packetsOf(clip));
  EXPECT_EQ(std::string(copy.type()), "audio/pcm/8000/mono");
  // The type is PCM, so the ideal size is the byte count of the last write, 40.
  EXPECT_EQ(copy.idealPacketSize(), 40u);
  EXPECT_TRUE(copy.createTime() == clip.createTime());
  Utils::Vector<JtOIDRefBase> refs;
  clip.postload(refs);
  ASSERT_EQ(refs.count(), 3u);
  EXPECT_EQ(refs[0], packetsOf(clip)[0]);
  EXPECT_EQ(refs[1], packetsOf(clip)[1]);
  EXPECT_EQ(refs[2], clip.self());
  EXPECT_EQ(clip.brand(), 535u);
  EXPECT_EQ(std::string(clip.className()), "JtClip");
}

TEST_F(ClipTest, AClipIsFoundByItsNameUntilItIsDestroyed) {
  JtClip* made = new JtClip;
  const JtOIDRef<JtClip> clip(made->self());
  const std::string bytes = pattern(3000, 19);
  made->writeAt(0, bytes.data(), 3000, nullptr);
  const std::vector<JtOIDRefBase> packets = packetsOf(*made);
  EXPECT_FALSE(made->name(""));
  ASSERT_TRUE(made->name("clip-naming-test"));
  EXPECT_EQ(std::string(made->name()), "clip-naming-test");
  JtOIDRef<JtClip> found;
  JtClip::findByName("clip-naming-test", found);
  EXPECT_EQ(found, clip);
  EXPECT_EQ(clip.destroy(), 0u);
  // The reference still holds the clip from the search before, so a search that finds nothing has
  // to clear it.
  JtClip::findByName("clip-naming-test", found);
  EXPECT_FALSE(found.valid());
  EXPECT_EQ(made->packetCount(), 0u);
}

// The store state is one object for the whole process, so the destructor detaches volumes until
// none is left for the next test. Its body runs before the members are destroyed, so the volumes
// are gone before the folder object that holds their file.
class StoredClipTest : public ::testing::Test {
 protected:
  StoredClipTest() : state_(JtStoreState::theStoreState()) {}
  ~StoredClipTest() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  JtVolume* attach() {
    JtVolume* volume = nullptr;
    EXPECT_EQ(state_.attachVol(folder_.file("clip.j").c_str(), 4, 1, 4, &volume), 0u);
    return volume;
  }

  // A clip interned in the volume, then written.
  JtOIDRef<JtClip> storedClip(JtVolume* volume, unsigned int ideal, const std::string& bytes) {
    JtClip* clip = new JtClip;
    JtOIDRef<JtClip> ref(clip->self());
    // Interning comes before the write here, so writeAt puts each packet into the volume as it
    // makes it.
    EXPECT_TRUE(state_.intern(ref, volume));
    clip->idealPacketSize(ideal);
    unsigned int done = 0;
    EXPECT_TRUE(clip->writeAt(0, bytes.data(), static_cast<unsigned int>(bytes.size()), &done));
    EXPECT_EQ(done, bytes.size());
    return ref;
  }

  // Detaches the volume, then a child process attaches its file and reads the clip back byte for byte, and
  // finds it by its name when it has one.
  void expectAFreshProcessReads(JtVolume* volume, const OID& clip, const std::string& bytes,
                                const std::string& name = std::string()) {
    // The volume is detached before the child attaches the same file, so that the two processes do
    // not have it open together.
    ASSERT_TRUE(state_.detatchVol(volume));
    const std::string expected = folder_.file("expected.bin");
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the child starts.
    std::ofstream(expected, std::ios::binary) << bytes;
    const std::vector<std::string> variables = {
        std::string(kChildVolume) + "=" + folder_.file("clip.j"),
        std::string(kChildClip) + "=" + static_cast<const char*>(clip.asText()),
        std::string(kChildBytes) + "=" + expected, std::string(kChildName) + "=" + name};
    EXPECT_EQ(JkitTesting::runTestsInChild("StoredClipChild.*", variables), 0);
  }

  // A clip written while in no volume, then interned.
  JtOIDRef<JtClip> clipInternedAfterAWrite(JtVolume* volume, const std::string& bytes) {
    // The ideal size is left at its default, so 300000 bytes make two packets, of 131040 and
    // 168960.
    JtClip* clip = new JtClip;
    JtOIDRef<JtClip> ref(clip->self());
    unsigned int done = 0;
    EXPECT_TRUE(clip->writeAt(0, bytes.data(), static_cast<unsigned int>(bytes.size()), &done));
    EXPECT_EQ(done, bytes.size());
    EXPECT_TRUE(state_.intern(ref, volume));
    return ref;
  }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  StoreTest::LogCapture log_;
};

TEST_F(StoredClipTest, AFreshProcessReadsTheSameBytesAndEachElementEndsWithItsPacket) {
  JtVolume* volume = attach();
  const std::string bytes = pattern(1000000, 16);
  JtOIDRef<JtClip> clip = storedClip(volume, 131040, bytes);
  const OID oid = clip.oid();
  state_.flush();
  std::ifstream in(folder_.file("clip.j"), std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  {
    // The pin lasts only for this block and is released before the volume is detached. Of the
    // 1000000 bytes, seven packets take 917280; the remaining 82720 are more than half of 131040
    // and make the eighth.
    JtProtector<JtClip> pin(clip.demand());
    ASSERT_EQ(pin->packetCount(), 8u);
    JtClip::iterator it(const_cast<JtPacketMap&>(pin->file()));
    for (it.first(); it.valid(); it.next()) {
      const OIDInfo* record = it.value().packet.info();
      ASSERT_TRUE(record->isInterned());
      ASSERT_LE(record->pPos() + record->pSize(), file.size());
      // Position plus size is the end of the stored element in the file. The packet's bytes are
      // the last ones before that end.
      EXPECT_EQ(file.substr(record->pPos() + record->pSize() - it.value().size, it.value().size),
                bytes.substr(it.key(), it.value().size));
    }
  }
  clip.invalidate();
  expectAFreshProcessReads(volume, oid, bytes);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(StoredClipTest, AClipWrittenThenInternedAndNamedTakesItsPacketsAlongAndReadsBackWhole) {
  JtVolume* volume = attach();
  const std::string bytes = pattern(300000, 21);
  JtOIDRef<JtClip> clip = clipInternedAfterAWrite(volume, bytes);
  const OID oid = clip.oid();
  {
    JtProtector<JtClip> pin(clip.demand());
    ASSERT_EQ(pin->packetCount(), 2u);
    for (const JtOIDRefBase& packet : packetsOf(*pin)) EXPECT_EQ(state_.findVolume(packet), volume);
    ASSERT_TRUE(pin->name("clip-taken-along"));
  }
  state_.flush();
  EXPECT_FALSE(clip.info()->changed());
  clip.invalidate();
  // The volume leaves the scopes of JtKB before the helper below detaches it.
  EXPECT_EQ(JtKB::theKB().removeScope(volume), 0u);
  expectAFreshProcessReads(volume, oid, bytes, "clip-taken-along");
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A clip whose packet left every volume cannot be written: the save fails, raised, commits nothing, and the
// clip stays changed with its bytes; once the packet is back, the next save stores it.
TEST_F(StoredClipTest, AClipThatCannotBeWrittenFailsTheSaveAndLosesNothing) {
  JtVolume* volume = attach();
  volume->flush();
  const std::string bytes = pattern(300000, 23);
  JtOIDRef<JtClip> clip = storedClip(volume, 131040, bytes);
  const OID oid = clip.oid();
  const JtOIDRefBase packet = packetsOf(*JtProtector<JtClip>(clip.demand()))[0];
  // The first of the two packets is taken out of the volume while the clip's map still refers to
  // it.
  ASSERT_TRUE(packet.info()->unintern(true, true));
  const std::string before = fileBytes(folder_.file("clip.j"));
  volume->index()->flush();
  EXPECT_EQ(volume->vol().flush(), 0x80000000u);
  EXPECT_EQ(Utils::lastError(), 0x80000000u);
  const std::string named =
      "database|Clip " + std::string(oid.asText()) + " is not written: its packet at offset 0 is in no volume";
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, named.c_str()));
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "is not saved"));
  // Only the first 1024 bytes are compared: the failed save must leave them as they were, and what
  // lies beyond is not checked.
  EXPECT_EQ(fileBytes(folder_.file("clip.j")).substr(0, 1024), before.substr(0, 1024));
  EXPECT_TRUE(clip.info()->changed());
  {
    JtProtector<JtClip> pin(clip.demand());
    EXPECT_EQ(readAll(*pin, 0, 300000), bytes);
    // The size is already 300000, so nothing is cut. The call still counts as a change of the
    // clip, and each change takes the clip's packets into its volume, which brings the lost one
    // back.
    pin->truncate(300000);
    for (const JtOIDRefBase& each : packetsOf(*pin)) EXPECT_EQ(state_.findVolume(each), volume);
  }
  // The errors so far were expected. Clearing them lets the last check see only those of the
  // second save.
  log_.errors->lines.clear();
  state_.flush();
  EXPECT_FALSE(clip.info()->changed());
  clip.invalidate();
  expectAFreshProcessReads(volume, oid, bytes);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process: the clip it stored reads back byte for byte.
TEST(StoredClipChild, TheStoredClipReadsBackIdentically) {
  const char* path = getenv(kChildVolume);
  const char* oidText = getenv(kChildClip);
  const char* expectedFile = getenv(kChildBytes);
  if (!path || !oidText || !expectedFile) GTEST_SKIP() << "run by the parent test only";
  std::ifstream in(expectedFile, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  {
    // The clip is found by its OID in the index of the attached volume and loaded from the file by
    // demand. The block releases the clip and its pin before the volume is detached below.
    JtOIDRef<JtClip> clip(JtOIDRefBase(OID(oidText), volume->index()));
    JtProtector<JtClip> pin(clip.demand());
    ASSERT_TRUE(pin.valid());
    EXPECT_EQ(pin->size(), expected.size());
    // Holds for each parent test: they either set 131040 or keep it as the default.
    EXPECT_EQ(pin->idealPacketSize(), 131040u);
    unsigned int done = 0;
    EXPECT_EQ(readAll(*pin, 0, static_cast<unsigned int>(expected.size()), &done), expected);
    EXPECT_EQ(done, expected.size());
    const char* name = getenv(kChildName);
    if (name && *name) {
      // findByName reaches the clip only once its volume is a scope, and the scope is removed
      // again before the volume is detached.
      ASSERT_EQ(JtKB::theKB().addScope(volume), 0u);
      JtOIDRef<JtClip> found;
      JtClip::findByName(name, found);
      EXPECT_EQ(found, clip);
      EXPECT_EQ(JtKB::theKB().removeScope(volume), 0u);
    }
  }
  state.detatchVol(volume);
}

TEST_F(StoredClipTest, EveryChangeOfAStoredClipTakesItsPacketsIntoTheVolume) {
  const struct {
    const char* name;
    void (*change)(JtClip&);
  } changes[] = {
      {"type", [](JtClip& clip) { clip.type(String("data")); }},
      {"ideal size", [](JtClip& clip) { clip.idealPacketSize(1000); }},
      {"truncate", [](JtClip& clip) { clip.truncate(250000); }},
      {"consolidate", [](JtClip& clip) { clip.consolidate(false); }},
      {"write", [](JtClip& clip) { clip.writeAt(10, "ab", 2, nullptr); }},
  };
  JtVolume* volume = attach();
  const std::string bytes = pattern(300000, 25);
  // Each change gets a clip of its own, since one that an earlier change had already dealt with
  // would prove nothing.
  for (const auto& c : changes) {
    JtOIDRef<JtClip> clip = clipInternedAfterAWrite(volume, bytes);
    JtProtector<JtClip> pin(clip.demand());
    c.change(*pin);
    for (const JtOIDRefBase& packet : packetsOf(*pin)) EXPECT_EQ(state_.findVolume(packet), volume) << c.name;
    // A packet outside the volume would make this save fail and leave the clip marked as changed.
    state_.flush();
    EXPECT_FALSE(clip.info()->changed()) << c.name;
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(StoredClipTest, ExpireSwapsOutOnlyResidentPacketsStampedBeforeTheTime) {
  JtVolume* volume = attach();
  const std::string bytes = pattern(5000, 17);
  JtOIDRef<JtClip> ref = storedClip(volume, 1000, bytes);
  // The packets are stored before they are swapped out, so the read at the end can bring them
  // back.
  state_.flush();
  JtProtector<JtClip> clip(ref.demand());
  const std::vector<JtOIDRefBase> packets = packetsOf(*clip);
  ASSERT_EQ(packets.size(), 5u);
  const double stamps[] = {10, 10, 30, 10, 10};
  for (size_t i = 0; i < packets.size(); ++i) {
    JtProtector<JtPacket> packet(packets[i].demand());
    packet->timeStamp(Utils::Time(stamps[i]));
  }
  EXPECT_TRUE(packets[1].displace());
  // The second argument is an end offset, not a count: the packet at 4000 stays although its stamp
  // is 10. The packet at 0 is covered only from 500 and still goes. The one at 1000 is out already
  // and must not be loaded again, and the one at 2000 stays for its stamp of 30.
  clip->expire(500, 4000, Utils::Time(20));
  const bool resident[] = {false, false, true, false, true};
  for (size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(packets[i].resident(), resident[i]) << i;
  // No stamp is earlier than 5, so nothing more goes. With 40 below, all stamps are earlier.
  clip->expire(0, 5000, Utils::Time(5));
  EXPECT_TRUE(packets[4].resident());
  clip->expire(0, 5000, Utils::Time(40));
  for (size_t i = 0; i < packets.size(); ++i) EXPECT_FALSE(packets[i].resident()) << i;
  EXPECT_EQ(readAll(*clip, 0, 5000), bytes);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(StoredClipTest, CoveredTruncatedAndDestroyedPacketsLeaveTheVolume) {
  JtVolume* volume = attach();
  const std::string bytes = pattern(4000, 18);
  JtOIDRef<JtClip> ref = storedClip(volume, 1000, bytes);
  JtProtector<JtClip> clip(ref.demand());
  std::vector<OID> oids;
  // OIDs are kept rather than references, so the test holds nothing that refers to the packets and
  // can still ask the index for them later.
  for (const JtOIDRefBase& packet : packetsOf(*clip)) oids.push_back(packet.oid());
  // Covers 500 to 3499: the packets at 1000 and 2000 are replaced and must leave the index, while
  // the first and last are overwritten in place and stay.
  clip->writeAt(500, bytes.data(), 3000, nullptr);
  EXPECT_NE(volume->index()->find(oids[0]), nullptr);
  EXPECT_EQ(volume->index()->find(oids[1]), nullptr);
  EXPECT_EQ(volume->index()->find(oids[2]), nullptr);
  EXPECT_NE(volume->index()->find(oids[3]), nullptr);
  // The packet at 3000 goes and the one at 2000 is cut to 500 bytes, which leaves three.
  clip->truncate(2500);
  EXPECT_EQ(volume->index()->find(oids[3]), nullptr);
  std::vector<OID> kept;
  for (const JtOIDRefBase& packet : packetsOf(*clip)) {
    EXPECT_EQ(state_.findVolume(packet), volume);
    kept.push_back(packet.oid());
  }
  ASSERT_EQ(kept.size(), 3u);
  // The test's own pin is released before the clip is destroyed.
  clip.invalidate();
  EXPECT_EQ(ref.destroy(), 0u);
  for (const OID& oid : kept) EXPECT_EQ(volume->index()->find(oid), nullptr);
  EXPECT_EQ(volume->index()->find(ref.oid()), nullptr);
}

}  // namespace
