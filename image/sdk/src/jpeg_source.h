// The JPEG reader over libjpeg: any JPEG decoded as RGB, in slices of rows, into a destination of any format
// (straight into its rows when it holds bytes red, green, blue). Grey files report the grey format; files
// that libjpeg has to pad for missing or corrupt data end the read and the source.
#pragma once

#include <cstdint>
#include <vector>

#include "jimage/pixel_iterator.h"
#include "jimage/source.h"
#include "jnet/stream.h"
#include "jpeg_support.h"

namespace Image {

class JPEGSource final : public Source {
 public:
  explicit JPEGSource(Net::ReadStream* stream);
  ~JPEGSource() override;

  unsigned int width() const override { return valid_ ? width_ : 0; }
  unsigned int height() const override { return valid_ ? height_ : 0; }
  Format* format() const override { return valid_ ? format_ : nullptr; }
  bool read(Pixmap* destination, unsigned int rows) override;
  bool valid() const override { return valid_; }

 private:
  static constexpr unsigned int kBufferSize = 4096;

  // The source manager over the stream; its buffer ends in an end-of-image marker once the stream has ended.
  struct Input {
    jpeg_source_mgr manager;
    Net::ReadStream* stream;
    bool ended;
    JOCTET buffer[kBufferSize];
  };
  static void initSource(j_decompress_ptr decoder);
  static boolean fillInputBuffer(j_decompress_ptr decoder);
  static void skipInputData(j_decompress_ptr decoder, long count);
  static void termSource(j_decompress_ptr decoder);
  static Input& inputOf(j_decompress_ptr decoder);

  // The steps below call libjpeg, which leaves them by a jump on an error: they hold no object with a
  // destructor.
  void readHeader();
  void start(Pixmap* destination);
  void decodeRows(unsigned int count);
  // libjpeg warned since the header was read.
  bool damaged() const;
  void fail();
  void release();

  jpeg_decompress_struct decoder_{};
  JPEGErrorManager errors_{};
  bool created_ = false;
  bool valid_ = false;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  Format* format_ = nullptr;
  Input input_{};
  Utils::Ref<Pixmap> destination_;
  bool direct_ = false;
  Utils::Ref<Pixmap> rowPixmap_;
  PixelIterator* rowIterator_ = nullptr;
  PixelIterator* destinationIterator_ = nullptr;
  std::vector<Maths::Color4b> colours_;
  unsigned int nextScanline_ = 0;
  long headerWarnings_ = 0;
};

}  // namespace Image
