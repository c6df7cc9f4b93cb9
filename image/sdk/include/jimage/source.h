// Image readers over jnet byte streams. The factories choose the codec by the stream's media type, its
// "Content-Type" text ("image/jpeg", "image/tga", "image/bmp", "image/png", case-sensitive); nothing looks at
// the bytes to guess. A reader judges the header as it is made and decodes into a pixmap of the image's size,
// in any format, bottom row first (row 0 of the pixmap is the picture's bottom row).
#pragma once

#include "jimage/export.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jutils/object.h"

namespace Net {
class ReadStream;
}

namespace Image {

class JIMAGE_API Source : public Utils::Object {
 public:
  // The reader for the stream's media type, with no reference taken; null without a media type, for another
  // type, or when the header is not valid. A header of more pixels than the setting "JImage.MaxPixels" (when
  // above 0; 64 Mi pixels, 8192 x 8192, by default) is not valid: the refusal is logged as an error in the
  // category "image" before anything is allocated for the image.
  static Source* create(Net::ReadStream* stream);
  // Opens the file through jnet's file component; null for a name without ".", or when the component, the
  // file or its stream is missing.
  static Source* create(const char* fileName);

  ~Source() override;

  // 0 when not valid.
  virtual unsigned int width() const = 0;
  virtual unsigned int height() const = 0;
  // The format that holds the image without loss (a shared format, or a palette format of the reader's own
  // holding the image's palette); no reference is added.
  virtual Format* format() const = 0;
  // Decodes `rows` rows (0: all that remain) into the destination, which must have the image's width and
  // height. True when the image is complete, and when the reader is not valid or decoding failed; false while
  // rows remain. A destination of another size is not written: the reader turns not valid.
  virtual bool read(Pixmap* destination, unsigned int rows) = 0;
  // The header was read and the image can be decoded; turns false when decoding fails.
  virtual bool valid() const = 0;
};

}  // namespace Image
