/*
 * Keeps a shadow map as a colour texture and a depth texture of equal size. One activate() makes
 * them the render target for drawing depth; the other binds the depth texture to a stage for
 * projected lookup, and deactivate() ends that lookup. The textures count as present only while
 * the device's texture cache contains the buffer, and their bytes are added to the memory account
 * on allocation and taken off on release.
 */
#include "jdisplaydx8/shadow_buffer.h"

#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/texture_buffer.h"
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

// Maps clip space to texture space for row vectors, with the translation in the last row. With w =
// 1, x from -1 to 1 becomes 0 to 1, while y = 1 becomes 0 because texture rows run downwards.
// Depth is scaled by 2^24 - 1, the range of a 24-bit depth buffer, and shifted by -0.01.
Maths::Matrix4f DX8ShadowBuffer::biasMatrix() {
  Maths::Matrix4f bias;
  bias.setIdentity();
  bias[0][0] = 0.5f;
  bias[1][1] = -0.5f;
  bias[2][2] = 16777215.0f;
  bias[3][0] = 0.5f;
  bias[3][1] = 0.5f;
  bias[3][2] = -0.01f;
  return bias;
}

DX8ShadowBuffer::DX8ShadowBuffer(DX8DisplayDevice* device, unsigned int width, unsigned int height)
    : DX8Buffer(device, width, height, false), priority_(0) {}

bool DX8ShadowBuffer::resident() { return device_->textureCache().contains(this); }

void DX8ShadowBuffer::resize(unsigned int width, unsigned int height) {
  // Evicted before the size changes, while width_ and height_ still describe the textures held.
  if (resident()) device_->textureCache().evict(this);
  width_ = width;
  height_ = height;
}

DX8ShadowBufferV1::DX8ShadowBufferV1(DX8DisplayDevice* device, unsigned int width, unsigned int height)
    : DX8ShadowBuffer(device, width, height), colorTexture_(nullptr), depthTexture_(nullptr),
      colorSurface_(nullptr), depthSurface_(nullptr), depthFormat_(D3DFMT_D24S8) {}

DX8ShadowBufferV1::~DX8ShadowBufferV1() {
  device_->forgetShadowBuffer(this);
  if (resident()) device_->textureCache().remove(this);
  release();
}

void DX8ShadowBufferV1::activate() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  if (!resident()) device_->textureCache().makeResident(this, true);
  device_->check(d3d->SetRenderTarget(colorSurface_, depthSurface_), "activate");
  // Only depth is wanted, so colour writes are switched off. This state outlasts the call.
  device_->check(d3d->SetRenderState(D3DRS_COLORWRITEENABLE, 0), "activate");
}

bool DX8ShadowBufferV1::allocate() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return false;
  // check() is true on failure. A failed call leaves its pointer null, so the clean-up below
  // releases only what was really made.
  auto make = [&](DWORD usage, D3DFORMAT format, IDirect3DTexture8*& texture, IDirect3DSurface8*& surface) {
    if (device_->check(d3d->CreateTexture(width_, height_, 1, usage, format, D3DPOOL_DEFAULT, &texture),
                       "shadow buffer allocate")) {
      texture = nullptr;
      return false;
    }
    if (device_->check(texture->GetSurfaceLevel(0, &surface), "shadow buffer allocate")) {
      surface = nullptr;
      return false;
    }
    return true;
  };
  // The depth texture is not attempted if the colour one fails. Either failure releases
  // everything, so a buffer holds all four objects or none.
  if (!make(D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, colorTexture_, colorSurface_) ||
      !make(D3DUSAGE_DEPTHSTENCIL, depthFormat_, depthTexture_, depthSurface_)) {
    releaseObject(colorSurface_);
    releaseObject(depthSurface_);
    releaseObject(colorTexture_);
    releaseObject(depthTexture_);
    return false;
  }
  account(byteSize());
  return true;
}

void DX8ShadowBufferV1::release() {
  // Read before the pointers are cleared. As allocate() keeps all or nothing, the colour texture
  // alone tells whether bytes were accounted for, and a second release() subtracts nothing.
  const bool held = colorTexture_ != nullptr;
  releaseObject(colorSurface_);
  releaseObject(depthSurface_);
  releaseObject(colorTexture_);
  releaseObject(depthTexture_);
  if (held) account(-static_cast<std::ptrdiff_t>(byteSize()));
}

// Halves both sides, for example 512 x 512 to 256 x 256. The release comes first so that
// byteSize() still matches what was accounted for. A width of 1 or 2 is left alone and reported as
// success.
bool DX8ShadowBufferV1::reduce() {
  if (width_ < 3) return true;
  release();
  width_ /= 2;
  height_ /= 2;
  return allocate();
}

void DX8ShadowBufferV1::activate(unsigned int stage, unsigned int /*addressing*/) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  device_->check(d3d->SetTexture(stage, depthTexture_), "activate");
  device_->setStageState(stage, DX8DisplayDevice::kMagFilterState, D3DTEXF_LINEAR);
  device_->setStageState(stage, DX8DisplayDevice::kMinFilterState, D3DTEXF_LINEAR);
  device_->setStageState(stage, DX8DisplayDevice::kMipFilterState, D3DTEXF_NONE);
  // Outside the map the lookup reads the white border, which leaves the product in the shadow
  // shaders unchanged: no shadow there.
  device_->setStageState(stage, DX8DisplayDevice::kAddressUState, D3DTADDRESS_BORDER);
  device_->setStageState(stage, DX8DisplayDevice::kAddressVState, D3DTADDRESS_BORDER);
  device_->setStageState(stage, DX8DisplayDevice::kBorderColorState, 0xFFFFFFFFu);
  // Texture coordinates come from the camera-space position instead of the vertex, and the flags
  // below divide them by their fourth component.
  device_->setStageState(stage, DX8DisplayDevice::kCoordinateIndexState, stage | D3DTSS_TCI_CAMERASPACEPOSITION);
  device_->setStageState(stage, DX8DisplayDevice::kTransformFlagsState, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
}

void DX8ShadowBufferV1::deactivate(unsigned int stage) {
  // Returns the stage to its own coordinate set, untransformed, for ordinary textures.
  device_->setStageState(stage, DX8DisplayDevice::kCoordinateIndexState, stage);
  device_->setStageState(stage, DX8DisplayDevice::kTransformFlagsState, 0);
}

}  // namespace Draw
