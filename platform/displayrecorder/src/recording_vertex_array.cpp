/*
 * Keeps vertices as 32-bit words behind one lock, which the script can also refuse.
 */
#include "recording_vertex_array.h"

namespace DisplayRecorder {

// The layout must be built before the words, since its stride sizes them: a 44-byte stride and 10
// vertices give 11 * 10 = 110 words.
RecordingVertexArray::RecordingVertexArray(unsigned int format, unsigned int count)
    : layout_(format), count_(count), words_(layout_.stride() / 4 * count), locked_(false),
      recorded_("vertices", static_cast<Draw::SimpleVertexArray*>(this)) {}

RecordingVertexArray::~RecordingVertexArray() = default;

unsigned int RecordingVertexArray::count() { return count_; }

unsigned int RecordingVertexArray::format() { return layout_.format(); }

unsigned int RecordingVertexArray::stride() { return layout_.stride(); }

void* RecordingVertexArray::lock(unsigned int mode) {
  recorded_.record("lock(%u)", mode);
  if (locked_ || !script().vertexLocks) return nullptr;
  locked_ = true;
  return words_.data();
}

// Unlocking an array that is not locked is harmless and still recorded.
void RecordingVertexArray::unlock() {
  recorded_.record("unlock()");
  locked_ = false;
}

void RecordingVertexArray::prepare() { recorded_.record("prepare()"); }

unsigned int RecordingVertexArray::maxCount() { return kMaximumCount; }

}  // namespace DisplayRecorder
