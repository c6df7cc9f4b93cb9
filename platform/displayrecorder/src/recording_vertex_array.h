// A vertex array of the recording device: count vertices of the format in memory, laid out by
// Draw::CompiledFVF and zeroed at first; one lock at a time.
#pragma once

#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/simple_vertex_array.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingVertexArray : public Draw::SimpleVertexArray {
 public:
  static constexpr unsigned int kMaximumCount = 65535;

  RecordingVertexArray(unsigned int format, unsigned int count);
  ~RecordingVertexArray() override;

  unsigned int count() override;
  unsigned int format() override;
  unsigned int stride() override;
  void* lock(unsigned int mode) override;
  void unlock() override;
  void prepare() override;
  unsigned int maxCount() override;

 private:
  Draw::CompiledFVF layout_;
  unsigned int count_;
  // Whole 32-bit words: every component is a multiple of 4 bytes long and 4-byte aligned.
  std::vector<uint32_t> words_;
  bool locked_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
