// A primitive array of the recording device: the indices of count primitives of a kind, zeroed at first.
#pragma once

#include <vector>

#include "jdraw/simple_primitive_array.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingPrimitiveArray : public Draw::SimplePrimitiveArray {
 public:
  RecordingPrimitiveArray(unsigned int type, unsigned int count);
  ~RecordingPrimitiveArray() override;

  unsigned int count() override;
  unsigned int type() override;
  unsigned int indexCount() override;
  unsigned short* lock() override;
  bool unlock() override;
  unsigned int maxIndex() override;

 private:
  unsigned int type_;
  unsigned int count_;
  std::vector<unsigned short> indices_;
  bool locked_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
