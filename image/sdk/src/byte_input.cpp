/*
 * Refills the buffer and moves through it: fill() adds the used-up bytes to start_, and skip()
 * calls it until the remaining count fits the buffer.
 */
#include "byte_input.h"

#include "stream_io.h"

namespace Image {

unsigned int ByteInput::fill() {
  start_ += count_;
  count_ = 0;
  position_ = 0;
  if (!ended_) count_ = readFully(stream_, buffer_, kBufferSize);
  if (count_ == 0) ended_ = true;
  return count_;
}

void ByteInput::skip(uint64_t count) {
  while (count > count_ - position_) {
    count -= count_ - position_;
    position_ = count_;
    if (fill() == 0) return;
  }
  position_ += static_cast<unsigned int>(count);
}

}  // namespace Image
