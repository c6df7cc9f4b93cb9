// The geometry resources of the Direct3D 8 device: vertex arrays over Direct3D vertex buffers, primitive
// arrays over 16-bit index buffers, and the skin data that a skinned vertex array becomes (a private copy of
// its vertices and the dynamic buffer that receives them skinned). All of them are on the device's pool and
// free their device memory when it is reset or closed; the memory they hold on the device is counted in the
// allocator's totals.
#pragma once

#include <cstdint>
#include <memory>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/export.h"
#include "jdisplaydx8/pool_resource.h"
#include "jdisplaydx8/skinning.h"
#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_vertex_array.h"

namespace Draw {

class DX8SkinData;

// The platform's layout of the format bits: its vertex format code, stride and blend-index flag.
struct JDISPLAYDX8_API DX8VertexLayout {
  explicit DX8VertexLayout(unsigned int format);

  DWORD code;
  uint16_t stride;
  bool blendIndices;
  // Vertices with blend values are skinned on the processor (weights without indices use bone 0).
  bool skinned;
};

class JDISPLAYDX8_API DX8VertexArray final : public SimpleVertexArray, public DX8PoolResource {
 public:
  static constexpr unsigned int kMaxCount = 65535;

  DX8VertexArray(DX8DisplayDevice* device, unsigned int format, unsigned int count, bool dynamic, bool readable);
  ~DX8VertexArray() override;

  unsigned int count() override { return count_; }
  unsigned int format() override { return format_; }
  unsigned int stride() override { return stride_; }
  void* lock(unsigned int mode) override;
  void unlock() override;
  void prepare() override;
  unsigned int maxCount() override { return kMaxCount; }
  void release() override;

  // Makes the array the device's stream source; raises kVertexDataLost without a buffer.
  void activate();

  DWORD code() const { return code_; }
  bool dynamic() const { return dynamic_; }
  bool readable() const { return readable_; }
  D3DPOOL pool() const { return pool_; }
  bool hasBuffer() const { return buffer_ != nullptr; }
  DX8SkinData* skinData() const { return skinData_.get(); }

 private:
  bool createBuffer();

  IDirect3DVertexBuffer8* buffer_;
  uint32_t count_;
  uint32_t format_;
  std::unique_ptr<DX8SkinData> skinData_;
  DWORD code_;
  uint16_t stride_;
  bool blendIndices_;
  bool skinned_;
  bool dynamic_;
  bool readable_;
  D3DPOOL pool_;
};

class JDISPLAYDX8_API DX8PrimitiveArray final : public SimplePrimitiveArray, public DX8PoolResource {
 public:
  // The Direct3D type of kinds that cannot be drawn (points, quads, quad strips).
  static constexpr uint32_t kNotDrawable = 0x7FFFFFFF;

  DX8PrimitiveArray(DX8DisplayDevice* device, unsigned int type, unsigned int count);
  ~DX8PrimitiveArray() override;

  unsigned int count() override { return count_; }
  unsigned int type() override { return type_; }
  unsigned int indexCount() override { return indexCount_; }
  unsigned short* lock() override;
  bool unlock() override;
  unsigned int maxIndex() override { return 65535; }
  void release() override;

  // The vertices the indices use (a model sets them).
  void setVertexRange(uint16_t lowest, uint16_t highest);
  // Draws the primitives from the device's stream source; raises kIndexDataLost without a buffer.
  void render();

  uint32_t direct3DType() const { return direct3DType_; }
  bool hasBuffer() const { return buffer_ != nullptr; }

 private:
  bool createBuffer();

  IDirect3DIndexBuffer8* buffer_;
  uint16_t count_;
  uint32_t type_;
  uint32_t indexCount_;
  uint16_t lowest_;
  uint16_t highest_;
  uint32_t direct3DType_;
};

class JDISPLAYDX8_API DX8SkinData final : public DX8PoolResource {
 public:
  // The code of the skinned vertices: position, normal, one texture pair.
  static constexpr DWORD kSkinnedCode = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

  // From the locked vertices of a skinned array.
  DX8SkinData(DX8DisplayDevice* device, unsigned int format, unsigned int count, const void* vertices);
  ~DX8SkinData() override;

  DX8SkinnedVertex* lock();
  void unlock();
  void activate();
  // Skins every record by the device's palette into the buffer.
  void skin();
  void release() override;

  unsigned int vertexCount() const { return count_; }
  unsigned int maxWeights() const { return maxWeights_; }
  unsigned int maxBone() const { return maxBone_; }
  const DX8SkinRecord* records() const { return records_; }

 private:
  bool createBuffer();

  std::unique_ptr<unsigned char[]> block_;
  DX8SkinRecord* records_;
  uint32_t recordSize_;
  uint32_t count_;
  uint32_t maxWeights_;
  uint32_t maxBone_;
  IDirect3DVertexBuffer8* buffer_;
};

}  // namespace Draw
