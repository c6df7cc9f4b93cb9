#include "texture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "gl_translate.h"

namespace D3D8Layer {

Texture::Texture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : link_(std::move(link)), changed_(levels, true), usage_(usage), format_(format), pool_(pool),
      bytes_(bytesOf(width, height, levels, format)), name_(0) {
  for (UINT level = 0; level < levels; ++level) {
    levels_.push_back(new Surface(link_, this, level, std::max(width >> level, 1u), std::max(height >> level, 1u),
                                  format, pool != D3DPOOL_DEFAULT));
  }
  if (pool_ == D3DPOOL_DEFAULT) {
    ++link_->defaultPoolResources;
    link_->videoBytes += bytes_;
  }
}

Texture::~Texture() {
  for (Surface* level : levels_) delete level;
  for (Texture*& bound : link_->textures) {
    if (bound == this) bound = nullptr;
  }
  if (name_) link_->unusedTextureNames.push_back(name_);
  if (pool_ == D3DPOOL_DEFAULT) {
    --link_->defaultPoolResources;
    link_->videoBytes -= bytes_;
  }
}

UINT Texture::fullChain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}

uint64_t Texture::bytesOf(UINT width, UINT height, UINT levels, D3DFORMAT format) {
  uint64_t bytes = 0;
  for (UINT level = 0; level < levels; ++level) {
    bytes += uint64_t{std::max(width >> level, 1u)} * std::max(height >> level, 1u) * bytesPerPixel(format);
  }
  return bytes;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = link_->device;
  if (!*device) return D3DERR_INVALIDCALL;
  (*device)->AddRef();
  return S_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
  levels_[level]->GetDesc(desc);
  desc->Type = D3DRTYPE_TEXTURE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  return S_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (HRESULT injected = enterResource(*link_, "GetSurfaceLevel", {level, wordOf(surface)})) return injected;
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  *surface = levels_[level];
  AddRef();
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

void Texture::bind() {
  if (!name_) glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  for (UINT level = 0; level < levels_.size(); ++level) {
    if (changed_[level]) upload(level);
  }
}

void Texture::upload(UINT level) {
  const Surface& surface = *levels_[level];
  const GLPixelFormat pixel = glPixelFormat(format_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surface.pitch() / bytesPerPixel(format_)));
  // Rows go up in memory order: the platform's top row lies at t = 0, where its v = 0 reads.
  glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), pixel.internalFormat,
               static_cast<GLsizei>(surface.width()), static_cast<GLsizei>(surface.height()), 0, pixel.format,
               pixel.type, surface.pixels());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  changed_[level] = false;
}

}  // namespace D3D8Layer
