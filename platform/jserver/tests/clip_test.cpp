// Clips: finds by major type, bytes written at offsets and read across packets, truncation, data from a jnet
// file stream with the MIME type of its extension, a stream past the limit, and the bytes read back as a stream.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "jcom/com_object.h"
#include "jcom/factory_manager.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "jserver/clip.h"
#include "jserver_test_support.h"

namespace {

using J::Clip;
using J::Database;

// A stream of `size` bytes, each its position's low byte, with no media object.
class CountingStream : public Com::ComObject<Net::ReadStream> {
 public:
  explicit CountingStream(unsigned int size) : size_(size) {}
  Com::Result getMedia(Net::MediaObject** media) override {
    *media = nullptr;
    return Com::kNoInterface;
  }
  bool read(void* buffer, unsigned int size, unsigned int& got, bool) override {
    // position_ never passes size_, so the unsigned subtraction cannot wrap. With 200000 bytes and
    // 199500 already read, a request for 1000 gives 500.
    got = std::min(size, size_ - position_);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // The value repeats every 256 positions, so everything read from the start of this stream
    // equals counting(0, size).
    for (unsigned int i = 0; i < got; ++i) out[i] = static_cast<unsigned char>(position_ + i);
    position_ += got;
    // At the end got is 0 and the result is false, while a short last piece still counts as a
    // success.
    return got > 0;
  }

