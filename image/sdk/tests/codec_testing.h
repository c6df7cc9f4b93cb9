// Helpers of the codec tests: jnet streams over memory that deliver a given number of bytes a read or fail
// after a given count, a logger that records the lines of one class, and sources and files made in memory.
#pragma once

#include <gtest/gtest.h>

#include <stdarg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image_testing.h"
#include "jcom/com_object.h"
#include "jimage/destination.h"
#include "jimage/source.h"
#include "jnet/stream.h"
#include "jutils/log.h"

namespace ImageTesting {

using Bytes = std::vector<uint8_t>;
using SourceRef = Utils::Ref<Image::Source>;

class TextMedia : public Com::ComObject<Net::MediaObject> {
 public:
  explicit TextMedia(std::string contentType) : contentType_(std::move(contentType)) {}
  bool getTextProperty(const char* name, Utils::String& text) override {
    if (std::string(name) != "Content-Type") return false;
    text = contentType_.c_str();
    return true;
  }
  bool getNumberProperty(const char*, unsigned int&) override { return false; }
  Com::Result setTextProperty(const char*, const char*) override { return Com::kFail; }
  Com::Result setNumberProperty(const char*, unsigned int) override { return Com::kFail; }

 private:
  std::string contentType_;
};

// The media object of a test stream: one with the type, or none when the type is empty.
inline Com::Result mediaOf(const std::string& contentType, Net::MediaObject** media) {
  *media = contentType.empty() ? nullptr : new TextMedia(contentType);
  return *media ? Com::kOk : Com::kNoInterface;
}

// Delivers at most `chunk` bytes a read; past `failAt` bytes every read fails.
class MemoryReadStream : public Com::ComObject<Net::ReadStream> {
 public:
  MemoryReadStream(Bytes bytes, std::string contentType, unsigned int chunk = 4096, size_t failAt = SIZE_MAX)
      : bytes_(std::move(bytes)), contentType_(std::move(contentType)), chunk_(chunk), failAt_(failAt) {}

  Com::Result getMedia(Net::MediaObject** media) override { return mediaOf(contentType_, media); }
  bool read(void* buffer, unsigned int size, unsigned int& got, bool) override {
    got = 0;
    if (position_ >= failAt_) return false;
    const size_t left = bytes_.size() - position_;
    got = static_cast<unsigned int>(std::min<size_t>({size, chunk_, left, failAt_ - position_}));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), got, static_cast<uint8_t*>(buffer));
    position_ += got;
    return true;
  }

 private:
  Bytes bytes_;
  std::string contentType_;
  unsigned int chunk_;
  size_t failAt_;
  size_t position_ = 0;
};

// Keeps what is written; takes at most `chunk` bytes a write, and fails once `capacity` bytes are stored.
class MemoryWriteStream : public Com::ComObject<Net::WriteStream> {
 public:
  explicit MemoryWriteStream(std::string contentType, size_t capacity = SIZE_MAX, unsigned int chunk = UINT32_MAX)
      : contentType_(std::move(contentType)), capacity_(capacity), chunk_(chunk) {}

  Com::Result getMedia(Net::MediaObject** media) override { return mediaOf(contentType_, media); }
  bool write(const void* buffer, unsigned int size, unsigned int& done, bool) override {
    done = static_cast<unsigned int>(std::min<size_t>({size, chunk_, capacity_ - bytes.size()}));
    const auto* data = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), data, data + done);
    return done > 0 || size == 0;
  }

  Bytes bytes;

 private:
  std::string contentType_;
  size_t capacity_;
  unsigned int chunk_;
};

inline SourceRef sourceOf(const Bytes& bytes, const std::string& contentType, unsigned int chunk = 4096,
                          size_t failAt = SIZE_MAX) {
  auto* stream = new MemoryReadStream(bytes, contentType, chunk, failAt);
  SourceRef source = Image::Source::create(stream);
  stream->release();
  return source;
}

// The image read whole into a pixmap of the source's own format (null when no source is made).
inline PixmapRef decode(const Bytes& bytes, const std::string& contentType, unsigned int chunk = 4096) {
  SourceRef source = sourceOf(bytes, contentType, chunk);
  if (!source) return nullptr;
  PixmapRef pixmap = new Pixmap(source->width(), source->height(), source->format());
  EXPECT_TRUE(source->read(pixmap.get(), 0));
  EXPECT_TRUE(source->valid());
  return pixmap;
}

// What the destination for the type writes of the pixmap; `stored` gets the destination's answer.
inline Bytes encode(Pixmap* pixmap, const std::string& contentType, bool* stored = nullptr) {
  auto* stream = new MemoryWriteStream(contentType);
  Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, pixmap);
  EXPECT_TRUE(destination);
  if (!destination) return {};
  destination->write();
  if (stored) *stored = destination->stored();
  EXPECT_TRUE(destination->stored());
  destination = nullptr;
  Bytes bytes = stream->bytes;
  stream->release();
  return bytes;
}

// Every pixel of the two pixmaps as colours, row by row.
inline std::vector<Color4b> colours(const Pixmap* pixmap) {
  std::vector<Color4b> all;
  for (unsigned int y = 0; y < pixmap->height(); ++y) {
    for (unsigned int x = 0; x < pixmap->width(); ++x) all.push_back(pixel(pixmap, x, y));
  }
  return all;
}

inline void put16(Bytes& bytes, unsigned int value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void put32(Bytes& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// Records the lines of one message class of the log while it lives.
class LogRecorder {
 public:
  explicit LogRecorder(Utils::MessageClass messageClass)
      : class_(messageClass), recorder_(new Recorder), previous_(Utils::Log::theLog()->logger(messageClass)) {
    Utils::Log::theLog()->setLogger(class_, recorder_);
  }
  ~LogRecorder() { Utils::Log::theLog()->setLogger(class_, previous_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<std::string>& lines() const { return recorder_->lines; }

 private:
  struct Recorder : Utils::Logger {
    void print(Utils::MessageClass, const char* format, va_list args) override {
      char text[1024];
      std::vsnprintf(text, sizeof text, format, args);
      lines.push_back(text);
    }
    std::vector<std::string> lines;
  };

  Utils::MessageClass class_;
  Utils::Ref<Recorder> recorder_;
  Utils::Ref<Utils::Logger> previous_;
};

}  // namespace ImageTesting
