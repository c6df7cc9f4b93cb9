/*
 * Keeps the contents of buffers, image surfaces and texture levels in plain memory, hands callers
 * pointers into it through locks, and notes changes so that GL copies can be refreshed later. A
 * buffer raises a version number when locked for writing and when unlocked, and bindMirror and
 * indexRange compare it with the version they last worked from. A surface allows one lock at a
 * time and reports the change to its texture on unlock. All of them share a DeviceLink, where
 * destructors clear bindings and leave GL names for deletion, since the context need not be
 * current then.
 */
#include "resources.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "texture.h"

namespace D3D8Layer {

void uploadFresh(uint32_t target, std::size_t bytes, const void* data) {
  // The null pointer allocates the store without filling it, so the second call has to write all
  // of its bytes.
  glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

HRESULT enterResource(DeviceLink& link, const char* name, std::initializer_list<uint32_t> arguments) {
  // Recording comes before the injected failure is looked up, so a call that is made to fail still
  // appears in the record.
  if (link.recorder && recording()) link.recorder->record({name, arguments});
  HRESULT injected;
  return takeInjectedFailure(name, injected) ? injected : S_OK;
}

// Depth formats give 0 here, so code that may meet them has to ask textureBytesPerPixel instead.
UINT bytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return 2;
    case D3DFMT_A8: return 1;
    default: return 0;
  }
}

bool isDepthTextureFormat(D3DFORMAT format) { return format == D3DFMT_D24S8 || format == D3DFMT_D16; }

bool isTargetTextureFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5;
}

UINT textureBytesPerPixel(D3DFORMAT format) {
  if (isDepthTextureFormat(format)) return format == D3DFMT_D16 ? 2 : 4;
  return bytesPerPixel(format);
}

// The memory starts zeroed. The version starts at 1 and the mirror's at 0, so the first bindMirror
// uploads even if nobody has locked the buffer.
BufferMemory::BufferMemory(std::shared_ptr<DeviceLink> link, UINT length, DWORD usage, D3DPOOL pool)
    : link_(std::move(link)), bytes_(new BYTE[length]()), length_(length), usage_(usage), pool_(pool), locks_(0),
      version_(1), mirror_(0), mirrorVersion_(0) {
  if (pool_ == D3DPOOL_DEFAULT) ++link_->defaultPoolResources;
}

BufferMemory::~BufferMemory() {
  if (pool_ == D3DPOOL_DEFAULT) --link_->defaultPoolResources;
  // The name is queued rather than deleted, because the last reference may go while another
  // context, or none, is current.
  if (mirror_) link_->unusedBufferNames.push_back(mirror_);
}

HRESULT BufferMemory::lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // Size 0 means the rest of the buffer: with length 100, offset 40 gives 60. An offset of 120
  // gives 0 here and is turned down by the next check.
  if (size == 0) size = length_ - (offset < length_ ? offset : length_);
  // Subtracting avoids the wrap that adding could cause: offset 40 plus size 0xFFFFFFF0 would come
  // to 24 in 32 bits and pass. The offset is tested first, so the subtraction cannot go below
  // zero.
  if (offset > length_ || size > length_ - offset) return D3DERR_INVALIDCALL;
  // Locks are counted, so a buffer may be locked again before it is unlocked; each lock needs its
  // own unlock.
  ++locks_;
  if (!(flags & D3DLOCK_READONLY)) ++version_;
  *data = bytes_.get() + offset;
  return S_OK;
}

// Writes through the pointer land before the lock is given back: that is a change too.
HRESULT BufferMemory::unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  ++version_;
  return S_OK;
}

void BufferMemory::bindMirror(uint32_t target) {
  if (!mirror_) glGenBuffers(1, &mirror_);
  glBindBuffer(target, mirror_);
  // The buffer object stays bound on this early return too, as callers rely on the binding whether
  // or not an upload was due.
  if (mirrorVersion_ == version_) return;
  uploadFresh(target, length_, bytes_.get());
  mirrorVersion_ = version_;
}

// The caller receives a reference of its own and must release it. Once the link holds no device
// the call fails with *out left null.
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

// Made at the first request and then kept with the buffer, so a buffer whose colours are never
// asked for carries only a null pointer.
LitColours& VertexBuffer::litColours() {
  if (!litColours_) litColours_ = std::make_unique<LitColours>(link_);
  return *litColours_;
}

// Start and count are in indices, not bytes: start 10 reads from byte 20. The caller must ask for
// at least one index and stay inside the buffer. Indices 4, 9, 2 give 2 and 9.
void IndexBuffer::indexRange(UINT start, UINT count, uint16_t& lowest, uint16_t& highest) {
  // One run is remembered, so draws that alternate between two runs scan each time. The remembered
  // version starts at 0 and the buffer's at 1, which forces the first scan.
  if (range_.version != memory_.version() || range_.start != start || range_.count != count) {
    const auto* first = reinterpret_cast<const uint16_t*>(memory_.bytes()) + start;
    const auto [low, high] = std::minmax_element(first, first + count);
    range_ = {memory_.version(), start, count, *low, *high};
  }
  lowest = range_.lowest;
  highest = range_.highest;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, memory_.usage(), memory_.pool(), memory_.length()};
  return S_OK;
}

