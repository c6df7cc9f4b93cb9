/*
 * Holds a material's colours, shininess, flags and two texture references as a stored object, and
 * keeps a cached shader in step with it. The shader pointer is transient: loaded() looks it up
 * again, colour and shininess changes are pushed to it at once, and clearUp() detaches it when the
 * surface goes away. Around loading, preLoad() asks for the textures, optimize() may set the alpha
 * mask flag from the pixels, and postLoad() passes on what can be released.
 */
#include "jkworld/surface.h"

#include "jimage/pixmap.h"
#include "jkstore/field_info.h"
#include "jkworld/cache_shader.h"
#include "jkworld/load_object.h"
#include "jkworld/texture.h"

namespace {

const JtKnowableDescription<JtSurface> kSurfaceKnowable("LJtStorable<JtSurface>;");

const uint32_t kDefaultFlags = JtSurface::kUseAmbient | JtSurface::kUseDiffuse;

// Whether every pixel, read from the top row down, is fully opaque or fully transparent.
bool onlyMaskAlpha(const Image::Pixmap& pixmap) {
  const Image::Format* format = pixmap.format();
  // Counting down with the test before the decrement keeps the unsigned row in range: a height of
  // 4 visits rows 3 to 0, and a height of 0 visits none.
  for (unsigned int y = pixmap.height(); y-- > 0;) {
    for (unsigned int x = 0; x < pixmap.width(); ++x) {
      const unsigned int alpha = format->getPixel(x, y, &pixmap).alpha();
      if (alpha != 0 && alpha != 255) return false;
    }
  }
  return true;
}

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtSurface, "LJtKnowable<JtSurface>;", JT_FIELD(JtSurface, flags_, "I"),
                        JT_FIELD(JtSurface, emissive_, "[4F"), JT_FIELD(JtSurface, ambient_, "[4F"),
                        JT_FIELD(JtSurface, diffuse_, "[4F"), JT_FIELD(JtSurface, specular_, "[4F"),
                        JT_FIELD(JtSurface, shininess_, "F"), JT_FIELD(JtSurface, texture_, "@LJtTextureEffect;"),
                        JT_FIELD(JtSurface, specularTexture_, "@LJtTextureEffect;"),
                        JT_FIELD_FLAGS(JtSurface, cacheObject_, "*LCacheShader;", FieldInfo::kTransient))

JtSurface::JtSurface()
    : flags_(kDefaultFlags),
      emissive_(0.0f, 0.0f, 0.0f, 1.0f),
      ambient_(1.0f, 1.0f, 1.0f, 1.0f),
      diffuse_(1.0f, 1.0f, 1.0f, 1.0f),
      specular_(0.3f, 0.3f, 0.3f, 1.0f),
      shininess_(15.0f),
      cacheObject_(nullptr) {}

JtSurface::JtSurface(const JtOIDRef<JtTextureEffect>& texture) : JtSurface() {
  if (texture.valid()) texture_ = texture;
}

JtSurface::JtSurface(JtRegBlank* blank) : JtKnowable<JtSurface>(blank), cacheObject_(nullptr) {}

// The cached shader belongs to one surface, so a copy starts with none, and copyFields() leaves it
// out so that assignment keeps the target's own.
JtSurface::JtSurface(const JtSurface& other) : JtKnowable<JtSurface>(other), cacheObject_(nullptr) {
  copyFields(other);
}

JtSurface& JtSurface::operator=(const JtSurface& other) {
  if (this == &other) return *this;
  JtKnowable<JtSurface>::operator=(other);
  copyFields(other);
  return *this;
}

JtSurface::~JtSurface() { clearUp(); }

void JtSurface::copyFields(const JtSurface& other) {
  flags_ = other.flags_;
  emissive_ = other.emissive_;
  ambient_ = other.ambient_;
  diffuse_ = other.diffuse_;
  specular_ = other.specular_;
  shininess_ = other.shininess_;
  texture_ = other.texture_;
  specularTexture_ = other.specularTexture_;
}

unsigned int JtSurface::texture(const JtOIDRef<JtTextureEffect>& texture) {
  texture_ = texture;
  modified(true);
  return 0;
}

