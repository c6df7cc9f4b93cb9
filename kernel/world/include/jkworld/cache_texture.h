// The render cache's texture objects: one per texture effect (and the cache's white texture), holding the
// renderer texture the effect fills. A texture starts with the coarse levels its effect loads at once and
// gains the finer ones one load request at a time while it is being drawn; one left undrawn for more than 50
// frames drops to the lowest priority, so that the driver may let it go. CacheRef counts the holders.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/geom_cache.h"
#include "jkworld/texture.h"

// A counted handle of a texture or shader object; the holder that drops the last count deletes it.
template <class T>
class CacheRef {
 public:
  CacheRef() = default;
  CacheRef(T* object) : object_(object) { take(); }
  CacheRef(const CacheRef& other) : object_(other.object_) { take(); }
  ~CacheRef() { drop(); }
  CacheRef& operator=(const CacheRef& other) { return *this = other.object_; }
  CacheRef& operator=(T* object) {
    if (object != object_) {
      T* previous = object_;
      object_ = object;
      take();
      if (previous && previous->dropUse() == 0) delete previous;
    }
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  void take() {
    if (object_) object_->takeUse();
  }
  void drop() {
    if (object_ && object_->dropUse() == 0) delete object_;
    object_ = nullptr;
  }

  T* object_ = nullptr;
};

class JKWORLD_API CacheTexture : public CacheObject {
 public:
  static constexpr int kIdleFrames = 50;

  // A texture of the effect over what its createRenderable made; registers itself as the effect's.
  CacheTexture(JtGeomCache* cache, JtTextureEffect* effect, TextureFill fill, bool hasAlpha, bool highPriority);
  // The cache's own texture, without effect.
  CacheTexture(JtGeomCache* cache, Draw::Texture* texture);
  ~CacheTexture() override;
  CacheTexture(const CacheTexture&) = delete;
  CacheTexture& operator=(const CacheTexture&) = delete;

  // Once a frame at most: counts the texture used and raises its priority; refills changed levels.
  virtual void markUsed();
  // Asks for the next finer levels: true when the driver has no room for them.
  virtual bool loadMoreLevels();

  // Called by the cache's tick: the Draw texture's level count is taken as present.
  void levelsPresent(unsigned int count) { levelsPresent_ = static_cast<uint8_t>(count); }
  // The priority dropped after the idle frames.
  void idle();
  // The level load asked for has arrived (or was given up).
  void levelsArrived() { loading_ = false; }

  Draw::Texture* texture() const { return fill_.texture.get(); }
  TextureFill& fill() { return fill_; }
  JtTextureEffect* effect() const { return effect_.valid() ? &*effect_ : nullptr; }
  unsigned int levelsPresent() const { return levelsPresent_; }
  unsigned int totalLevels() const { return totalLevels_; }
  unsigned int lowestLoadingLevel() const { return lowestLoadingLevel_; }
  bool loading() const { return loading_; }
  bool inUse() const { return inUse_; }
  bool hasAlpha() const { return hasAlpha_; }
  bool highPriority() const { return highPriority_; }
  int lastFrameUsed() const { return lastFrameUsed_; }

  void takeUse() { ++useCount_; }
  unsigned int dropUse() { return --useCount_; }
  unsigned int useCount() const { return useCount_; }

 protected:
  // True when the frame was not counted yet, and it is now.
  bool firstUseThisFrame();

 private:
  TextureFill fill_;
  JtProtector<JtTextureEffect> effect_;
  uint16_t useCount_ = 0;
  uint16_t lowestLoadingLevel_;
  uint8_t levelsPresent_;
  uint8_t totalLevels_;
  bool loading_ = false;
  bool inUse_ = false;
  bool hasAlpha_;
  bool highPriority_;
  int lastFrameUsed_ = -1;
};

// The texture of a camera texture effect: what the effect's camera sees, rendered into the texture's render
// target once per frame in which it is drawn.
class JKWORLD_API CacheCameraTexture : public CacheTexture {
 public:
  CacheCameraTexture(JtGeomCache* cache, JtTextureEffect* effect, TextureFill fill);

  void markUsed() override;
  bool loadMoreLevels() override { return false; }
};
