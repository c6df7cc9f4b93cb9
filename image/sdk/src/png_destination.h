// The PNG writer over libpng: palette images of 4 or 8 bits with their palette and transparency, 8-bit grey,
// RGB or RGBA by the pixmap's format, not interlaced. The header is written when the writer is made.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

#include "jimage/destination.h"
#include "jnet/stream.h"

namespace Image {

class PNGDestination final : public Destination {
 public:
  PNGDestination(Net::WriteStream* stream, Pixmap* pixmap);
  ~PNGDestination() override;

  void write() override;

 private:
  static void writeData(png_structp png, png_bytep data, png_size_t length);
  static void flushData(png_structp png);

  // The steps below call libpng, which leaves them by a jump on an error: they hold no object with a
  // destructor.
  void chooseLayout();
  void setPalette();
  void writeHeader();
  bool convert();
  void writeRows();
  void destroy();

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  Net::WriteStream* stream_;
  Utils::Ref<Pixmap> pixmap_;
  Format::Type storedType_ = Format::None;
  int colourType_ = PNG_COLOR_TYPE_RGB;
  // The pixmap in the stored format, and a 4-bit row with its pixel pairs in the file's order.
  Utils::Ref<Pixmap> image_;
  std::vector<uint8_t> swapped_;
  bool streamFailed_ = false;
};

}  // namespace Image
