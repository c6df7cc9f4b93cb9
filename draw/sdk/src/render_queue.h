// The deferred draws of one frame buffer, sorted into 32 depth buckets by the projected centre of their
// bounds and, within a bucket, by descending w. A flush draws them far to near: the last bucket first.
#pragma once

#include <vector>

#include "jdraw/export.h"
#include "render_state.h"

namespace Draw {

class RendererImpl;

class JDRAW_API RenderQueue {
 public:
  static constexpr unsigned int kBuckets = 32;

  explicit RenderQueue(RendererImpl& renderer);
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  void add(RenderState* state);
  // Applies and draws every record, far to near, and lets them go. generation is the snapshot last applied.
  void flush(int& generation);
  // The bucket an entry of the projected centre goes to.
  static unsigned int bucketOf(const Maths::Vec4<float>& window, unsigned int outcode);

 private:
  struct Entry {
    Utils::Ref<RenderState> state;
    float key;
  };

  RendererImpl& renderer_;
  std::vector<Entry> buckets_[kBuckets];
  bool added_;
};

}  // namespace Draw