 private:
  unsigned int size_;
  unsigned int position_ = 0;
};

// The same low-byte pattern, started at any position: counting(131000, 100) begins with 131000 %
// 256 = 184, which is what counting(0, 300000) holds at index 131000. A slice read from a clip can
// thus be checked without cutting up the original.
std::vector<unsigned char> counting(unsigned int from, unsigned int size) {
  std::vector<unsigned char> bytes(size);
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(from + i);
  return bytes;
}

std::vector<unsigned char> readOf(const Clip& clip, unsigned int offset, unsigned int size) {
  std::vector<unsigned char> bytes(size);
  unsigned int done = 0;
  // The result code is dropped on purpose of length: a short or failed read shows as a vector of
  // only done bytes, so comparing vectors checks the count as well as the contents.
  clip.read(offset, bytes.data(), size, done);
  bytes.resize(done);
  return bytes;
}

// Everything that a stream gives, read in pieces of an odd size.
std::vector<unsigned char> drain(Net::ReadStream* stream) {
  std::vector<unsigned char> bytes;
  unsigned char piece[1000];
  unsigned int got = 0;
  while (stream->read(piece, sizeof(piece), got, true) && got > 0) bytes.insert(bytes.end(), piece, piece + got);
  return bytes;
}

class ClipTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("clips.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  // A jnet read stream over a new file of those bytes.
  Net::ReadStream* fileStream(const std::string& name, const std::vector<unsigned char>& bytes) {
    // The ofstream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before the component opens it.
    std::ofstream(file(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Net::FileComponent* component = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; the null check below does the early return.
    EXPECT_EQ(Com::FactoryManager::createInstance(Net::kFileComponentClassId, nullptr, Net::FileComponent::iid,
                                                  reinterpret_cast<void**>(&component), Net::kLibraryName),
              Com::kOk);
    if (!component) return nullptr;
    Net::ReadStream* stream = nullptr;
    if (component->open(file(name).c_str(), Net::FileComponent::Read) == 0) {
      // The interface obtained here carries its own reference, so the component can be released
      // below. The caller must release the stream, and gets null if the open failed.
      component->queryInterface(Net::ReadStream::iid, reinterpret_cast<void**>(&stream));
    }
    component->release();
    return stream;
  }

  Database database_;
};

TEST_F(ClipTest, FindsWithAndWithoutAMajorType) {
  const Clip made = Clip::create("WALL", "image/png", database_);
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(std::string(made.mimeType()), "image/png");
  EXPECT_EQ(std::string(made.majorType()), "image");
  EXPECT_EQ(made.size(), 0u);
  EXPECT_TRUE(Clip::find("WALL", "image") == made);
  // A null major type matches on the name alone, as does leaving the argument out.
  EXPECT_TRUE(Clip::find("WALL", nullptr) == made);
  EXPECT_TRUE(Clip::find("WALL") == made);
  EXPECT_TRUE(Clip("WALL", "image") == made);
  EXPECT_FALSE(Clip::find("WALL", "audio").valid());
  // The major type is compared whole: a prefix of "image" finds nothing.
  EXPECT_FALSE(Clip::find("WALL", "imag").valid());
  // The constructor only looks a clip up; an unknown name gives an invalid handle, not a new clip.
  EXPECT_FALSE(Clip("DOOR", "image").valid());
  EXPECT_FALSE(Clip::create("WALL", "text/plain", database_).valid());
  // An invalid handle still gives a real empty string, which matters because std::string may not
  // be built from null.
  EXPECT_EQ(std::string(Clip().mimeType()), "");
}

TEST_F(ClipTest, WritesAtOffsetsReadAcrossPacketsAndTruncate) {
  Clip clip = Clip::create("DATA", "application/octet-stream", database_);
  unsigned int done = 0;
  const std::vector<unsigned char> head = counting(0, 300000);
  ASSERT_EQ(clip.write(0, head.data(), 300000, done), 0u);
  EXPECT_EQ(done, 300000u);
  // The default packets hold 131040 bytes: this read spans the first two.
  EXPECT_EQ(readOf(clip, 131000, 100), counting(131000, 100));
  EXPECT_EQ(readOf(clip, 0, 300000), head);

  const std::vector<unsigned char> patch(10, 0xAB);
  // The patch straddles the packet border at 131040: five bytes end the first packet and five
  // begin the second. In the window from 131030 it covers indices 5 to 14.
  ASSERT_EQ(clip.write(131035, patch.data(), 10, done), 0u);
  std::vector<unsigned char> expected = counting(131030, 20);
  std::fill(expected.begin() + 5, expected.begin() + 15, 0xAB);
  EXPECT_EQ(readOf(clip, 131030, 20), expected);

  // Writing past the end at 300000 grows the clip to 300010 + 2 bytes, and the gap of ten bytes
  // reads as zeros.
  ASSERT_EQ(clip.write(300010, patch.data(), 2, done), 0u);
  EXPECT_EQ(clip.size(), 300012u);
  EXPECT_EQ(readOf(clip, 300000, 12), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xAB}));

  // One byte more than a full packet, so the cut leaves a single byte in the second. The read from
  // 131030 then stops after 131041 - 131030 = 11 bytes.
  EXPECT_EQ(clip.truncate(131041), 0u);
  EXPECT_EQ(clip.size(), 131041u);
  EXPECT_EQ(readOf(clip, 131030, 20).size(), 11u);
  EXPECT_EQ(clip.truncate(0), 0u);
  EXPECT_EQ(clip.size(), 0u);
  // The high bit of a result marks failure. Reading from an empty clip is a failure, not a success
  // with no bytes, and done is set to 0.
  EXPECT_NE(clip.read(0, expected.data(), 1, done) & 0x80000000u, 0u);
  EXPECT_EQ(done, 0u);
  EXPECT_NE(Clip().write(0, patch.data(), 1, done) & 0x80000000u, 0u);
}

TEST_F(ClipTest, AFileStreamGivesItsBytesAndTheMimeTypeOfItsExtension) {
  const std::vector<unsigned char> bytes = counting(7, 5000);
  // The upper-case extension must still give the lower-case type "image/png".
  Net::ReadStream* stream = fileStream("Picture.PNG", bytes);
  ASSERT_TRUE(stream);
  Clip clip = Clip::create("PICTURE", stream, database_);
  stream->release();
  ASSERT_TRUE(clip.valid());
  EXPECT_EQ(std::string(clip.mimeType()), "image/png");
  EXPECT_EQ(clip.size(), 5000u);
  EXPECT_EQ(readOf(clip, 0, 5000), bytes);

  stream = fileStream("photo.jpeg", counting(1, 30));
  // New data replaces the old as a whole: asking for 5000 bytes afterwards gives just 30, and the
  // MIME type follows the new file.
  EXPECT_EQ(clip.setData(stream), 0u);
  stream->release();
  EXPECT_EQ(std::string(clip.mimeType()), "image/jpeg");
  EXPECT_EQ(readOf(clip, 0, 5000), counting(1, 30));

  Net::ReadStream* data = clip.data();
  ASSERT_TRUE(data);
  EXPECT_EQ(drain(data), counting(1, 30));
  data->release();
  EXPECT_EQ(Clip().data(), nullptr);
}

TEST_F(ClipTest, AStreamPastTheLimitLeavesTheClipEmpty) {
  CountingStream* longer = new CountingStream(Clip::kMostStreamBytes + 1);
  // One byte too many does not stop the clip from being created; it is valid but holds nothing.
  Clip clip = Clip::create("HUGE", longer, database_);
  longer->release();
  ASSERT_TRUE(clip.valid());
  EXPECT_EQ(clip.size(), 0u);

  CountingStream* fits = new CountingStream(200000);
  EXPECT_EQ(clip.setData(fits), 0u);
  fits->release();
  EXPECT_EQ(clip.size(), 200000u);
  Net::ReadStream* data = clip.data();
  // The pieces of 1000 bytes do not divide the packet size of 131040, so one of them crosses from
  // the first packet into the second.
  EXPECT_EQ(drain(data), counting(0, 200000));
  data->release();

  longer = new CountingStream(Clip::kMostStreamBytes + 1);
  // The refused stream also costs the clip its earlier 200000 bytes: after the failure the size is
  // 0, not the old one.
  EXPECT_NE(clip.setData(longer) & 0x80000000u, 0u);
  longer->release();
  EXPECT_EQ(clip.size(), 0u);
}

}  // namespace
