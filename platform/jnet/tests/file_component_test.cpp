/*
 * Drives the file component through its class factory: the tests open files in a temporary folder,
 * ask the component for the stream of its mode and check bytes, media type or refusal. The
 * component and its streams are one counted object, so each interface obtained carries a reference
 * the test must release, and the last release closes the file. That order matters where a file is
 * written first and read afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "jcom/factory_manager.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "temp_dir.h"

namespace {

Net::FileComponent* createFile() {
  Net::FileComponent* file = nullptr;
  EXPECT_EQ(Com::FactoryManager::createInstance(Net::kFileComponentClassId, nullptr, Net::FileComponent::iid,
                                                reinterpret_cast<void**>(&file), Net::kLibraryName),
            Com::kOk);
  return file;
}

template <class Stream>
Stream* streamOf(Net::FileComponent* file) {
  Stream* stream = nullptr;
  // The result is ignored because a refused interface leaves null here; a granted one brings a
  // reference for the caller to release.
  file->queryInterface(Stream::iid, reinterpret_cast<void**>(&stream));
  return stream;
}

std::string contentType(Net::StreamBase* stream) {
  Net::MediaObject* media = nullptr;
  EXPECT_EQ(stream->getMedia(&media), Com::kOk);
  Utils::String text;
  const bool found = media->getTextProperty("Content-Type", text);
  // Property names are matched with their case, so the lower-case spelling must find nothing.
  EXPECT_FALSE(media->getTextProperty("content-type", text));
  media->release();
  return found ? std::string(text) : std::string("(none)");
}

TEST(FileComponent, WritesAndReadsAFileByPathAndByFileAddress) {
  TempDir folder;
  const std::string path = folder.file("picture.png");
  Net::FileComponent* writer = createFile();
  ASSERT_NE(writer, nullptr);
  ASSERT_EQ(writer->open(("file:" + path).c_str(), Net::FileComponent::Write), 0);
  EXPECT_EQ(streamOf<Net::ReadStream>(writer), nullptr);
  Net::WriteStream* output = streamOf<Net::WriteStream>(writer);
  ASSERT_NE(output, nullptr);
  unsigned int done = 0;
  EXPECT_TRUE(output->write("0123456789", 10, done, true));
  EXPECT_EQ(done, 10u);
  output->release();
  // This drops the last reference and so closes the written file before the reader opens it.
  writer->release();

  Net::FileComponent* reader = createFile();
  ASSERT_EQ(reader->open(("file://" + path).c_str(), Net::FileComponent::Read), 0);
  EXPECT_EQ(streamOf<Net::WriteStream>(reader), nullptr);
  Net::ReadStream* input = streamOf<Net::ReadStream>(reader);
  ASSERT_NE(input, nullptr);
  // The stream's reference alone keeps the object alive and the file open for the reads below.
  reader->release();
  char bytes[16] = {};
  unsigned int got = 0;
  EXPECT_TRUE(input->read(bytes, sizeof bytes, got, true));
  EXPECT_EQ(std::string(bytes, got), "0123456789");
  // All 10 bytes have been read, so the end of the data shows as success with a count of 0.
  EXPECT_TRUE(input->read(bytes, sizeof bytes, got, true));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(contentType(input), "image/png");
  input->release();
}

TEST(FileComponent, OpeningAFileThatIsMissingOrAnUnknownModeFails) {
  TempDir folder;
  Net::FileComponent* file = createFile();
  EXPECT_LT(file->open(folder.file("missing.png").c_str(), Net::FileComponent::Read), 0);
  // 2 is neither mode, so open refuses before it touches the file and the component stays closed,
  // offering no stream.
  EXPECT_LT(file->open(folder.file("new.png").c_str(), 2), 0);
  EXPECT_EQ(streamOf<Net::ReadStream>(file), nullptr);
  EXPECT_EQ(streamOf<Net::WriteStream>(file), nullptr);
  file->release();
}

TEST(FileComponent, TheContentTypeComesFromTheExtensionInAnyCase) {
  TempDir folder;
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"a.png", "image/png"},  {"b.PNG", "image/png"},   {"c.jpg", "image/jpeg"}, {"d.JpEg", "image/jpeg"},
      {"e.bmp", "image/bmp"},  {"f.TGA", "image/tga"},   {"g.gif", "(none)"},     {"h", "(none)"},
      {"i.tar.bmp", "image/bmp"}, {"j.txt", "text/plain"},   {"k.JAM", "text/plain"}, {"l.jgs", "text/plain"},
      {"m.jgp", "text/plain"},    {"n.jsc", "text/plain"},
  };
  for (const auto& entry : cases) {
    Net::FileComponent* file = createFile();
    ASSERT_EQ(file->open(folder.file(entry.name).c_str(), Net::FileComponent::Write), 0) << entry.name;
    Net::WriteStream* stream = streamOf<Net::WriteStream>(file);
    EXPECT_EQ(contentType(stream), entry.type) << entry.name;
    stream->release();
    file->release();
  }
}

TEST(FileComponent, WhatACallerSetsOnTheMediaTravelsWithTheStreamUntilTheNextOpen) {
  TempDir folder;
  Net::FileComponent* file = createFile();
  ASSERT_EQ(file->open(folder.file("level.jsc").c_str(), Net::FileComponent::Write), 0);
  Net::WriteStream* stream = streamOf<Net::WriteStream>(file);
  Net::MediaObject* media = nullptr;
  ASSERT_EQ(stream->getMedia(&media), Com::kOk);
  EXPECT_EQ(media->setTextProperty("Content-Type", "text/x-level-script"), Com::kOk);
  media->release();
  EXPECT_EQ(contentType(stream), "text/x-level-script");
  stream->release();
  // Opening again closes the first file and drops its media object, so the text set above is gone
  // and the type comes from the new extension.
  ASSERT_EQ(file->open(folder.file("level.png").c_str(), Net::FileComponent::Write), 0);
  stream = streamOf<Net::WriteStream>(file);
  EXPECT_EQ(contentType(stream), "image/png");
  stream->release();
  file->release();
}

}  // namespace
