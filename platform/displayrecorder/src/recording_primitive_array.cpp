/*
 * Keeps primitive indices in a vector that is sized once from type and count, and lends them out
 * through a single lock; lock and unlock calls are recorded even when they are refused.
 */
#include "recording_primitive_array.h"

#include "jdraw/driver_types.h"

namespace DisplayRecorder {

RecordingPrimitiveArray::RecordingPrimitiveArray(unsigned int type, unsigned int count)
    : type_(type), count_(count), indices_(Draw::indexCount(type, count)), locked_(false),
      recorded_("primitives", static_cast<Draw::SimplePrimitiveArray*>(this)) {}

RecordingPrimitiveArray::~RecordingPrimitiveArray() = default;

unsigned int RecordingPrimitiveArray::count() { return count_; }

unsigned int RecordingPrimitiveArray::type() { return type_; }

unsigned int RecordingPrimitiveArray::indexCount() { return static_cast<unsigned int>(indices_.size()); }

unsigned short* RecordingPrimitiveArray::lock() {
  recorded_.record("lock()");
  if (locked_) return nullptr;
  locked_ = true;
  return indices_.data();
}

// The result is a failure flag: false when a lock was released, true when the array was not
// locked.
bool RecordingPrimitiveArray::unlock() {
  recorded_.record("unlock()");
  const bool wasLocked = locked_;
  locked_ = false;
  return !wasLocked;
}

unsigned int RecordingPrimitiveArray::maxIndex() { return 65535; }

}  // namespace DisplayRecorder
