// Clip streams: reads that span packets in memory and packets left in the volume file (read from the file,
// neither loaded nor swapped in), stored sizes that do not hold their packet, an empty packet at the read
// position, writes, the media object and the interfaces a stream answers.
#include "jkworld/clip_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_clips.h"
#include "jkstore/oid_info.h"
#include "jnet/file_component.h"
#include "jnet/media_object.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

constexpr unsigned int kPacket = 1000;

// The product wraps at 32 bits and its top byte is kept: positions 0, 1 and 2 give 0x00, 0x9E and
// 0x3C. Neighbouring bytes differ widely, so a read from a wrong offset shows up in the
// comparison.
std::string pattern(unsigned int size) {
  std::string bytes(size, '\0');
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
  return bytes;
}

std::vector<JtOIDRefBase> packetsOf(const JtClip& clip) {
  std::vector<JtOIDRefBase> packets;
  // The iterator wants a map it may change, hence the cast; the loop itself just reads the
  // references, in the order of the map.
  JtClip::iterator it(const_cast<JtPacketMap&>(clip.file()));
  for (it.first(); it.valid(); it.next()) packets.push_back(it.value().packet);
  return packets;
}

// Reads `size` bytes at the stream's position: the bytes read, "(false)" when the read gave false.
std::string readFrom(JtClipStream* stream, unsigned int size) {
  std::string bytes(size, '?');
  // Starts as a count no read here gives, so a failing read that leaves it unset is told apart
  // from one that sets it to zero.
  unsigned int got = 12345;
  const bool read = stream->read(bytes.data(), size, got, true);
  if (!read) return got == 0 ? "(false)" : "(false, but a count)";
  bytes.resize(got);
  return bytes;
}

// Makes addPacket() public, so that a test can lay out packets itself, an empty one included.
class ClipPacker : public JtClip {
 public:
  using JtClip::addPacket;
};

class StoredClipStreamTest : public ImageClips::VolumeFixture {
 protected:
  // A clip of three packets of 1000 bytes saved in the volume, which is then opened again with the access.
  JtOIDRef<JtClip> savedClip(unsigned int access) {
    JtVolume* volume = attach();
    JtClip* clip = new JtClip;
    JtOIDRef<JtClip> ref(clip->self());
    EXPECT_TRUE(state_.intern(ref, volume));
    clip->type(String("application/test"));
    clip->idealPacketSize(kPacket);
    unsigned int done = 0;
    EXPECT_TRUE(clip->writeAt(0, bytes_.data(), static_cast<unsigned int>(bytes_.size()), &done));
    // The OID has to be taken before the reference is let go of. It is what finds the clip again
    // after the volume is detached and attached anew, and the index is taken from the new volume.
    const OID oid = ref.oid();
    ref.invalidate();
    state_.flush();
    EXPECT_TRUE(detach(volume));
    volume_ = attach(access);
    return JtOIDRef<JtClip>(JtOIDRefBase(oid, volume_->index()));
  }

  // A stream over the clip with packet 0 in memory and packets 1 and 2 in the file only.
  JtClipStream* streamWithFirstPacketLoaded(const JtOIDRef<JtClip>& clip) {
    // Both protectors are members because they must outlast this call: one keeps the clip in
    // memory, the other packet 0. The remaining packets are displaced and checked to be out of
    // memory. The caller releases the stream.
    pin_ = clip.demand();
    packets_ = packetsOf(*pin_);
    EXPECT_EQ(packets_.size(), 3u);
    first_ = packets_[0].demand();
    for (size_t i = 1; i < packets_.size(); ++i) {
      packets_[i].displace();
      EXPECT_FALSE(packets_[i].resident());
    }
    return new JtClipStream(clip);
  }

  const std::string bytes_ = pattern(3 * kPacket);
  JtVolume* volume_ = nullptr;
  JtProtector<JtClip> pin_;
  JtProtectorBase first_;
  std::vector<JtOIDRefBase> packets_;
};

