#include "lit_colours.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "resources.h"

namespace D3D8Layer {

LitColours::LitColours(std::shared_ptr<DeviceLink> link)
    : link_(std::move(link)), name_(0), capacity_(0), key_{}, begin_(0), end_(0) {}

LitColours::~LitColours() {
  if (name_) link_->unusedBufferNames.push_back(name_);
}

LightingKey LitColours::key(uint64_t version, DWORD fvf, UINT stride, UINT baseVertex, const LightingState& state) {
  LightingKey key;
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

bool LitColours::holds(const LightingKey& key, UINT first, UINT count) const {
  return name_ && first >= begin_ && first + count <= end_ && std::memcmp(&key, &key_, sizeof key) == 0;
}

void LitColours::bind(const LightingKey& key, const BYTE* vertices, const VertexLayout& layout, UINT first,
                      UINT count, const LightingState& state, UINT capacity, std::vector<uint32_t>& scratchDiffuse,
                      std::vector<uint32_t>& scratchSpecular) {
  if (!name_) glGenBuffers(1, &name_);
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  if (holds(key, first, count)) return;
  if (capacity != capacity_) {
    capacity_ = capacity;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{capacity} * 8), nullptr, GL_DYNAMIC_DRAW);
    begin_ = end_ = 0;
  }
  if (std::memcmp(&key, &key_, sizeof key) != 0) {
    key_ = key;
    begin_ = end_ = 0;
  }
  // The vertices lit stay one run: what lies between the old run and the new one is lit too.
  const UINT end = first + count;
  if (begin_ == end_) {
    light(vertices, layout, first, end, state, scratchDiffuse, scratchSpecular);
    begin_ = first;
    end_ = end;
    return;
  }
  if (first < begin_) light(vertices, layout, first, begin_, state, scratchDiffuse, scratchSpecular);
  if (end > end_) light(vertices, layout, end_, end, state, scratchDiffuse, scratchSpecular);
  begin_ = std::min(begin_, first);
  end_ = std::max(end_, end);
}

void LitColours::bindBuffer() const { glBindBuffer(GL_ARRAY_BUFFER, name_); }

void LitColours::light(const BYTE* vertices, const VertexLayout& layout, UINT first, UINT end,
                       const LightingState& state, std::vector<uint32_t>& scratchDiffuse,
                       std::vector<uint32_t>& scratchSpecular) {
  lightVertices(vertices, key_.stride, layout, first, end - first, state, scratchDiffuse, scratchSpecular);
  const auto bytes = static_cast<GLsizeiptr>(std::size_t{end - first} * 4);
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(std::size_t{first} * 4), bytes, &scratchDiffuse[first]);
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(specularOffset() + std::size_t{first} * 4), bytes,
                  &scratchSpecular[first]);
}

}  // namespace D3D8Layer
