// The colours a device lit one vertex buffer's vertices with, kept together with what lit them, so that a draw
// that lights the same vertices alike (the same contents, layout, transforms, material, lights and lighting
// states) reads them again instead of lighting them anew. Draws read colours just lit from memory; colours that
// a draw finds unchanged go to a GL buffer object, which the draws after it read. Diffuse colours come first,
// specular ones after them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "d3d8/d3d8types.h"
#include "lighting.h"
#include "vertex_layout.h"

namespace D3D8Layer {

struct DeviceLink;

// Everything but the vertices that decides their lit colours; compared byte for byte, so it is made by
// `LitColours::key` and filled in whole. The lights come last: two keys are alike when they are alike up to
// the end of their lights in use (`LitColours::sameKeys`).
struct LightingKey {
  uint64_t version;  // of the vertex buffer's contents
  DWORD fvf;
  UINT stride;
  UINT baseVertex;
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATERIAL8 material;
  DWORD states[9];
  UINT lightCount;
  D3DLIGHT8 lights[8];
};

class LitColours {
 public:
  explicit LitColours(std::shared_ptr<DeviceLink> link);
  ~LitColours();
  LitColours(const LitColours&) = delete;
  LitColours& operator=(const LitColours&) = delete;

  // A key whose every byte is set, padding included.
  static LightingKey key(uint64_t version, DWORD fvf, UINT stride, UINT baseVertex, const LightingState& state);

  // Makes the colours of vertices first to first + count - 1 lit under the key, lighting those it does not
  // hold yet (through `scratch`); `capacity` is the number of vertices the stream holds from its base. Gives
  // true when the draw reads them from the buffer object, which is then bound to GL_ARRAY_BUFFER; else from
  // memory. The device's context is current.
  bool prepare(const LightingKey& key, const BYTE* vertices, const VertexLayout& layout, UINT first, UINT count,
               const LightingState& state, UINT capacity, std::vector<uint32_t>& scratchDiffuse,
               std::vector<uint32_t>& scratchSpecular);
  // Binds the buffer object to GL_ARRAY_BUFFER again.
  void bindBuffer() const;
  // Where the diffuse and specular colours lie: byte offsets into the buffer object, or addresses.
  const void* diffuse(bool inBuffer) const;
  const void* specular(bool inBuffer) const;

 private:
  // Whether the colours of those vertices under the key are held already.
  bool holds(const LightingKey& key, UINT first, UINT count) const;
  // Whether the keys are alike byte for byte; the lights past the count are zero in both.
  static bool sameKeys(const LightingKey& a, const LightingKey& b);
  void light(const BYTE* vertices, const VertexLayout& layout, UINT first, UINT end, const LightingState& state,
             std::vector<uint32_t>& scratchDiffuse, std::vector<uint32_t>& scratchSpecular);

  std::shared_ptr<DeviceLink> link_;
  uint32_t name_;
  UINT capacity_;
  // Diffuse colours of `capacity_` vertices, then their specular ones.
  std::vector<uint32_t> colours_;
  LightingKey key_;
  // The vertices lit under the key: [begin_, end_).
  UINT begin_;
  UINT end_;
  // Whether the buffer object holds the colours.
  bool uploaded_;
};

}  // namespace D3D8Layer
