/*
 * Holds render states back and draws them from far to near. Adding projects the centre of the
 * bounds, picks a bucket by depth and inserts by descending w; flush walks the buckets from last
 * to first and empties them.
 */
#include "render_queue.h"

#include <algorithm>
#include <cmath>

#include "jutils/memory_allocator.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

const int kRendererColor = 1;
const unsigned int kBeforeNear = 0x10;
const unsigned int kBeyondFar = 0x20;

}  // namespace

RenderQueue::RenderQueue(RendererImpl& renderer) : renderer_(renderer), added_(false) {}

unsigned int RenderQueue::bucketOf(const Maths::Vec4<float>& window, unsigned int outcode) {
  if (outcode & kBeyondFar) return kBuckets - 1;
  if (outcode & kBeforeNear) return 0;
  const float depth = window.z / window.w * kBuckets;
  // A centre at w = 0 and z = 0 has no depth: it goes first.
  if (std::isnan(depth)) return 0;
  // Rounds, steps down one and clamps: 7.4 goes to bucket 6, and 0.2 gives -1, which becomes 0.
  const float bucket = std::nearbyint(depth) - 1;
  return static_cast<unsigned int>(std::min(std::max(bucket, 0.0f), float(kBuckets - 1)));
}

void RenderQueue::add(RenderState* state) {
  Utils::MemoryColor color(kRendererColor);
  unsigned int bucket = 0;
  float key = 0;
  Renderable* renderable = state->renderable();
  // Without bounds the state keeps bucket 0 and key 0, and so is drawn after entries with larger
  // keys.
  if (renderable && renderable->hasBounds()) {
    Maths::Vec4<float> window(0, 0, 0, 0);
    unsigned int outcode = 0;
    renderer_.project(renderable->renderBounds()->centre(), window, outcode);
    bucket = bucketOf(window, outcode);
    key = window.w;
  }
  // Descending keys; an entry goes after every entry whose key is not less than its own.
  std::vector<Entry>& entries = buckets_[bucket];
  auto at = std::upper_bound(entries.begin(), entries.end(), key,
                             [](float newKey, const Entry& entry) { return newKey > entry.key; });
  entries.insert(at, Entry{state, key});
  added_ = true;
}

void RenderQueue::flush(int& generation) {
  if (!added_) return;
  Utils::MemoryColor color(kRendererColor);
  for (unsigned int bucket = kBuckets; bucket-- > 0;) {
    // Drawing must not add to this bucket, as an insertion would invalidate the loop's iterators.
    for (const Entry& entry : buckets_[bucket]) {
      entry.state->apply(renderer_, generation, true);
      entry.state->render(true, nullptr);
    }
    buckets_[bucket].clear();
  }
  added_ = false;
}

}  // namespace Draw
