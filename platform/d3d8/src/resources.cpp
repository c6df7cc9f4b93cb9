#include "resources.h"

namespace D3D8Layer {

BufferMemory::BufferMemory(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DPOOL pool)
    : link_(std::move(link)), bytes_(new BYTE[length]()), length_(length), usage_(usage), pool_(pool), locks_(0) {
  if (pool_ == D3DPOOL_DEFAULT) ++link_->defaultPoolResources;
}

BufferMemory::~BufferMemory() {
  if (pool_ == D3DPOOL_DEFAULT) --link_->defaultPoolResources;
}

HRESULT BufferMemory::lock(UINT offset, UINT size, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (size == 0) size = length_ - (offset < length_ ? offset : length_);
  if (offset > length_ || size > length_ - offset) return D3DERR_INVALIDCALL;
  ++locks_;
  *data = bytes_.get() + offset;
  return S_OK;
}

HRESULT BufferMemory::unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return S_OK;
}

HRESULT BufferMemory::device(IDirect3DDevice8** out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = link_->device;
  if (!*out) return D3DERR_INVALIDCALL;
  (*out)->AddRef();
  return S_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, memory_.usage(), memory_.pool(), memory_.length(), fvf_};
  return S_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, memory_.usage(), memory_.pool(), memory_.length()};
  return S_OK;
}

Surface::Surface(std::shared_ptr<DeviceLink> link, Kind kind, UINT width, UINT height, D3DFORMAT format)
    : link_(std::move(link)), kind_(kind), width_(width), height_(height), format_(format), locked_(false) {
  if (kind_ == Kind::kImage) pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = link_->device;
  if (!*device) return D3DERR_INVALIDCALL;
  (*device)->AddRef();
  return S_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  const DWORD usage = kind_ == Kind::kBackBuffer     ? D3DUSAGE_RENDERTARGET
                      : kind_ == Kind::kDepthStencil ? D3DUSAGE_DEPTHSTENCIL
                                                     : 0;
  const D3DPOOL pool = kind_ == Kind::kImage ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
  *desc = {format_, D3DRTYPE_SURFACE, usage, pool, static_cast<UINT>(pixels_.size()), width_, height_};
  return S_OK;
}

// Only image surfaces can be locked: the swap chain's pixels are read through GetFrontBuffer.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD /*flags*/) {
  if (!locked || kind_ != Kind::kImage || locked_) return D3DERR_INVALIDCALL;
  RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  const RECT& area = rect ? *rect : whole;
  if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
      area.right > whole.right || area.bottom > whole.bottom) {
    return D3DERR_INVALIDCALL;
  }
  locked->Pitch = static_cast<INT>(width_ * 4);
  locked->pBits = pixels_.data() + (static_cast<std::size_t>(area.top) * width_ + area.left) * 4;
  locked_ = true;
  return S_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return S_OK;
}

}  // namespace D3D8Layer
