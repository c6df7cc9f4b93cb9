// libpng leaves a failing call by a jump to the target that the constructor and write set; what the jump
// crosses holds no object with a destructor. 4-bit rows hold the even pixel in the low nibble, the file in
// the high one: each written row has its nibbles exchanged.
#include "png_destination.h"

#include <climits>

#include "jimage/indexed_color_format.h"
#include "png_callbacks.h"
#include "stream_io.h"

namespace Image {

namespace {

constexpr unsigned int kMaximumPalette = 256;

}  // namespace

// png_ also serves as the state: where a step fails it is null afterwards, and write then does
// nothing. The stream reference taken here is kept until the destructor; destroy does not drop it.
PNGDestination::PNGDestination(Net::WriteStream* stream, Pixmap* pixmap) : stream_(stream), pixmap_(pixmap) {
  if (stream_) stream_->addRef();
  if (!stream_ || !pixmap_) return;
  png_ = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, this, pngError, pngWarning, nullptr, pngAllocate, pngFree);
  if (!png_) return;
  info_ = png_create_info_struct(png_);
  if (!info_) {
    destroy();
    return;
  }
  if (setjmp(png_jmpbuf(png_))) {
    destroy();
    return;
  }
  png_set_write_fn(png_, this, writeData, flushData);
  // The layout comes first, because the palette and the header are built from storedType_ and
  // colourType_.
  chooseLayout();
  setPalette();
  writeHeader();
}

PNGDestination::~PNGDestination() {
  destroy();
  if (stream_) stream_->release();
}

void PNGDestination::writeData(png_structp png, png_bytep data, png_size_t length) {
  auto* self = static_cast<PNGDestination*>(png_get_io_ptr(png));
  if (self->streamFailed_) return;
  // A failed write raises no libpng error: the flag makes later output be dropped, and writeRows
  // passes the outcome to setStored.
  if (length > UINT_MAX || !writeFully(self->stream_, data, static_cast<unsigned int>(length))) {
    self->streamFailed_ = true;
  }
}

void PNGDestination::flushData(png_structp) {}

// Depth decides before type and alpha: an 8-bit format other than Pal8 is stored as grey, and any
// depth besides 4 and 8 as RGB or RGBA.
void PNGDestination::chooseLayout() {
  const Format* format = pixmap_->format();
  if (format->depth() == 4) {
    storedType_ = Format::Pal4;
    colourType_ = PNG_COLOR_TYPE_PALETTE;
  } else if (format->depth() == 8) {
    storedType_ = format->type() == Format::Pal8 ? Format::Pal8 : Format::Grey;
    colourType_ = storedType_ == Format::Pal8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
  } else {
    storedType_ = format->hasAlpha() ? Format::Rgba8888 : Format::Rgb888;
    colourType_ = format->hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  }
}

void PNGDestination::setPalette() {
  if (colourType_ != PNG_COLOR_TYPE_PALETTE) return;
  const unsigned int count = storedType_ == Format::Pal4 ? 16 : kMaximumPalette;
  const auto* indexed = dynamic_cast<const IndexedColorFormat*>(pixmap_->format());
  png_color palette[kMaximumPalette] = {};
  png_byte alphas[kMaximumPalette] = {};
  for (unsigned int i = 0; i < count; ++i) {
    const Maths::Color4b entry = indexed && i < indexed->paletteSize() ? indexed->paletteEntry(i) : Maths::Color4b();
    palette[i] = png_color{static_cast<png_byte>(entry.red()), static_cast<png_byte>(entry.green()),
                           static_cast<png_byte>(entry.blue())};
    alphas[i] = static_cast<png_byte>(entry.alpha());
  }
  // libpng copies both arrays into info_, so they may be locals although the chunks are written
  // later, by writeHeader.
  png_set_tRNS(png_, info_, alphas, static_cast<int>(count), nullptr);
  png_set_PLTE(png_, info_, palette, static_cast<int>(count));
}

void PNGDestination::writeHeader() {
  png_set_IHDR(png_, info_, pixmap_->width(), pixmap_->height(), storedType_ == Format::Pal4 ? 4 : 8, colourType_,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png_, info_);
}

// Works once: destroy clears png_ on both ways out, so a second call returns at once.
void PNGDestination::write() {
  if (!png_) return;
  // The constructor's jump target ended with its stack frame, so a new one is needed before any
  // further libpng call.
  if (setjmp(png_jmpbuf(png_))) {
    destroy();
    return;
  }
  if (convert()) writeRows();
  destroy();
}

bool PNGDestination::convert() {
  image_ = pixmap_;
  if (pixmap_->format()->type() == storedType_) return true;
  image_ = new Pixmap(pixmap_->width(), pixmap_->height(), Format::create(storedType_));
  pixmap_->copyTo(image_.get());
  // A pixmap whose block could not be allocated has sides of 0, so this comparison also catches
  // that failure; no row is then written.
  return image_->width() == pixmap_->width() && image_->height() == pixmap_->height();
}

void PNGDestination::writeRows() {
  Pixmap* image = image_.get();
  if (storedType_ == Format::Pal4) swapped_.resize((image->width() + 1) / 2);
  // Row 0 is the bottom of the picture while PNG starts at the top, so height 3 is written as rows
  // 2, 1, 0. Testing before the decrement ends the loop without an unsigned wrap.
  for (unsigned int y = image->height(); y-- > 0;) {
    auto* row = static_cast<png_bytep>(image->format()->row(y, image));
    if (storedType_ == Format::Pal4) {
      // 0x21 becomes 0x12: the shifts give 0x212, and the cast drops the upper bits.
      for (size_t i = 0; i < swapped_.size(); ++i) swapped_[i] = static_cast<uint8_t>(row[i] << 4 | row[i] >> 4);
      row = swapped_.data();
    }
    png_write_row(png_, row);
  }
  png_write_end(png_, info_);
  // Reached only when libpng raised no error, so what remains to report is whether the stream took
  // everything.
  setStored(!streamFailed_);
}

void PNGDestination::destroy() {
  if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  png_ = nullptr;
  info_ = nullptr;
  image_ = nullptr;
}

}  // namespace Image