// The second read starts at 500 and crosses the boundary at 1000, taking 500 bytes from memory and
// 500 from the file. The third asks for 4000 and gets the 1500 left: the rest of packet 1 and all
// of packet 2.
TEST_F(StoredClipStreamTest, AReadSpanningALoadedAndAStoredPacketTakesBothInOneCallAndLoadsNeither) {
  for (unsigned int access : {0u, 4u}) {
    JtClipStream* stream = streamWithFirstPacketLoaded(savedClip(access));
    EXPECT_EQ(readFrom(stream, 500), bytes_.substr(0, 500)) << access;
    EXPECT_EQ(readFrom(stream, 1000), bytes_.substr(500, 1000)) << access;
    EXPECT_EQ(stream->position(), 1500u);
    EXPECT_FALSE(packets_[1].resident()) << "the stored packet was read from the file, not loaded";
    EXPECT_EQ(readFrom(stream, 4000), bytes_.substr(1500)) << "a request past the end takes what there is";
    EXPECT_EQ(stream->position(), 3000u);
    EXPECT_EQ(readFrom(stream, 10), "(false)") << "at the end";
    EXPECT_FALSE(packets_[2].resident());
    // The stream, the protectors and the references are let go of before the volume is detached,
    // since they refer to objects stored in it. The next round then starts from a freshly saved
    // clip.
    stream->release();
    first_ = JtProtectorBase();
    pin_ = JtProtector<JtClip>();
    packets_.clear();
    ASSERT_TRUE(detach(volume_));
  }
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A stored size that cannot hold the packet, or an element said to lie past the end of the file, would read
// other objects' bytes: nothing is read.
TEST_F(StoredClipStreamTest, StoredSizesThatDoNotHoldThePacketReadNothing) {
  const struct {
    const char* name;
    void (*craft)(OIDInfo* record);
  } crafts[] = {
      {"element shorter than its packet", [](OIDInfo* record) { record->pSize(kPacket - 1); }},
      {"element past the end of the file", [](OIDInfo* record) { record->pPos(0x7FFFFF00u); }},
      {"element never written", [](OIDInfo* record) { record->pPos(0); }},
  };
  for (const auto& craft : crafts) {
    JtClipStream* stream = streamWithFirstPacketLoaded(savedClip(0));
    // The record of packet 1 is altered in memory after the clip was loaded, so the file itself
    // stays intact. A read of 1500 then stops after the 1000 bytes of packet 0, and the next one
    // fails with the position still at 1000.
    craft.craft(packets_[1].info());
    EXPECT_EQ(readFrom(stream, 1500), bytes_.substr(0, 1000)) << craft.name;
    EXPECT_EQ(readFrom(stream, 10), "(false)") << craft.name;
    EXPECT_EQ(stream->position(), 1000u) << craft.name;
    stream->release();
    first_ = JtProtectorBase();
    pin_ = JtProtector<JtClip>();
    packets_.clear();
    ASSERT_TRUE(detach(volume_));
  }
}

TEST(ClipStream, AnEmptyPacketAtTheReadPositionEndsTheRead) {
  StoreTest::LogCapture log;
  ClipPacker* clip = new ClipPacker;
  JtProtector<JtClip> pin(clip);
  JtPacket* head = new JtPacket(3);
  head->writeAt(0, "abc", 3);
  ASSERT_TRUE(clip->addPacket(0, JtOIDRef<JtPacket>(head->self())));
  ASSERT_TRUE(clip->addPacket(3, JtOIDRef<JtPacket>((new JtPacket(0u))->self())));
  JtPacket* tail = new JtPacket(2);
  tail->writeAt(0, "de", 2);
  // The tail is placed at 4 because the empty packet already occupies key 3. The first read stops
  // at 3 with "abc"; the second finds the empty packet there and gives false, so "de" is not
  // reached.
  ASSERT_TRUE(clip->addPacket(4, JtOIDRef<JtPacket>(tail->self())));

  JtClipStream* stream = new JtClipStream(clip->self());
  EXPECT_EQ(readFrom(stream, 100), "abc");
  EXPECT_EQ(readFrom(stream, 100), "(false)");
  EXPECT_EQ(stream->position(), 3u);
  stream->release();
}

TEST(ClipStream, WritesGoToTheClipAndTheMediaObjectKeepsTheSizeItWasMadeWith) {
  StoreTest::LogCapture log;
  JtClip* clip = new JtClip;
  JtProtector<JtClip> pin(clip);
  clip->type(String("image/png"));
  clip->writeAt(0, "0123456789", 10, nullptr);

  JtClipStream* stream = new JtClipStream(clip->self());
  Net::MediaObject* media = nullptr;
  // The media object is fetched while the clip holds 10 bytes. The write below starts at position
  // 0, replaces them and grows the clip to 16, yet Content-Length still answers 10.
  ASSERT_EQ(stream->getMedia(&media), Com::kOk);
  ASSERT_NE(media, nullptr);
  unsigned int done = 0;
  EXPECT_TRUE(stream->write("abcdefghijklmnop", 16, done, true));
  EXPECT_EQ(done, 16u);
  EXPECT_EQ(stream->position(), 16u);
  EXPECT_EQ(clip->size(), 16u);
  Utils::String type;
  unsigned int length = 0;
  ASSERT_TRUE(media->getTextProperty("Content-Type", type));
  EXPECT_EQ(std::string(type), "image/png");
  ASSERT_TRUE(media->getNumberProperty("Content-Length", length));
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(media->release(), 1u) << "the stream keeps its own reference";
  stream->release();

  // A new stream starts at position 0, whereas the first one stood at 16 after its write.
  JtClipStream* again = new JtClipStream(clip->self());
  EXPECT_EQ(readFrom(again, 100), "abcdefghijklmnop");
  again->release();
}

TEST(ClipStream, AnswersTheUnknownTheReadAndTheWriteInterfacesOnly) {
  StoreTest::LogCapture log;
  JtClip* clip = new JtClip;
  JtProtector<JtClip> pin(clip);
  JtClipStream* stream = new JtClipStream(clip->self());
  void* face = nullptr;
  ASSERT_EQ(stream->queryInterface(Com::Unknown::iid, &face), Com::kOk);
  // The read and write interfaces are separate bases and can lie at different addresses, so each
  // answer is compared with the matching cast. The unknown interface is answered with the read
  // side.
  EXPECT_EQ(face, static_cast<Net::ReadStream*>(stream));
  ASSERT_EQ(stream->queryInterface(Net::ReadStream::iid, &face), Com::kOk);
  EXPECT_EQ(face, static_cast<Net::ReadStream*>(stream));
  ASSERT_EQ(stream->queryInterface(Net::WriteStream::iid, &face), Com::kOk);
  EXPECT_EQ(face, static_cast<Net::WriteStream*>(stream));
  for (const Com::UUID& other : {Net::MediaObject::iid, Net::FileComponent::iid, Net::kMediaObjectClassId}) {
    // Set to something other than null first, so that the check below proves a refused query
    // clears the pointer.
    face = stream;
    EXPECT_EQ(stream->queryInterface(other, &face), Com::kNoInterface);
    EXPECT_EQ(face, nullptr);
  }
  // The three granted queries each added a reference to the one from construction, and the refused
  // ones added none: four in all, so the releases count down from 3 to 0.
  EXPECT_EQ(stream->release(), 3u);
  EXPECT_EQ(stream->release(), 2u);
  EXPECT_EQ(stream->release(), 1u);
  EXPECT_EQ(stream->release(), 0u);
}

}  // namespace
