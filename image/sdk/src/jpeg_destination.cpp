// libjpeg leaves a failing call by a jump to the target that the constructor and write set; what the jump
// crosses holds no object with a destructor.
#include "jpeg_destination.h"

#include "stream_io.h"

namespace Image {

namespace {

constexpr int kQuality = 90;

}  // namespace

JPEGDestination::JPEGDestination(Net::WriteStream* stream, Pixmap* pixmap) : stream_(stream), pixmap_(pixmap) {
  if (stream_) stream_->addRef();
  if (!stream_ || !pixmap_) return;
  installErrorManager(reinterpret_cast<j_common_ptr>(&encoder_), errors_, "Error packing JPEG: %s");
  // Must come before prepare(): a libjpeg error in there comes back here with 1. release() copes
  // with a half-finished state through created_ and output_, and a later write() then finds no
  // output_ and does nothing.
  if (setjmp(errors_.jump)) {
    release();
    return;
  }
  prepare();
}

JPEGDestination::~JPEGDestination() {
  release();
  if (stream_) stream_->release();
}

void JPEGDestination::prepare() {
  jpeg_create_compress(&encoder_);
  created_ = true;
  encoder_.image_width = pixmap_->width();
  encoder_.image_height = pixmap_->height();
  encoder_.input_components = 3;
  encoder_.in_color_space = JCS_RGB;
  jpeg_set_defaults(&encoder_);
  jpeg_set_quality(&encoder_, kQuality, TRUE);
  if (encoder_.dest) return;
  output_ = new Output{};
  output_->stream = stream_;
  stream_->addRef();
  output_->manager.init_destination = initDestination;
  output_->manager.empty_output_buffer = emptyOutputBuffer;
  output_->manager.term_destination = termDestination;
  encoder_.dest = &output_->manager;
}

JPEGDestination::Output& JPEGDestination::outputOf(j_compress_ptr encoder) {
  // Works because manager is the first member of Output, so both share one address.
  return *reinterpret_cast<Output*>(encoder->dest);
}

void JPEGDestination::put(Output& output, size_t count) {
  // After a failed write nothing more goes to the stream; the encoder runs on, and writeRows()
  // looks at the flag at the end.
  if (!output.failed && !writeFully(output.stream, output.buffer, static_cast<unsigned int>(count))) {
    output.failed = true;
  }
}

void JPEGDestination::initDestination(j_compress_ptr encoder) {
  Output& output = outputOf(encoder);
  output.manager.next_output_byte = output.buffer;
  output.manager.free_in_buffer = kBufferSize;
}

boolean JPEGDestination::emptyOutputBuffer(j_compress_ptr encoder) {
  Output& output = outputOf(encoder);
  // The whole buffer is written whatever free_in_buffer says, since libjpeg does not keep that
  // field up to date for this call.
  put(output, kBufferSize);
  output.manager.next_output_byte = output.buffer;
  output.manager.free_in_buffer = kBufferSize;
  return TRUE;
}

void JPEGDestination::termDestination(j_compress_ptr encoder) {
  Output& output = outputOf(encoder);
  // The last, partly filled buffer: with 3000 bytes free, 4096 - 3000 = 1096 are written.
  put(output, kBufferSize - output.manager.free_in_buffer);
}

void JPEGDestination::write() {
  if (!output_ || !created_) return;
  // The constructor's target died with its stack frame, so a new one is set before the next
  // libjpeg call.
  if (setjmp(errors_.jump)) {
    release();
    return;
  }
  if (convert()) writeRows();
  release();
}

bool JPEGDestination::convert() {
  image_ = pixmap_;
  if (pixmap_->format()->type() == Format::Rgb888) return true;
  image_ = new Pixmap(pixmap_->width(), pixmap_->height(), Format::create(Format::Rgb888));
  pixmap_->copyTo(image_.get());
  return image_->width() == pixmap_->width() && image_->height() == pixmap_->height();
}

void JPEGDestination::writeRows() {
  Pixmap* image = image_.get();
  jpeg_start_compress(&encoder_, TRUE);
  while (encoder_.next_scanline < encoder_.image_height) {
    // Pixmap rows count from the bottom, JPEG scanlines from the top: of 100 rows, scanline 0 is
    // row 99.
    auto* row = static_cast<JSAMPLE*>(image->format()->row(encoder_.image_height - 1 - encoder_.next_scanline, image));
    jpeg_write_scanlines(&encoder_, &row, 1);
  }
  jpeg_finish_compress(&encoder_);
  setStored(!output_->failed);
}

void JPEGDestination::release() {
  // Flags and pointers are cleared once dealt with, so write(), the error paths and the destructor
  // may each call this.
  if (created_) jpeg_destroy_compress(&encoder_);
  created_ = false;
  if (output_) {
    output_->stream->release();
    delete output_;
  }
  output_ = nullptr;
  image_ = nullptr;
}

}  // namespace Image
