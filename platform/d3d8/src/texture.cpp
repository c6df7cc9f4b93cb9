/*
 * Holds a texture as a row of Surface levels and brings it into GL when it is bound. Ordinary
 * levels live in memory and are uploaded by bind when marked as changed, while render-target and
 * depth textures have storage only in GL, allocated when glName is first asked for. setSampling
 * works on whatever texture is bound, so bind comes before it, and both need the device's context
 * current. The shared DeviceLink tracks the stages a texture is bound to, the video memory it
 * takes and the GL names awaiting deletion.
 */
#include "texture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "gl_translate.h"

namespace D3D8Layer {

// Each level starts marked as changed, so the first bind uploads the whole chain. Sides halve and
// stop at 1: an 8 by 2 texture with 4 levels has 8x2, 4x1, 2x1 and 1x1.
Texture::Texture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : link_(std::move(link)), changed_(levels, true), usage_(usage), format_(format), pool_(pool),
      bytes_(bytesOf(width, height, levels, format)), name_(0), targetStorage_(false), sampling_{},
      samplingKnown_(false) {
  const Surface::Kind kind = isRenderTarget()   ? Surface::Kind::kTargetLevel
                             : isDepthStencil() ? Surface::Kind::kDepthLevel
                                                : Surface::Kind::kTextureLevel;
  for (UINT level = 0; level < levels; ++level) {
    levels_.push_back(new Surface(link_, this, kind, level, std::max(width >> level, 1u),
                                  std::max(height >> level, 1u), format, pool != D3DPOOL_DEFAULT));
  }
  if (pool_ == D3DPOOL_DEFAULT) {
    ++link_->defaultPoolResources;
    link_->videoBytes += bytes_;
  }
}

Texture::~Texture() {
  // Levels are deleted directly, whatever their own count says, because references to them were
  // counted on this texture. Their destructors also unbind them as colour or depth target.
  for (Surface* level : levels_) delete level;
  // The same texture can be bound to several stages, so the loop clears every match instead of
  // stopping at the first.
  for (Texture*& bound : link_->textures) {
    if (bound == this) bound = nullptr;
  }
  if (name_) link_->unusedTextureNames.push_back(name_);
  if (pool_ == D3DPOOL_DEFAULT) {
    --link_->defaultPoolResources;
    link_->videoBytes -= bytes_;
  }
}

// Counts halvings of the longer side down to 1: 640 by 480 takes 9 halvings and so gives 10
// levels.
UINT Texture::fullChain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}

uint64_t Texture::bytesOf(UINT width, UINT height, UINT levels, D3DFORMAT format) {
  uint64_t bytes = 0;
  for (UINT level = 0; level < levels; ++level) {
    // Widening the first factor makes the whole product 64-bit. An 8 by 2 texture with 4 levels
    // and 4-byte texels has 16 + 4 + 2 + 1 = 23 texels, so 92 bytes.
    bytes += uint64_t{std::max(width >> level, 1u)} * std::max(height >> level, 1u) * textureBytesPerPixel(format);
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
  // The surface describes itself as a surface, with a usage drawn from its kind; the lines after
  // it put the texture's own type and usage in place.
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
  // The reference is taken on the texture, matching the Release of the level, which is passed on
  // to the texture. Asking twice for a level gives the same pointer and two references.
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
  glBindTexture(GL_TEXTURE_2D, glName());
  // The pixels of targets exist only in GL, so there is nothing in memory to upload over them.
  if (isRenderTarget() || isDepthStencil()) return;
  for (UINT level = 0; level < levels_.size(); ++level) {
    if (changed_[level]) upload(level);
  }
}

uint32_t Texture::glName() {
  if (!name_) glGenTextures(1, &name_);
  // Storage is allocated once. Doing so binds the texture to GL_TEXTURE_2D, so the first call for
  // a target replaces the binding of the active unit.
  if ((isRenderTarget() || isDepthStencil()) && !targetStorage_) allocateTargetStorage();
  return name_;
}

void Texture::allocateTargetStorage() {
  const Surface& level = *levels_[0];
  const GLsizei width = static_cast<GLsizei>(level.width());
  const GLsizei height = static_cast<GLsizei>(level.height());
  glBindTexture(GL_TEXTURE_2D, name_);
  if (format_ == D3DFMT_D24S8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                 nullptr);
  } else if (format_ == D3DFMT_D16) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
  } else {
    const GLPixelFormat pixel = glPixelFormat(format_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glColorFormat(format_)), width, height, 0, pixel.format,
                 pixel.type, nullptr);
  }
  // Only level 0 gets storage. GL's default minifying filter expects mipmaps, so without a limit
  // on levels and a plain filter the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // The filter and level limit were just set behind setSampling's back, so its remembered values
  // no longer hold and the next call must send them all.
  samplingKnown_ = false;
  if (isDepthStencil()) {
    // Sampled, the depth is compared with the coordinate: 1 (in every channel) where it is no farther.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
  }
  targetStorage_ = true;
}

void Texture::setSampling(const Sampling& sampling) {
  const Sampling& held = sampling_;
  const bool known = samplingKnown_;
  // Sends a parameter only if it differs from the one last sent, or if nothing is known of the GL
  // state yet.
  auto set = [known](GLenum parameter, int now, int before) {
    if (!known || now != before) glTexParameteri(GL_TEXTURE_2D, parameter, now);
  };
  set(GL_TEXTURE_MIN_FILTER, sampling.minFilter, held.minFilter);
  set(GL_TEXTURE_MAG_FILTER, sampling.magFilter, held.magFilter);
  set(GL_TEXTURE_WRAP_S, sampling.wrapS, held.wrapS);
  set(GL_TEXTURE_WRAP_T, sampling.wrapT, held.wrapT);
  if (!known || !std::equal(std::begin(sampling.border), std::end(sampling.border), std::begin(held.border))) {
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, sampling.border);
  }
  set(GL_TEXTURE_BASE_LEVEL, sampling.baseLevel, held.baseLevel);
  set(GL_TEXTURE_MAX_LEVEL, sampling.maxLevel, held.maxLevel);
  // The held reference points at this member, so it may be overwritten only after the comparisons
  // above.
  sampling_ = sampling;
  samplingKnown_ = true;
}

void Texture::upload(UINT level) {
  const Surface& surface = *levels_[level];
  const GLPixelFormat pixel = glPixelFormat(format_);
  // GL would otherwise round rows up to 4 bytes: a row of 5 one-byte texels would be read as 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row length is counted in texels and tells GL to skip the padding: 64 two-byte texels with 8
  // bytes of padding make a pitch of 136, so 68 texels.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surface.pitch() / bytesPerPixel(format_)));
  // Rows go up in memory order: the platform's top row lies at t = 0, where its v = 0 reads.
  glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), pixel.internalFormat,
               static_cast<GLsizei>(surface.width()), static_cast<GLsizei>(surface.height()), 0, pixel.format,
               pixel.type, surface.pixels());
  // Both values go back to GL's defaults, since they are context state and would affect later
  // uploads elsewhere.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  changed_[level] = false;
}

}  // namespace D3D8Layer
