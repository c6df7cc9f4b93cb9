/*
 * Implements a render target that can also be sampled as a texture, with its memory managed by the
 * device's texture cache. The constructor only picks formats; allocate() creates the depth
 * surface, the texture and its level 0 surface, and release() gives them back. Rendering into the
 * buffer through activate() brings it into the cache first, while binding it to a stage merely
 * checks that it is there. The cache may call reduce() to make room, so width_ and height_ can
 * change between uses. readTopLevel() fetches the pixels into a Pixmap by way of system memory.
 */
#include "jdisplaydx8/texture_buffer.h"

#include <memory>

#include "jdisplaydx8/display_device.h"
#include "jimage/pixel_iterator.h"
#include "jimage/pixmap.h"
#include "jutils/allocator.h"

namespace Draw {

namespace {

void account(std::ptrdiff_t bytes) {
  Utils::Allocator::theAllocator()->adjustColorMemory(DX8TextureBuffer::kMemoryColor, bytes);
}

template <class Object>
void releaseObject(Object*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

DX8TextureBuffer::DX8TextureBuffer(DX8DisplayDevice* device, unsigned int width, unsigned int height,
                                   Image::Format* format)
    : DX8Buffer(device, width, height, false), texture_(nullptr), surface_(nullptr), depthSurface_(nullptr),
      priority_(0), colorFormat_(D3DFMT_X8R8G8B8), depthFormat_(D3DFMT_D24S8), destinationFormat_(format),
      bytesPerPixel_(4) {
  IDirect3D8* direct3D = device->direct3D();
  // Asks whether a 16-bit texture can be a render target under the current back buffer format. If
  // so, colour and depth are both 16-bit; without a Direct3D object the 32-bit pair stays.
  // sourceFormat_ has to match colorFormat_, because readTopLevel() decodes the pixels with it.
  const bool sixteenBit =
      direct3D && direct3D->CheckDeviceFormat(device->adapter(), device->deviceType(),
                                              device->presentParameters().BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                              D3DRTYPE_TEXTURE, D3DFMT_R5G6B5) == S_OK;
  if (sixteenBit) {
    colorFormat_ = D3DFMT_R5G6B5;
    depthFormat_ = D3DFMT_D16;
    bytesPerPixel_ = 2;
  }
  sourceFormat_ = Image::Format::create(sixteenBit ? Image::Format::Bgr565 : Image::Format::Bgra8888);
}

DX8TextureBuffer::~DX8TextureBuffer() {
  // The cache holds plain pointers, so the entry has to go before the object does.
  if (resident()) device_->textureCache().remove(this);
  release();
}

bool DX8TextureBuffer::resident() { return device_->textureCache().contains(this); }

void DX8TextureBuffer::resize(unsigned int width, unsigned int height) {
  // Eviction comes before the new dimensions, because the cache subtracts byteSize() from its
  // total and needs the figure it added.
  if (resident()) device_->textureCache().evict(this);
  width_ = width;
  height_ = height;
}

void DX8TextureBuffer::activate() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  // With force set, the cache may reduce this buffer as well as others, so the target can end up
  // smaller than the size asked for.
  if (!resident()) device_->textureCache().makeResident(this, true);
  device_->check(d3d->SetRenderTarget(surface_, depthSurface_), "activate");
  // 15 sets all four channel bits: red 1, green 2, blue 4 and alpha 8.
  device_->check(d3d->SetRenderState(D3DRS_COLORWRITEENABLE, 15), "activate");
}

// All or nothing: a failing step releases what the earlier ones created. The bytes are booked only
// after the last step, which lets release() take a non-null texture_ as the sign that there is
// something to subtract.
bool DX8TextureBuffer::allocate() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return false;
  if (device_->check(d3d->CreateDepthStencilSurface(width_, height_, depthFormat_, D3DMULTISAMPLE_NONE,
                                                    &depthSurface_),
                     "texture buffer allocate")) {
    depthSurface_ = nullptr;
    return false;
  }
  if (device_->check(d3d->CreateTexture(width_, height_, 1, D3DUSAGE_RENDERTARGET, colorFormat_, D3DPOOL_DEFAULT,
                                        &texture_),
                     "texture buffer allocate")) {
    texture_ = nullptr;
    releaseObject(depthSurface_);
    return false;
  }
  if (device_->check(texture_->GetSurfaceLevel(0, &surface_), "texture buffer allocate")) {
    surface_ = nullptr;
    releaseObject(texture_);
    releaseObject(depthSurface_);
    return false;
  }
  account(byteSize());
  return true;
}

void DX8TextureBuffer::release() {
  if (!texture_) {
    releaseObject(depthSurface_);
    return;
  }
  releaseObject(surface_);
  releaseObject(depthSurface_);
  releaseObject(texture_);
  // The cast comes before the minus, since negating an unsigned size would wrap to a huge positive
  // number.
  account(-static_cast<std::ptrdiff_t>(byteSize()));
}

// True means the buffer can stay in the cache, even if it was too narrow to halve and nothing was
// freed. 256 by 128 becomes 128 by 64, while a width of 2 is left alone. Halving loses the
// rendered contents along with the old texture.
bool DX8TextureBuffer::reduce() {
  if (width_ < 3) return true;
  release();
  width_ /= 2;
  height_ /= 2;
  return allocate();
}

void DX8TextureBuffer::activate(unsigned int stage, unsigned int addressing) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  // A target that lost its memory leaves the stage without a texture (white), not with the last one bound.
  const bool held = resident();
  device_->check(d3d->SetTexture(stage, held ? texture_ : nullptr), "activate");
  if (!held) return;
  const DWORD address = addressing == kClamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  device_->setStageState(stage, DX8DisplayDevice::kMaxMipLevelState, 0);
  device_->setStageState(stage, DX8DisplayDevice::kMagFilterState, D3DTEXF_LINEAR);
  device_->setStageState(stage, DX8DisplayDevice::kMinFilterState, D3DTEXF_LINEAR);
  // allocate() creates a single level, so there are no mip levels to filter between.
  device_->setStageState(stage, DX8DisplayDevice::kMipFilterState, D3DTEXF_NONE);
  device_->setStageState(stage, DX8DisplayDevice::kCoordinateIndexState, 0);
  device_->setStageState(stage, DX8DisplayDevice::kAddressUState, address);
  device_->setStageState(stage, DX8DisplayDevice::kAddressVState, address);
}

