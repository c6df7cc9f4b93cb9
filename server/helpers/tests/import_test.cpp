// Opening files as streams by extension and by MIME type: the checks made before any importer is asked, the
// raw importer over jnet, and the sound importer's own streams with their media.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "jaudiodata/component_ref.h"
#include "jaudiodata/manager.h"
#include "jnet/stream.h"
#include "jserverhelpers/import.h"
#include "xml_test_support.h"

namespace {

using XmlTest::LogCapture;

// Answers with no stream and counts the paths it was asked for.
class ProbeImporter : public Importer {
 public:
  // The result is a failure code that the test can recognise, which shows that Import::read()
  // hands an importer's own result back instead of replacing it with one of its own codes.
  unsigned int openStream(const char* path, Net::ReadStream** stream) override {
    asked.push_back(path);
    *stream = nullptr;
    return 0x80040123u;
  }

  std::vector<std::string> asked;
};

// Both statics are set up on the first call, so the importer is filed once however many tests call
// this, and it lives until the program ends, as the pointer given to addImporter() requires.
ProbeImporter& probe() {
  static ProbeImporter importer;
  static const int filed = Import::addImporter("probe", &importer);
  (void)filed;
  return importer;
}

// A failure comes back as a text in brackets, so a comparison in a test fails with a readable
// reason instead of using a null media object. The media reference is released before returning.
std::string textProperty(Net::ReadStream* stream, const char* name) {
  Net::MediaObject* media = nullptr;
  if (Com::failed(stream->getMedia(&media)) || !media) return "(no media)";
  Utils::String text;
  const bool found = media->getTextProperty(name, text);
  media->release();
  return found ? std::string(text) : "(none)";
}

// Gives 0 both when there is no media object and when the property is missing, since length starts
// at 0.
unsigned int contentLength(Net::ReadStream* stream) {
  Net::MediaObject* media = nullptr;
  unsigned int length = 0;
  if (!Com::failed(stream->getMedia(&media)) && media) {
    media->getNumberProperty("Content-Length", length);
    media->release();
  }
  return length;
}

// Every byte of the stream, read in small pieces.
std::string readAll(Net::ReadStream* stream) {
  std::string bytes;
  // Seven bytes are fewer than any file read here except the six of "script", so most contents
  // need several calls: 27 bytes take at least four, then one more that gets 0 and ends the loop.
  // A read at the end succeeds, so the loop has to test got as well.
  char piece[7];
  unsigned int got = 0;
  while (stream->read(piece, sizeof piece, got, true) && got != 0) bytes.append(piece, got);
  return bytes;
}

class ImportTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.file(name);
    XmlTest::writeText(path, bytes);
    return path;
  }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  // Starts as a pointer that is not null and must not be used, so a test that expects nullptr
  // proves that the failed read cleared it.
  Net::ReadStream* stream_ = reinterpret_cast<Net::ReadStream*>(1);
};

TEST_F(ImportTest, ThePathIsCheckedBeforeAnyImporterIsAsked) {
  // The probe is shared by the whole program, so paths left by an earlier test have to go before
  // this one counts.
  probe().asked.clear();
  EXPECT_EQ(Import::read(folder_.file("missing.probe").c_str(), &stream_), kImportFileUnreadable);
  EXPECT_EQ(stream_, nullptr);
  EXPECT_TRUE(probe().asked.empty());

  EXPECT_EQ(Import::read(write("README", "no dot").c_str(), &stream_), kImportNoImporter);
  EXPECT_EQ(Import::read(write("notes.unknown", "x").c_str(), &stream_), kImportNoImporter);
  // The dot of the folder gives the extension ("probe/wall") of a file name without one.
  ASSERT_EQ(mkdir(folder_.file("maps.probe").c_str(), 0700), 0);
  EXPECT_EQ(Import::read(write("maps.probe/wall", "x").c_str(), &stream_), kImportNoImporter);
  // The importer was filed as "probe", so finding it for ".PROBE" shows that the case of an
  // extension does not matter. The path itself must reach the importer with its capitals.
  const std::string capitals = write("WALL.PROBE", "x");
  EXPECT_EQ(Import::read(capitals.c_str(), &stream_), static_cast<int>(0x80040123u));
  EXPECT_EQ(probe().asked, std::vector<std::string>{capitals});
  EXPECT_EQ(stream_, nullptr);
}

TEST_F(ImportTest, AnExtensionIsFiledOnceAndKeepsItsFirstImporter) {
  // This importer lives on the stack, so it must not stay filed after the test. Each attempt below
  // uses an extension that is already taken and is therefore refused.
  ProbeImporter second;
  EXPECT_EQ(Import::addImporter("wav", &second), kImportExtensionTaken);
  EXPECT_EQ(Import::addImporter("PNG", &second), kImportExtensionTaken);
  // Files "probe" in case this test runs first or alone; otherwise the next call would succeed and
  // file the local importer.
  probe();
  EXPECT_EQ(Import::addImporter("probe", &second), kImportExtensionTaken);
  ASSERT_EQ(Import::read(write("tone.wav", "RIFF").c_str(), &stream_), 0);
  stream_->release();
  EXPECT_TRUE(second.asked.empty());
}

