// The JPEG writer over libjpeg: baseline, quality 90, from bytes red, green, blue (other formats are
// converted first), top row first.
#pragma once

#include <cstdint>

#include "jimage/destination.h"
#include "jnet/stream.h"
#include "jpeg_support.h"

namespace Image {

class JPEGDestination final : public Destination {
 public:
  JPEGDestination(Net::WriteStream* stream, Pixmap* pixmap);
  ~JPEGDestination() override;

  void write() override;

 private:
  static constexpr unsigned int kBufferSize = 4096;

  // The destination manager over the stream, present from construction until the image is finished.
  struct Output {
    jpeg_destination_mgr manager;
    Net::WriteStream* stream;
    bool failed;
    JOCTET buffer[kBufferSize];
  };
  static void initDestination(j_compress_ptr encoder);
  static boolean emptyOutputBuffer(j_compress_ptr encoder);
  static void termDestination(j_compress_ptr encoder);
  static Output& outputOf(j_compress_ptr encoder);
  static void put(Output& output, size_t count);

  // The steps below call libjpeg, which leaves them by a jump on an error: they hold no object with a
  // destructor.
  void prepare();
  bool convert();
  void writeRows();
  void release();

  Net::WriteStream* stream_;
  Utils::Ref<Pixmap> pixmap_;
  jpeg_compress_struct encoder_{};
  JPEGErrorManager errors_{};
  bool created_ = false;
  Output* output_ = nullptr;
  Utils::Ref<Pixmap> image_;
};

}  // namespace Image
