/*
 * Caches lit vertex colours in memory and, once a draw finds them unchanged, in a GL buffer.
 * prepare compares the caller's key with the stored one, lights whatever is not yet held through
 * lightVertices, and tells the caller which copy to read; diffuse and specular then give the
 * matching addresses or offsets. One key and one unbroken run of vertices are held at a time, so
 * another key empties the run.
 */
#include "lit_colours.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "resources.h"

namespace D3D8Layer {

LitColours::LitColours(std::shared_ptr<DeviceLink> link)
    : link_(std::move(link)), name_(0), capacity_(0), key_{}, begin_(0), end_(0), uploaded_(false) {}

LitColours::~LitColours() {
  // The name is handed to the device link instead of being deleted here, so destruction makes no
  // GL call.
  if (name_) link_->unusedBufferNames.push_back(name_);
}

// Every member of the lighting state has its place in the key: one added there must be added here.
static_assert(sizeof(LightingState) == 256, "the lighting key holds every member of the lighting state");

LightingKey LitColours::key(uint64_t version, DWORD fvf, UINT stride, UINT baseVertex, const LightingState& state) {
  LightingKey key;
  // Keys are compared with memcmp, so padding and unused lights must hold the same bytes in every
  // key.
  std::memset(&key, 0, sizeof key);
  key.version = version;
  key.fvf = fvf;
  key.stride = stride;
  key.baseVertex = baseVertex;
  key.world = state.world;
  key.view = state.view;
  key.material = state.material;
  key.lightCount = static_cast<UINT>(std::min(state.lights.size(), std::size(key.lights)));
  std::copy_n(state.lights.begin(), key.lightCount, key.lights);
  const DWORD states[] = {state.ambient,        state.colorVertex,    state.diffuseSource,
                          state.ambientSource,  state.specularSource, state.emissiveSource,
                          state.specular,       state.localViewer,    state.normalize};
  static_assert(sizeof states == sizeof key.states, "every lighting state has its place in the key");
  std::copy(std::begin(states), std::end(states), key.states);
  return key;
}

bool LitColours::sameKeys(const LightingKey& a, const LightingKey& b) {
  if (a.lightCount != b.lightCount) return false;
  // Equal counts put the end of the used lights at the same place in both keys. With two lights,
  // the comparison stops after lights[1].
  const std::size_t used = offsetof(LightingKey, lights) + std::size_t{a.lightCount} * sizeof(D3DLIGHT8);
  return std::memcmp(&a, &b, std::min(used, sizeof a)) == 0;
}

bool LitColours::holds(const LightingKey& key, UINT first, UINT count) const {
  return begin_ < end_ && first >= begin_ && first + count <= end_ && sameKeys(key, key_);
}

bool LitColours::prepare(const LightingKey& key, const BYTE* vertices, const VertexLayout& layout, UINT first,
                         UINT count, const LightingState& state, UINT capacity,
                         std::vector<uint32_t>& scratchDiffuse, std::vector<uint32_t>& scratchSpecular) {
  if (holds(key, first, count)) {
    if (!name_) glGenBuffers(1, &name_);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    // The whole array goes up, not just the run, so that offsets into the buffer match the places
    // in memory.
    if (!uploaded_) uploadFresh(GL_ARRAY_BUFFER, colours_.size() * 4, colours_.data());
    uploaded_ = true;
    return true;
  }
  // New colours are about to be lit, so the buffer's copy no longer matches.
  uploaded_ = false;
  // Specular colours start at `capacity_`, so a new capacity moves them and makes the held colours
  // useless even under the same key.
  if (capacity != capacity_ || !sameKeys(key, key_)) {
    capacity_ = capacity;
    colours_.resize(std::size_t{capacity} * 2);
    key_ = key;
    begin_ = end_ = 0;
  }
  // The vertices lit stay one run: what lies between the old run and the new one is lit too.
  const UINT end = first + count;
  if (begin_ == end_) {
    light(vertices, layout, first, end, state, scratchDiffuse, scratchSpecular);
    begin_ = first;
    end_ = end;
    return false;
  }
  // With [10, 20) held, a draw of vertices 30 to 34 lights [20, 35), and the run becomes [10, 35).
  // Every vertex in the gap must thus be readable too.
  if (first < begin_) light(vertices, layout, first, begin_, state, scratchDiffuse, scratchSpecular);
  if (end > end_) light(vertices, layout, end_, end, state, scratchDiffuse, scratchSpecular);
  begin_ = std::min(begin_, first);
  end_ = std::max(end_, end);
  return false;
}

void LitColours::bindBuffer() const { glBindBuffer(GL_ARRAY_BUFFER, name_); }

const void* LitColours::diffuse(bool inBuffer) const {
  return inBuffer ? nullptr : static_cast<const void*>(colours_.data());
}

const void* LitColours::specular(bool inBuffer) const {
  // Four bytes a colour: a capacity of 100 puts the specular colours at byte 400.
  const std::size_t offset = std::size_t{capacity_} * 4;
  return inBuffer ? reinterpret_cast<const void*>(offset) : static_cast<const void*>(colours_.data() + capacity_);
}

void LitColours::light(const BYTE* vertices, const VertexLayout& layout, UINT first, UINT end,
                       const LightingState& state, std::vector<uint32_t>& scratchDiffuse,
                       std::vector<uint32_t>& scratchSpecular) {
  // The stride comes from the stored key, so prepare must set `key_` before lighting.
  lightVertices(vertices, key_.stride, layout, first, end - first, state, scratchDiffuse, scratchSpecular);
  std::copy(scratchDiffuse.begin() + first, scratchDiffuse.begin() + end, colours_.begin() + first);
  std::copy(scratchSpecular.begin() + first, scratchSpecular.begin() + end, colours_.begin() + capacity_ + first);
}

}  // namespace D3D8Layer
