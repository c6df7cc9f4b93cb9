// libjpeg leaves a failing call by a jump to the target that the constructor and read set; what the jump
// crosses holds no object with a destructor, and everything that outlives a call is a member. A warning of
// libjpeg while it decodes the picture means data it had to make up (a stream that ended, a segment cut short
// by a marker, a corrupt code): the read stops and the source is not valid. Warnings while the header is
// read (about what its markers hold) leave the picture whole.
#include "jpeg_source.h"

#include <jerror.h>

#include "codec_support.h"
#include "pixel_limit.h"
#include "stream_io.h"

namespace Image {

namespace {

constexpr JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

}  // namespace

JPEGSource::JPEGSource(Net::ReadStream* stream) {
  if (!stream) return;
  stream->addRef();
  input_.stream = stream;
  installErrorManager(reinterpret_cast<j_common_ptr>(&decoder_), errors_, "Error unpacking JPEG: %s");
  if (setjmp(errors_.jump)) {
    input_.ended = true;
    fail();
    return;
  }
  jpeg_create_decompress(&decoder_);
  created_ = true;
  input_.manager.init_source = initSource;
  input_.manager.fill_input_buffer = fillInputBuffer;
  input_.manager.skip_input_data = skipInputData;
  input_.manager.resync_to_restart = jpeg_resync_to_restart;
  input_.manager.term_source = termSource;
  decoder_.src = &input_.manager;
  readHeader();
}

JPEGSource::~JPEGSource() { release(); }

void JPEGSource::readHeader() {
  jpeg_read_header(&decoder_, TRUE);
  headerWarnings_ = errors_.manager.num_warnings;
  width_ = decoder_.image_width;
  height_ = decoder_.image_height;
  format_ = Format::create(decoder_.jpeg_color_space == JCS_GRAYSCALE ? Format::Grey : Format::Rgb888);
  valid_ = width_ != 0 && height_ != 0 && withinPixelLimit("JPEG", width_, height_) && width_ <= kLargestSide &&
           height_ <= kLargestSide;
}

JPEGSource::Input& JPEGSource::inputOf(j_decompress_ptr decoder) { return *reinterpret_cast<Input*>(decoder->src); }

void JPEGSource::initSource(j_decompress_ptr) {}

boolean JPEGSource::fillInputBuffer(j_decompress_ptr decoder) {
  Input& input = inputOf(decoder);
  unsigned int got = 0;
  if (!input.ended) got = readFully(input.stream, input.buffer, kBufferSize);
  if (got == 0) {
    if (!input.ended) WARNMS(decoder, JWRN_JPEG_EOF);
    input.ended = true;
    input.buffer[0] = kEndOfImage[0];
    input.buffer[1] = kEndOfImage[1];
    got = sizeof kEndOfImage;
  }
  input.manager.next_input_byte = input.buffer;
  input.manager.bytes_in_buffer = got;
  return TRUE;
}

// At the end of the input the buffer keeps its end-of-image marker.
void JPEGSource::skipInputData(j_decompress_ptr decoder, long count) {
  Input& input = inputOf(decoder);
  if (count <= 0) return;
  size_t left = static_cast<size_t>(count);
  while (left > input.manager.bytes_in_buffer && !input.ended) {
    left -= input.manager.bytes_in_buffer;
    fillInputBuffer(decoder);
  }
  if (input.ended) return;
  input.manager.next_input_byte += left;
  input.manager.bytes_in_buffer -= left;
}

void JPEGSource::termSource(j_decompress_ptr decoder) {
  Input& input = inputOf(decoder);
  if (input.stream) input.stream->release();
  input.stream = nullptr;
}

bool JPEGSource::read(Pixmap* destination, unsigned int rows) {
  if (!valid_ || !created_) return true;
  if (nextScanline_ == 0 && !fitsImage(destination, width_, height_)) {
    fail();
    return true;
  }
  if (setjmp(errors_.jump)) {
    fail();
    return true;
  }
  if (nextScanline_ == 0) start(destination);
  const unsigned int remaining = decoder_.output_height - decoder_.output_scanline;
  decodeRows(rows == 0 || rows > remaining ? remaining : rows);
  if (input_.ended || damaged()) {
    fail();
    return true;
  }
  if (decoder_.output_scanline < decoder_.output_height) return false;
  jpeg_finish_decompress(&decoder_);
  release();
  return true;
}

void JPEGSource::start(Pixmap* destination) {
  decoder_.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder_);
  destination_ = destination;
  direct_ = destination->format()->type() == Format::Rgb888;
  nextScanline_ = 1;
  if (direct_) return;
  rowPixmap_ = new Pixmap(decoder_.output_width, 1, Format::create(Format::Rgb888));
  rowIterator_ = rowPixmap_->format()->createIterator(rowPixmap_.get(), 0);
  destinationIterator_ = destination->format()->createIterator(destination, 0);
  colours_.resize(decoder_.output_width);
  if (rowPixmap_->width() != decoder_.output_width || !rowIterator_ || !destinationIterator_) {
    ERREXIT(&decoder_, JERR_OUT_OF_MEMORY);
  }
}

// Scanline i, counted from 1 at the top, is row output height - i of the destination.
void JPEGSource::decodeRows(unsigned int count) {
  const unsigned int width = decoder_.output_width;
  const unsigned int height = decoder_.output_height;
  for (unsigned int n = 0; n < count && !input_.ended && !damaged(); ++n, ++nextScanline_) {
    Pixmap* target = direct_ ? destination_.get() : rowPixmap_.get();
    auto* row = static_cast<JSAMPLE*>(target->format()->row(direct_ ? height - nextScanline_ : 0, target));
    jpeg_read_scanlines(&decoder_, &row, 1);
    if (direct_) continue;
    rowIterator_->seek(0, 0);
    destinationIterator_->seek(0, height - nextScanline_);
    rowIterator_->getRun(colours_.data(), width);
    destinationIterator_->setRun(colours_.data(), width);
  }
}

bool JPEGSource::damaged() const { return errors_.manager.num_warnings > headerWarnings_; }

void JPEGSource::fail() {
  valid_ = false;
  release();
}

void JPEGSource::release() {
  if (created_) jpeg_destroy_decompress(&decoder_);
  created_ = false;
  delete rowIterator_;
  rowIterator_ = nullptr;
  delete destinationIterator_;
  destinationIterator_ = nullptr;
  rowPixmap_ = nullptr;
  destination_ = nullptr;
  colours_ = {};
  if (input_.stream) input_.stream->release();
  input_.stream = nullptr;
}

}  // namespace Image
