// The writer of Targa images: always uncompressed true colour of 32 bits per pixel, bottom row first.
#pragma once

#include "jimage/destination.h"
#include "jnet/stream.h"

namespace Image {

class TGADestination final : public Destination {
 public:
  TGADestination(Net::WriteStream* stream, Pixmap* pixmap);
  ~TGADestination() override;

  void write() override;

 private:
  static constexpr unsigned int kHeaderSize = 18;

  bool writeHeader();

  Net::WriteStream* stream_;
  Utils::Ref<Pixmap> pixmap_;
  bool written_ = false;
};

}  // namespace Image