unsigned int JtSurface::specularTexture(const JtOIDRef<JtTextureEffect>& texture) {
  specularTexture_ = texture;
  modified(true);
  return 0;
}

unsigned int JtSurface::setColor(Maths::Vec4<float>& field, const Maths::Vec4<float>& color) {
  field = color;
  modified(true);
  if (cacheObject_) cacheObject_->updateMaterial(*this);
  return 0;
}

unsigned int JtSurface::emissive(const Maths::Vec4<float>& color) { return setColor(emissive_, color); }

unsigned int JtSurface::ambient(const Maths::Vec4<float>& color) { return setColor(ambient_, color); }

unsigned int JtSurface::diffuse(const Maths::Vec4<float>& color) { return setColor(diffuse_, color); }

unsigned int JtSurface::specular(const Maths::Vec4<float>& color) { return setColor(specular_, color); }

unsigned int JtSurface::shininess(float shininess) {
  shininess_ = shininess;
  modified(true);
  if (cacheObject_) cacheObject_->updateMaterial(*this);
  return 0;
}

unsigned int JtSurface::setFlag(uint32_t bit, bool on) {
  flags_ = on ? flags_ | bit : flags_ & ~bit;
  modified(true);
  return 0;
}

unsigned int JtSurface::clampedTextureAddressing(bool on) {
  setFlag(kClampedTextureAddressing, on);
  if (!clampU() && !clampV()) {
    clampU(true);
    clampV(true);
  }
  return 0;
}

unsigned int JtSurface::cacheObject(CacheShader* shader) {
  cacheObject_ = shader;
  return 0;
}

void JtSurface::loaded() {
  JtKnowable<JtSurface>::loaded();
  JtGeomCache* cache = JtGeomCache::current();
  // The pointer is not stored, so a freshly loaded surface finds its shader by its own reference,
  // or has none when there is no current cache.
  cacheObject_ = cache ? cache->findShader(self()) : nullptr;
}

void JtSurface::clearUp() {
  CacheShader* shader = cacheObject_;
  // Both destroy() and the destructor come here; clearing the pointer first makes the second call
  // return early instead of removing the shader twice.
  cacheObject_ = nullptr;
  if (!shader) return;
  shader->surfaceGone();
  shader->cache()->removeShader(shader);
  // A shader that is still in use stays alive, already told that its surface is gone.
  if (shader->useCount() == 0) delete shader;
}

void JtSurface::preLoad(JtSimpleLoadObject* loader) {
  if (texture_.valid()) loader->loadDependency(texture_);
  if (specularTexture_.valid()) loader->loadDependency(specularTexture_);
}

unsigned int JtSurface::optimize() {
  if (!texture_.valid()) return 0;
  const JtProtector<JtTextureEffect> effect(texture_.demand());
  // The effect's own alpha test comes before the top level is read, so opaque textures skip the
  // pixel scan.
  if (!effect.valid() || !effect->hasAlpha()) return 0;
  const Utils::Ref<Image::Pixmap> top = effect->readTopLevel(nullptr);
  if (!top || !top->format() || !top->format()->hasAlpha()) return 0;
  // The flag is only ever set here, not cleared: one pixel of alpha 128 leaves it as it was.
  if (onlyMaskAlpha(*top)) alphaMask(true);
  return 0;
}

void JtSurface::postLoad(Utils::Vector<JtOIDRefBase>& releasable) {
  for (const JtOIDRef<JtTextureEffect>* effect : {&texture_, &specularTexture_}) {
    // Only a resident effect is pinned, so that collecting things to release does not bring a
    // texture back in.
    if (!effect->valid() || !effect->resident()) continue;
    JtProtector<JtTextureEffect> pinned(effect->demand());
    if (pinned.valid() && pinned->cacheObject()) pinned->postLoad(pinned->cacheObject()->fill(), releasable);
  }
  releasable.add(JtStorableBase::self());
}

unsigned int JtSurface::destroy() {
  clearUp();
  return JtKnowable<JtSurface>::destroy();
}
