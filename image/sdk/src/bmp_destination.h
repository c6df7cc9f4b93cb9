// The writer of Windows bitmaps: always 24 bits per pixel, uncompressed, bottom row first.
#pragma once

#include "jimage/destination.h"
#include "jnet/stream.h"

namespace Image {

class BMPDestination final : public Destination {
 public:
  BMPDestination(Net::WriteStream* stream, Pixmap* pixmap);
  ~BMPDestination() override;

  void write() override;

 private:
  static constexpr unsigned int kHeaderSize = 54;

  bool writeHeader(unsigned int rowSize);

  Net::WriteStream* stream_;
  Utils::Ref<Pixmap> pixmap_;
  bool written_ = false;
};

}  // namespace Image