// The render target lives in the default pool and is not locked directly; its pixels go to a
// system memory texture first. That texture repeats size and colour format because CopyRects does
// not convert. After a failure out stays null.
void DX8TextureBuffer::readTopLevel(Utils::Ref<Image::Pixmap>& out) {
  out = nullptr;
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d || !texture_) return;
  IDirect3DTexture8* memory = nullptr;
  if (device_->check(d3d->CreateTexture(width_, height_, 1, 0, colorFormat_, D3DPOOL_SYSTEMMEM, &memory),
                     "readTopLevel")) {
    return;
  }
  IDirect3DSurface8* copy = nullptr;
  const bool copied = !device_->check(memory->GetSurfaceLevel(0, &copy), "readTopLevel") &&
                      !device_->check(d3d->CopyRects(surface_, nullptr, 0, copy, nullptr), "");
  releaseObject(copy);
  D3DLOCKED_RECT locked{};
  if (!copied || device_->check(memory->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), "readTopLevel")) {
    memory->Release();
    return;
  }
  Utils::Ref<Image::Pixmap> picture = new Image::Pixmap(width_, height_, destinationFormat_.get());
  Utils::Ref<Image::Pixmap> source =
      new Image::Pixmap(width_, height_, static_cast<unsigned int>(locked.Pitch), locked.pBits, sourceFormat_.get());
  std::unique_ptr<Image::PixelIterator> from(sourceFormat_->createIterator(source.get(), 0));
  std::unique_ptr<Image::PixelIterator> to(destinationFormat_->createIterator(picture.get(), 0));
  if (from && to) {
    for (unsigned int row = 0; row < height_; ++row) {
      // Source rows are taken from the bottom up while the destination simply runs on, which flips
      // the picture: with a height of 4, source row 3 is written first and row 0 last.
      from->seek(0, height_ - 1 - row);
      for (unsigned int x = 0; x < width_; ++x) {
        to->set(from->get());
        from->next();
        to->next();
      }
    }
  }
  // The iterators go while the rectangle is still locked, as the source one reads from the locked
  // bits.
  from.reset();
  to.reset();
  memory->UnlockRect(0);
  memory->Release();
  out = picture;
}

}  // namespace Draw
