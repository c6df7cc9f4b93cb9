// libpng leaves a failing call by a jump to the target that the constructor and read set; what the jump
// crosses holds no object with a destructor, and everything that outlives a call is a member. Grey images of
// fewer than 8 bits are widened to 8-bit grey, grey with transparency becomes RGBA, and palette rows come one
// index a byte, so every image reads as its picture into a row of the chosen format.
#include "png_source.h"

#include <climits>
#include <cstring>

#include "codec_support.h"
#include "jimage/indexed_color_format.h"
#include "pixel_limit.h"
#include "png_callbacks.h"
#include "stream_io.h"

namespace Image {

namespace {

constexpr double kScreenGamma = 2.2;
// About 1 / 2.2, so a file that states no gamma comes out practically unchanged: 2.2 x 0.45455 is
// 1.00001.
constexpr double kDefaultFileGamma = 0.45455;
constexpr unsigned int kLargestPal4Palette = 16;

}  // namespace

PNGSource::PNGSource(Net::ReadStream* stream) : stream_(stream) {
  if (!stream_) return;
  stream_->addRef();
  png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, this, pngError, pngWarning, nullptr, pngAllocate, pngFree);
  if (!png_) return;
  png_set_mem_fn(png_, nullptr, pngAllocate, pngFree);
  info_ = png_create_info_struct(png_);
  endInfo_ = png_create_info_struct(png_);
  if (!info_ || !endInfo_) {
    destroy();
    return;
  }
  if (setjmp(png_jmpbuf(png_))) {
    fail();
    return;
  }
  png_set_read_fn(png_, stream_, readData);
  readHeader();
}

PNGSource::~PNGSource() {
  destroy();
  if (stream_) stream_->release();
}

// A short read ends in png_error, which jumps to the target set by the constructor or by read, and
// so leads to fail. The length is tested first, so that the cast cannot cut it.
void PNGSource::readData(png_structp png, png_bytep data, png_size_t length) {
  auto* stream = static_cast<Net::ReadStream*>(png_get_io_ptr(png));
  if (length > UINT_MAX || readFully(stream, data, static_cast<unsigned int>(length)) != length) {
    png_error(png, "Unexpected end of input");
  }
}

void PNGSource::readHeader() {
  png_read_info(png_, info_);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  png_get_IHDR(png_, info_, &width, &height, &bitDepth, &colourType_, nullptr, nullptr, nullptr);
  // An empty or oversized image leaves here, before its sides are stored and before a format is
  // chosen.
  if (width == 0 || height == 0 || !withinPixelLimit("PNG", width, height)) return;
  if (width > kLargestSide || height > kLargestSide) return;
  width_ = width;
  height_ = height;
  bitDepth_ = bitDepth == 16 ? 8 : bitDepth;
  setTransformations(bitDepth);
  // Brings info_ in line with the transformations, so the row size and the channel count read
  // after it describe decoded rows: 100 pixels of a 4-bit palette image take 50 bytes in the file,
  // but 100 here.
  png_read_update_info(png_, info_);
  rowBytes_ = png_get_rowbytes(png_, info_);
  choose();
  valid_ = format_.get() != nullptr;
}

