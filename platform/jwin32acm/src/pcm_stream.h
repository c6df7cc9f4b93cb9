// The stream of the PCM codec: reads the source sample's frames through a window and gives them in the
// destination's shape, mixing or spreading channels, changing the sample width and resampling by linear
// interpolation between the two source frames around each output frame.
#pragma once

#include <cstdint>
#include <vector>

#include "jaudiodata/codec.h"
#include "jaudiodata/component_ref.h"
#include "jcom/com_object.h"
#include "pcm_shape.h"

namespace Acm {

class PcmStream : public Com::ComObject<AudioData::CodecStream> {
 public:
  // The source's data: `dataSize` bytes from `dataOffset`, of the shape `from`.
  PcmStream(AudioData::Sample* source, const PcmShape& from, uint32_t dataOffset, uint32_t dataSize,
            const PcmShape& to);

  // The output bytes in all, or more than 32 bits can count.
  uint64_t totalOutput() const { return uint64_t{outputFrames_} * to_.blockAlign(); }

  unsigned headerSize() override;
  Com::Result finish(void* buffer) override;
  unsigned outputSize() override;
  bool hasMore() override;
  Com::Result convert(void* buffer, unsigned size, unsigned* produced) override;

 private:
  // Brings source frames `first` and the one after it (when there is one) into the window.
  Com::Result load(uint32_t first);
  // The channels of a source frame in the window, as 16-bit values in the destination's channel count.
  void frameValues(uint32_t frame, int32_t values[2]) const;
  void storeFrame(const int32_t values[2], unsigned char* out) const;

  AudioData::ComponentRef<AudioData::Sample> source_;
  PcmShape from_;
  PcmShape to_;
  uint32_t dataOffset_;
  uint32_t inputFrames_;
  uint32_t outputFrames_;
  uint32_t done_ = 0;
  std::vector<unsigned char> window_;
  uint32_t windowFirst_ = 0;
  uint32_t windowFrames_ = 0;
};

}  // namespace Acm