namespace {

// Bytes from one row to the next, with the profile's extra bytes at the end. Code that walks rows
// must step by this pitch and not by width times pixel size.
UINT paddedPitch(UINT width, D3DFORMAT format) { return width * bytesPerPixel(format) + profile().pitchPadding; }

}  // namespace

Surface::Surface(std::shared_ptr<DeviceLink> link, Kind kind, UINT width, UINT height, D3DFORMAT format,
                 uint32_t renderbuffer)
    : link_(std::move(link)), kind_(kind), container_(nullptr), renderbuffer_(renderbuffer), level_(0),
      width_(width), height_(height), format_(format), pitch_(0), lockable_(kind == Kind::kImage), locked_(false) {
  // Other kinds made here get no pixels and a pitch of 0, and are not lockable.
  if (kind_ == Kind::kImage) {
    pitch_ = paddedPitch(width, format);
    pixels_.assign(static_cast<std::size_t>(pitch_) * height, 0);
  }
}

// The container is a plain pointer: the texture owns its levels and deletes them, so it outlives
// them.
Surface::Surface(std::shared_ptr<DeviceLink> link, Texture* container, Kind kind, UINT level, UINT width,
                 UINT height, D3DFORMAT format, bool lockable)
    : link_(std::move(link)), kind_(kind), container_(container), renderbuffer_(0), level_(level), width_(width),
      height_(height), format_(format), pitch_(0), lockable_(lockable && kind == Kind::kTextureLevel),
      locked_(false) {
  if (kind_ == Kind::kTextureLevel) {
    pitch_ = paddedPitch(width, format);
    pixels_.assign(static_cast<std::size_t>(pitch_) * height, 0);
  }
}

Surface::~Surface() {
  // A null target stands for the swap chain's surface, so a target that goes away falls back to
  // that instead of dangling.
  if (link_->colorTarget == this) link_->colorTarget = nullptr;
  if (link_->depthTarget == this) link_->depthTarget = nullptr;
  if (renderbuffer_) link_->unusedRenderbufferNames.push_back(renderbuffer_);
}

// A level has no life of its own: references to it are counted on its texture, which therefore
// stays alive while a caller holds any level.
ULONG Surface::AddRef() { return container_ ? container_->AddRef() : Counted::AddRef(); }

ULONG Surface::Release() { return container_ ? container_->Release() : Counted::Release(); }

void Surface::changed() {
  if (container_) container_->levelChanged(level_);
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
  const DWORD usage = kind_ == Kind::kBackBuffer || kind_ == Kind::kTargetLevel    ? D3DUSAGE_RENDERTARGET
                      : kind_ == Kind::kDepthStencil || kind_ == Kind::kDepthLevel ? D3DUSAGE_DEPTHSTENCIL
                                                                                   : 0;
  // A level reports its texture's pool; the swap chain's surfaces and separate depth surfaces
  // report the default pool.
  const D3DPOOL pool = kind_ == Kind::kImage ? D3DPOOL_SYSTEMMEM
                       : container_          ? container_->pool()
                                             : D3DPOOL_DEFAULT;
  const UINT size = width_ * height_ * (bytesPerPixel(format_) ? bytesPerPixel(format_) : 4);
  *desc = {format_, D3DRTYPE_SURFACE, usage, pool, size, width_, height_};
  return S_OK;
}

// Image surfaces and levels of textures outside the default pool can be locked: the swap chain's pixels are
// read through GetFrontBuffer.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD /*flags*/) {
  if (HRESULT injected = enterResource(*link_, "LockRect", {level_, wordOf(locked), wordOf(rect)})) return injected;
  if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
  RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  const RECT& area = rect ? *rect : whole;
  // Right and bottom are exclusive, so they may equal the width and height, while an empty or
  // reversed rectangle is refused.
  if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
      area.right > whole.right || area.bottom > whole.bottom) {
    return D3DERR_INVALIDCALL;
  }
  locked->Pitch = static_cast<INT>(pitch_);
  // Pixels are addressed by row and then column: left 2, top 3 with a pitch of 64 and 4-byte
  // pixels gives 3 * 64 + 2 * 4 = 200 bytes.
  locked->pBits = pixels_.data() + static_cast<std::size_t>(area.top) * pitch_ +
                  static_cast<std::size_t>(area.left) * bytesPerPixel(format_);
  locked_ = true;
  return S_OK;
}

HRESULT Surface::UnlockRect() {
  if (HRESULT injected = enterResource(*link_, "UnlockRect", {level_})) return injected;
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // The flags of the lock are not kept, so a level counts as changed after a read-only lock too.
  changed();
  return S_OK;
}

}  // namespace D3D8Layer