TEST_F(ImportTest, ARawStreamReadsTheFileWithItsContentType) {
  // The length is given, so the string holds exactly 27 bytes, and the line ends and the non-ASCII
  // byte in it show whether the stream changes binary data.
  const std::string bytes("\x89PNG\r\n\x1a\n and some more bytes", 27);
  ASSERT_EQ(Import::read(write("Picture.PNG", bytes).c_str(), &stream_), 0);
  ASSERT_NE(stream_, nullptr);
  EXPECT_EQ(textProperty(stream_, "Content-Type"), "image/png");
  EXPECT_EQ(readAll(stream_), bytes);
  stream_->release();
}

TEST_F(ImportTest, AStreamWithAMimeTypeCarriesIt) {
  // The type passed in is the one that the stream reports, so this form does not depend on an
  // importer being filed for "jsc".
  ASSERT_EQ(Import::read(write("level.jsc", "script").c_str(), "text/x-level-script", &stream_), 0);
  EXPECT_EQ(textProperty(stream_, "Content-Type"), "text/x-level-script");
  EXPECT_EQ(readAll(stream_), "script");
  stream_->release();
  EXPECT_EQ(Import::read(folder_.file("gone.jsc").c_str(), "text/plain", &stream_), kImportFileUnreadable);
  EXPECT_EQ(stream_, nullptr);
}

TEST_F(ImportTest, AWaveStreamIsDescribedAsAudioAndReadsToItsEnd) {
  // The header contains zero bytes, so its length of 16 must be given: without it the string would
  // end after five bytes. With the 40 bytes added next the file has 56.
  std::string bytes("RIFF\x24\0\0\0WAVEfmt ", 16);
  bytes += std::string(40, '\x11');
  ASSERT_EQ(Import::read(write("Tone.WAV", bytes).c_str(), &stream_), 0);
  EXPECT_EQ(textProperty(stream_, "Content-Type"), "audio/x-wav");
  EXPECT_EQ(contentLength(stream_), bytes.size());
  // Five bytes are taken here and the other 51 by readAll() below. Joining the two shows that the
  // position moves on without a gap or a repeat.
  char head[5];
  unsigned int got = 0;
  ASSERT_TRUE(stream_->read(head, sizeof head, got, false));
  ASSERT_EQ(got, sizeof head);
  // The stream reads synchronously only: a listener is accepted and changes nothing that follows.
  EXPECT_EQ(stream_->setReadListener(reinterpret_cast<Net::ReadListener*>(&got)), Com::kOk);
  EXPECT_EQ(stream_->setReadListener(nullptr), Com::kOk);
  EXPECT_EQ(std::string(head, got) + readAll(stream_), bytes);
  char past[4];
  // Set to a value other than 0, so that the 0 expected below must have been written by the read
  // at the end of the stream.
  got = 9;
  EXPECT_TRUE(stream_->read(past, sizeof past, got, false));
  EXPECT_EQ(got, 0u);

  static constexpr Com::UUID kStreamBase{0xF79DF80C, 0x2E51, 0x4066, {0x96, 0x5D, 0xF9, 0x66, 0xA2, 0x35, 0x4D, 0x45}};
  for (const Com::UUID& answered : {Com::Unknown::iid, kStreamBase, Net::ReadStream::iid}) {
    void* interface = nullptr;
    ASSERT_EQ(stream_->queryInterface(answered, &interface), Com::kOk);
    // A successful queryInterface() adds a reference, which is given back here so that the count
    // is as before when the test releases the stream.
    static_cast<Com::Unknown*>(interface)->release();
  }
  // Not null on purpose: a refused interface must also clear the caller's pointer.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(stream_->queryInterface(Net::WriteStream::iid, &other), Com::kNoInterface);
  EXPECT_EQ(other, nullptr);
  stream_->release();
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(ImportTest, ASoundOfATypeThatJaudiodataDoesNotKnowGivesNoStream) {
  AudioData::ComponentRef<AudioData::Manager> manager;
  ASSERT_EQ(AudioData::createComponent(AudioData::kManagerClassId, "jaudiodata", manager), Com::kOk);
  // Import::read() still has an importer for ".vag", but the sound importer can no longer find the
  // type, which is the failure wanted here.
  ASSERT_EQ(manager->removeFileType(manager->fileTypeByExtension("vag")), Com::kOk);
  const int result = Import::read(write("voice.vag", "VAGp").c_str(), &stream_);
  unsigned int id = 0;
  // The type is filed again right after the read and before the result is checked, so that later
  // tests find it whatever happens below.
  manager->addFileType("x-vag", "vag", &id);
  EXPECT_EQ(result, kImportNoImporter);
  EXPECT_EQ(stream_, nullptr);
  EXPECT_TRUE(log_.errorMentions("voice.vag : unknown extension"));
  EXPECT_TRUE(log_.errorMentions("Failed to open SoundStream"));
}

}  // namespace