// Tests the depth and colour type of the file itself, not the results of the transformations, so
// bitDepth is the value before 16 was reduced to 8.
void PNGSource::setTransformations(int bitDepth) {
  if (bitDepth == 16) png_set_strip_16(png_);
  const bool hasTransparency = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
  // Palette images are left out because choose puts their transparency into the palette entries.
  if (colourType_ != PNG_COLOR_TYPE_PALETTE && hasTransparency) png_set_tRNS_to_alpha(png_);
  int intent = 0;
  // An image marked as sRGB gets no gamma correction; for others the file's gamma is used, or the
  // default when it states none.
  if (png_get_sRGB(png_, info_, &intent)) {
    png_set_sRGB(png_, info_, PNG_sRGB_INTENT_PERCEPTUAL);
  } else {
    double fileGamma = kDefaultFileGamma;
    if (!png_get_gAMA(png_, info_, &fileGamma)) fileGamma = kDefaultFileGamma;
    png_set_gamma(png_, kScreenGamma, fileGamma);
  }
  png_set_interlace_handling(png_);
  // Grey with alpha would give two channels, for which choose has no format; widening it to RGB
  // makes four.
  if (colourType_ == PNG_COLOR_TYPE_GRAY_ALPHA || (colourType_ == PNG_COLOR_TYPE_GRAY && hasTransparency)) {
    png_set_gray_to_rgb(png_);
  }
  if (colourType_ == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
  if (colourType_ == PNG_COLOR_TYPE_PALETTE && bitDepth < 8) png_set_packing(png_);
}

// The number of entries, not the bit depth, picks the palette format: an 8-bit image with 10
// entries becomes Pal4, which is why packIndices has to deal with indices above 15.
void PNGSource::choose() {
  if (colourType_ == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int entries = 0;
    if (!png_get_PLTE(png_, info_, &palette, &entries)) return;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (!png_get_tRNS(png_, info_, &alphas, &alphaCount, nullptr)) alphaCount = 0;
    const unsigned int count = static_cast<unsigned int>(entries);
    IndexedColorFormat* indexed = IndexedColorFormat::create(count <= kLargestPal4Palette ? Format::Pal4 : Format::Pal8);
    format_ = indexed;
    for (unsigned int i = 0; i < count && i < indexed->paletteSize(); ++i) {
      // A tRNS chunk may list fewer alphas than the palette has entries; the remaining entries are
      // opaque.
      const unsigned int alpha = i < static_cast<unsigned int>(alphaCount) ? alphas[i] : 255;
      indexed->setPaletteEntry(i, Maths::Color4b(palette[i].red, palette[i].green, palette[i].blue, alpha));
    }
    packIndices_ = format_->type() == Format::Pal4;
    // Looked up only after the entries are set, since the answer depends on them.
    outsideIndex_ = static_cast<uint8_t>(zeroColourIndex(*indexed));
    return;
  }
  switch (png_get_channels(png_, info_)) {
    case 1:
      format_ = Format::create(Format::Grey);
      break;
    case 3:
      format_ = Format::create(Format::Rgb888);
      break;
    case 4:
      format_ = Format::create(Format::Rgba8888);
      break;
    default:
      break;
  }
}

// Gives false while rows remain and true when there is nothing more to do, failure included; rows
// = 0 asks for all that remain. With height 10 and rows 4, nextRow_ goes 4, 8, 10 and the results
// are false, false, true. Only the first call uses the destination; later ones continue with the
// stored one.
bool PNGSource::read(Pixmap* destination, unsigned int rows) {
  if (!valid_ || nextRow_ == height_) return true;
  if (nextRow_ == 0 && !fitsImage(destination, width_, height_)) {
    fail();
    return true;
  }
  if (setjmp(png_jmpbuf(png_))) {
    fail();
    return true;
  }
  if (nextRow_ == 0) start(destination);
  const unsigned int remaining = height_ - nextRow_;
  if (interlaced_) {
    decodeInterlaced();
  } else {
    decodeRows(rows == 0 || rows > remaining ? remaining : rows);
  }
  if (nextRow_ < height_) return false;
  finish();
  return true;
}

// Runs once, before the first row and under the jump target of read, so the png_error at its end
// leads to fail, which frees what was set up here.
void PNGSource::start(Pixmap* destination) {
  destination_ = destination;
  convert_ = destination->format()->type() != format_->type();
  interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  row_.resize(rowBytes_);
  if (packIndices_) packed_.resize((width_ + 1) / 2);
  // Each interlace pass delivers only some of the pixels, so the whole picture is collected before
  // any row is stored.
  if (interlaced_) image_.resize(rowBytes_ * height_);
  if (!convert_) return;
  std::vector<uint8_t>& rowPixels = packIndices_ ? packed_ : row_;
  // The pixmap refers to the buffer's memory without copying it, so the buffer must keep its size
  // while the iterators are in use.
  rowPixmap_ = new Pixmap(width_, 1, static_cast<unsigned int>(rowPixels.size()), rowPixels.data(), format_.get());
  rowIterator_ = format_->createIterator(rowPixmap_.get(), 0);
  destinationIterator_ = destination->format()->createIterator(destination, 0);
  colours_.resize(width_);
  if (!rowIterator_ || !destinationIterator_) png_error(png_, "No pixel iterator for the destination");
}

// Without conversion or packing, libpng decodes straight into the destination; otherwise each row
// goes through row_.
void PNGSource::decodeRows(unsigned int count) {
  for (unsigned int i = nextRow_; i < nextRow_ + count; ++i) {
    if (!convert_ && !packIndices_) {
      png_read_row(png_, destinationRow(i), nullptr);
    } else {
      png_read_row(png_, row_.data(), nullptr);
      storeRow(row_.data(), i);
    }
  }
  nextRow_ += count;
}

// Handles the whole picture in one call, whatever number of rows was asked for. Every pass must be
// given the same row memory, because libpng adds the pass's pixels to those already there.
void PNGSource::decodeInterlaced() {
  const int passes = png_set_interlace_handling(png_);
  for (int pass = 0; pass < passes; ++pass) {
    for (unsigned int y = 0; y < height_; ++y) png_read_row(png_, &image_[y * rowBytes_], nullptr);
  }
  for (unsigned int i = 0; i < height_; ++i) storeRow(&image_[i * rowBytes_], i);
  nextRow_ = height_;
}

// Row i of the picture, counted from the top, is row height - 1 - i of the destination.
void PNGSource::storeRow(const uint8_t* decoded, unsigned int i) {
  if (!convert_) {
    if (packIndices_) {
      packIndices(decoded, destinationRow(i));
    } else {
      std::memcpy(destinationRow(i), decoded, rowBytes_);
    }
    return;
  }
  // The row iterator sees only the buffer behind rowPixmap_, so the pixels must be there first.
  // decodeRows has already decoded into row_, so the copy is needed just for rows from image_.
  if (packIndices_) {
    packIndices(decoded, packed_.data());
  } else if (decoded != row_.data()) {
    std::memcpy(row_.data(), decoded, rowBytes_);
  }
  // The row pixmap is one pixel high and used up by each run, so its iterator goes back to the
  // start every time.
  rowIterator_->seek(0, 0);
  destinationIterator_->seek(0, height_ - 1 - i);
  rowIterator_->getRun(colours_.data(), width_);
  destinationIterator_->setRun(colours_.data(), width_);
}

uint8_t* PNGSource::destinationRow(unsigned int i) const {
  return static_cast<uint8_t*>(destination_->format()->row(height_ - 1 - i, destination_.get()));
}

// The even pixel of a 4-bit palette row lies in the low nibble; an index that the row cannot hold reads as
// the zero colour, through the entry nearest to it.
void PNGSource::packIndices(const uint8_t* indices, uint8_t* row) const {
  for (unsigned int x = 0; x < width_; ++x) {
    const uint8_t index = indices[x] < kLargestPal4Palette ? indices[x] : outsideIndex_;
    // The even pixel assigns the whole byte, clearing what an earlier row left, so the odd one can
    // be added with OR: indices 3 and 10 give 0xA3.
    if (x % 2 == 0) {
      row[x / 2] = index;
    } else {
      row[x / 2] = static_cast<uint8_t>(row[x / 2] | index << 4);
    }
  }
}

// Still runs under the jump target of read: an error in the chunks after the pixels leads to fail,
// although all the rows are already stored.
void PNGSource::finish() {
  png_read_end(png_, endInfo_);
  destroy();
}

// With valid_ false, further calls of read return true at once without touching libpng.
void PNGSource::fail() {
  valid_ = false;
  destroy();
}

// Called by finish, fail and the destructor, so it may run twice; the pointers are cleared for
// that. The iterators go before the pixmap they walk, and the pixmap before the buffers it refers
// to. The format and the sides stay.
void PNGSource::destroy() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, endInfo_ ? &endInfo_ : nullptr);
  png_ = nullptr;
  info_ = nullptr;
  endInfo_ = nullptr;
  delete rowIterator_;
  rowIterator_ = nullptr;
  delete destinationIterator_;
  destinationIterator_ = nullptr;
  rowPixmap_ = nullptr;
  destination_ = nullptr;
  row_ = {};
  packed_ = {};
  image_ = {};
  colours_ = {};
}

}  // namespace Image
