// The resources a device makes: vertex and index buffers in plain memory (static ones mirrored in GL buffer
// objects that draws read, dynamic ones read from memory by every draw), image surfaces and texture levels in
// memory, and the two surfaces of the swap chain whose pixels live in the device's framebuffer.
#pragma once

#include <memory>
#include <vector>

#include "d3d8/d3d8.h"
#include "layer.h"
#include "lit_colours.h"

namespace D3D8Layer {

// What resources share with the device that made them and that may outlive them or it.
// The device holds its stream source and index buffer without a reference, as a later platform does: a
// buffer that goes away unbinds itself, and only the caller's references keep a default-pool buffer alive.
// Textures are bound the same way, and so are the colour and depth surfaces of an off-screen target (null:
// the swap chain's); the GL names of textures and surfaces that went away wait here until the device's context
// is current again.
class VertexBuffer;
class IndexBuffer;
class Surface;
class Texture;
struct DeviceLink {
  IDirect3DDevice8* device = nullptr;
  D3D8Test::Recorder* recorder = nullptr;
  int defaultPoolResources = 0;
  uint64_t videoBytes = 0;
  VertexBuffer* streamSource = nullptr;
  IndexBuffer* indices = nullptr;
  Texture* textures[D3D_TEXTURE_STAGES] = {};
  Surface* colorTarget = nullptr;
  Surface* depthTarget = nullptr;
  std::vector<uint32_t> unusedTextureNames;
  std::vector<uint32_t> unusedRenderbufferNames;
  std::vector<uint32_t> unusedBufferNames;
};

// Gives the buffer object bound to the target a fresh store holding the bytes: the rasteriser may still read the
// store it had, and writing into that one would wait for it.
void uploadFresh(uint32_t target, std::size_t bytes, const void* data);

// Records a resource's call on its device and gives an injected failure, else S_OK.
HRESULT enterResource(DeviceLink& link, const char* name, std::initializer_list<uint32_t> arguments);

// Bytes a pixel of the formats that surfaces and textures hold; 0 for any other format.
UINT bytesPerPixel(D3DFORMAT format);
// The formats of depth-stencil textures (D24S8, D16) and of render-target textures.
bool isDepthTextureFormat(D3DFORMAT format);
bool isTargetTextureFormat(D3DFORMAT format);
// Bytes a texel of any texture format takes on the device.
UINT textureBytesPerPixel(D3DFORMAT format);

// The memory of a buffer, with its lock count and what it was made with. Every lock that may write counts as a
// change when it is taken, and every lock given back counts as one, so that what is kept of the contents (the
// GL copy, lit colours, index ranges) knows when it is stale.
class BufferMemory {
 public:
  BufferMemory(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DPOOL pool);
  ~BufferMemory();
  BufferMemory(const BufferMemory&) = delete;
  BufferMemory& operator=(const BufferMemory&) = delete;

  HRESULT lock(UINT offset, UINT size, BYTE** data, DWORD flags);
  HRESULT unlock();
  HRESULT device(IDirect3DDevice8** out) const;
  const BYTE* bytes() const { return bytes_.get(); }
  UINT length() const { return length_; }
  DWORD usage() const { return usage_; }
  D3DPOOL pool() const { return pool_; }
  uint64_t version() const { return version_; }
  // Dynamic buffers are refilled for every draw: draws read them from memory.
  bool mirrored() const { return !(usage_ & D3DUSAGE_DYNAMIC); }
  // Binds the GL buffer object that mirrors the contents to the target, bringing it up to date first; for
  // mirrored buffers only, with the device's context current.
  void bindMirror(uint32_t target);

 private:
  std::shared_ptr<DeviceLink> link_;
  std::unique_ptr<BYTE[]> bytes_;
  UINT length_;
  DWORD usage_;
  D3DPOOL pool_;
  int locks_;
  uint64_t version_;
  uint32_t mirror_;
  // The version of the contents the mirror holds.
  uint64_t mirrorVersion_;
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : link_(link), memory_(std::move(link), length, usage, pool), fvf_(fvf) {}
  ~VertexBuffer() override {
    if (link_->streamSource == this) link_->streamSource = nullptr;
  }

  HRESULT GetDevice(IDirect3DDevice8** device) override { return memory_.device(device); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return memory_.lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return memory_.unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const BufferMemory& memory() const { return memory_; }
  BufferMemory& memory() { return memory_; }
  // The colours the device lit the vertices with, kept for the draws that light them alike.
  LitColours& litColours();

 private:
  std::shared_ptr<DeviceLink> link_;
  BufferMemory memory_;
  DWORD fvf_;
  std::unique_ptr<LitColours> litColours_;
};

class IndexBuffer final : public Counted<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : link_(link), memory_(std::move(link), length, usage, pool), format_(format) {}
  ~IndexBuffer() override {
    if (link_->indices == this) link_->indices = nullptr;
  }

  HRESULT GetDevice(IDirect3DDevice8** device) override { return memory_.device(device); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return memory_.lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return memory_.unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const BufferMemory& memory() const { return memory_; }
  BufferMemory& memory() { return memory_; }
  D3DFORMAT format() const { return format_; }
  // The lowest and highest of `count` 16-bit indices from `start`, found again only when the indices or the
  // run asked for changed since the last time.
  void indexRange(UINT start, UINT count, uint16_t& lowest, uint16_t& highest);

 private:
  struct IndexRange {
    uint64_t version = 0;
    UINT start = 0;
    UINT count = 0;
    uint16_t lowest = 0;
    uint16_t highest = 0;
  };

  std::shared_ptr<DeviceLink> link_;
  BufferMemory memory_;
  D3DFORMAT format_;
  IndexRange range_;
};

class Surface final : public Counted<IDirect3DSurface8> {
 public:
  // Texture levels in memory, and the levels of render-target and depth-stencil textures, whose pixels live
  // in their GL texture only.
  enum class Kind { kImage, kTextureLevel, kBackBuffer, kDepthStencil, kTargetLevel, kDepthLevel };

  // A depth-stencil surface of its own holds a GL renderbuffer (0 for the swap chain's).
  Surface(std::shared_ptr<DeviceLink> link, Kind kind, UINT width, UINT height, D3DFORMAT format,
          uint32_t renderbuffer = 0);
  // A level of a texture, counted with it; lockable unless the texture is in the default pool.
  Surface(std::shared_ptr<DeviceLink> link, Texture* container, Kind kind, UINT level, UINT width, UINT height,
          D3DFORMAT format, bool lockable);
  ~Surface() override;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  Kind kind() const { return kind_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  bool locked() const { return locked_; }
  // The pixels of an image surface or texture level, rows from the top, `pitch` bytes apart.
  BYTE* pixels() { return pixels_.data(); }
  const BYTE* pixels() const { return pixels_.data(); }
  UINT pitch() const { return pitch_; }
  Texture* container() const { return container_; }
  uint32_t renderbuffer() const { return renderbuffer_; }
  // Tells the texture that holds the level that its pixels changed.
  void changed();

 private:
  std::shared_ptr<DeviceLink> link_;
  Kind kind_;
  Texture* container_;
  uint32_t renderbuffer_;
  UINT level_;
  UINT width_;
  UINT height_;
  D3DFORMAT format_;
  UINT pitch_;
  std::vector<BYTE> pixels_;
  bool lockable_;
  bool locked_;
};

}  // namespace D3D8Layer
