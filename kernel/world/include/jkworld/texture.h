// Texture effects: what a surface draws with, anything that can become a renderer texture. JtTexture is the
// ordinary one, made of mip levels held as bitmaps (level L is 2^L pixels on a side; every level has the top
// level's format type). A renderer texture is filled level by level in bounded steps while the world runs:
// the lowest authored level is read whole and every level below it is made by 2:1 reduction, then each level
// above it is read a row budget at a time. A texture may be animated per (body, surface) by a playback whose
// tracks 0, 1 and 2 drive the translation, rotation and scale of the texture matrix.
#pragma once

#include <cstdint>
#include <memory>

#include "jdraw/buffer.h"
#include "jdraw/texture.h"
#include "jkworld/bitmap.h"
#include "jkworld/export.h"
#include "jkworld/playback.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class CacheTexture;
class JtBody;
class JtSimpleLoadObject;
class JtSurface;

namespace Draw {
class Renderer;
}

// A level read that takes more than one step: the image reader, the pixmap it reads into (a locked level of
// the renderer texture, or one in memory when that level could not be locked), the locked level and the
// renderer texture's level count when the read began.
struct JKWORLD_API TextureLoadState {
  Utils::Ref<Image::Source> reader;
  Utils::Ref<Image::Pixmap> target;
  // Whether the target is the locked level: level 0 is a level too.
  bool locked = false;
  unsigned int lockedLevel = 0;
  unsigned int levelCount = 0;
};

// What the level operations of an effect work on: the renderer texture, the loading flag and the read that
// is under way; for a camera texture also the render target that holds the texture. The render cache's
// texture object keeps one for its effect.
struct JKWORLD_API TextureFill {
  Utils::Ref<Draw::Texture> texture;
  Utils::Ref<Draw::Buffer> target;
  bool loading = false;
  std::unique_ptr<TextureLoadState> state;
};

class JKWORLD_API JtTextureEffect : public JtKnowable<JtTextureEffect> {
  JT_WORLD_ABSTRACT_MEMBERS(JtTextureEffect, 565)

 public:
  JtTextureEffect();
  // The blank prototype: no record, and nothing owned.
  explicit JtTextureEffect(JtRegBlank* blank);
  JtTextureEffect(const JtTextureEffect& other);
  JtTextureEffect& operator=(const JtTextureEffect& other);
  ~JtTextureEffect() override = default;

  // The render cache's texture made from this effect, or null; set and cleared by that object, never stored.
  CacheTexture* cacheObject() const { return cacheObject_; }
  virtual void cacheObject(CacheTexture* object) = 0;
  virtual bool hasAlpha() = 0;
  // Makes the renderer texture into `fill` and fills the levels it loads; false, and nothing made, when the
  // effect has nothing to show.
  virtual bool createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) = 0;
  // Around a draw of the body with the surface, for the bodies for which `animated` is true: pushes the
  // renderer's texture matrix, and pops it.
  virtual void startRendering(Draw::Renderer* renderer, const JtOIDRef<JtBody>& body,
                              const JtOIDRef<JtSurface>& surface);
  virtual void endRendering(Draw::Renderer* renderer);
  // The bitmap of level L; null at or beyond the level count.
  virtual JtOIDRef<JtBitmap> mip(unsigned int level) = 0;
  virtual bool animated(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) = 0;
  virtual unsigned int mipCount() = 0;
  // The smallest level that has a bitmap; kNoLevel when none has.
  virtual unsigned int lowestAuthoredLevel() = 0;
  // The highest level loaded when the renderer texture is made.
  virtual unsigned int lowestLoadingLevel() = 0;
  virtual Utils::Ref<Image::Pixmap> readTopLevel(Draw::Renderer* renderer) = 0;
  // Set when the levels were reassigned while a renderer texture exists.
  virtual void changed(bool value) = 0;
  virtual bool changed() = 0;
  // Asks the load request for what the effect is drawn from.
  virtual void preLoad(JtSimpleLoadObject* loader) = 0;
  // Adds what the world may release now that the renderer texture holds the levels: the clips' packets and
  // the bitmaps of the levels in memory, then the effect.
  virtual void postLoad(const TextureFill& fill, Utils::Vector<JtOIDRefBase>& release) = 0;
  // Reads `top` whole and makes the levels down to `bottom` from it.
  virtual void fillLevels(TextureFill& fill, unsigned int top, unsigned int bottom) = 0;
  // Writes the pixmap into the level and makes every level below it from it: 0; 0x80000003 raised for a
  // pixmap of another format type or of another size than the level's.
  virtual unsigned int fillLevels(TextureFill& fill, unsigned int level, Image::Pixmap* pixmap) = 0;
  // One step of reading level L, at most `rows` rows (0: all), then making the levels down to `bottom` from
  // it; true while the caller must call again with the same values.
  virtual bool fillLevelsPartly(TextureFill& fill, unsigned int level, unsigned int bottom, unsigned int rows,
                                bool restart) = 0;
  // Abandons a read under way.
  virtual void cleanUpLoading(TextureFill& fill) = 0;

  static constexpr unsigned int kNoLevel = 0xFFFFFFFFu;

 protected:
  void setCacheObject(CacheTexture* object) { cacheObject_ = object; }

 private:
  CacheTexture* cacheObject_;
};

class JKWORLD_API JtTexture : public JtTextureEffect {
  JT_WORLD_PACKED_MEMBERS(JtTexture, 71755)

 public:
  static constexpr uint8_t kChanged = 0x1;

  // A new stored texture of no levels, or of that many levels (at most 255), none of them authored yet.
  JtTexture();
  explicit JtTexture(unsigned int levels);
  // The blank prototype: no record, and nothing owned.
  explicit JtTexture(JtRegBlank* blank);
  // The same stored texture, without animations.
  JtTexture(const JtTexture& other);
  JtTexture& operator=(const JtTexture& other);
  // The bitmaps of the levels leave memory with the texture.
  ~JtTexture() override;

  unsigned int mipCount() override { return levelCount_; }
  unsigned int topDim() const { return levelCount_ ? 1u << (levelCount_ - 1) : 0; }
  Image::Format::Type type() const { return static_cast<Image::Format::Type>(type_); }
  void cacheObject(CacheTexture* object) override { setCacheObject(object); }
  using JtTextureEffect::cacheObject;
  bool changed() override { return (flags_ & kChanged) != 0; }
  void changed(bool value) override;
  // Not marked modified.
  void lowestLoadingLevel(unsigned int level) { lowestLoadingLevel_ = static_cast<uint8_t>(level); }
  unsigned int lowestLoadingLevel() override;
  unsigned int lowestAuthoredLevel() override;
  bool hasAlpha() override;

  JtOIDRef<JtBitmap> mip(unsigned int level) override;
  // Assigns level L (below the level count) whatever follows; the top level sets the format type. A lower
  // level whose format type differs from the top level's is logged under "texture" and 0x80000003 raised.
  unsigned int mip(unsigned int level, const JtOIDRef<JtBitmap>& bitmap);

  bool createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) override;
  Utils::Ref<Image::Pixmap> readTopLevel(Draw::Renderer* renderer) override;
  // The levels from the lowest authored one to the lowest loading one.
  void preLoad(JtSimpleLoadObject* loader) override;
  void postLoad(const TextureFill& fill, Utils::Vector<JtOIDRefBase>& release) override;
  void fillLevels(TextureFill& fill, unsigned int top, unsigned int bottom) override;
  unsigned int fillLevels(TextureFill& fill, unsigned int level, Image::Pixmap* pixmap) override;
  bool fillLevelsPartly(TextureFill& fill, unsigned int level, unsigned int bottom, unsigned int rows,
                        bool restart) override;
  void cleanUpLoading(TextureFill& fill) override;

  // Binds the playback to the (body, surface) pair, registering its three tracks once; a null playback
  // keeps the entry, not animated. 0.
  unsigned int setPlayback(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface,
                           const JtOIDRef<JtPlayback>& playback);
  JtOIDRef<JtPlayback> playback(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) const;
  bool animated(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) override;
  // Pushes the pair's texture matrix (identity when its playback has no track data).
  void startRendering(Draw::Renderer* renderer, const JtOIDRef<JtBody>& body,
                      const JtOIDRef<JtSurface>& surface) override;
  // The pair's texture matrix: rotation, translation and scale from the playback's tracks at its time.
  Maths::Matrix4f textureMatrix(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) const;

  // The step-wise fill that createRenderable runs over a renderer texture holding levels up to `loading`,
  // from the lowest authored level; polls the cooperative tasks before each step above it.
  void fillFrom(TextureFill& fill, unsigned int loading);
  // Rows of level L read in one step: 2^(14 - L) above level 6, 0 (all) below.
  static unsigned int rowBudget(unsigned int level);

  JtOIDRef<JtTexture> self() const { return JtOIDRef<JtTexture>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  struct Animations;

  // The reader of level L's bitmap when it fits the level (2^L square); null otherwise, logged for a size
  // that does not fit.
  Utils::Ref<Image::Source> levelReader(unsigned int level);
  void copyStored(const JtTexture& other);

  uint8_t levelCount_;
  uint8_t flags_;
  uint8_t type_;
  uint8_t lowestLoadingLevel_;
  Utils::Vector<JtOIDRef<JtBitmap>> levels_;
  std::unique_ptr<Animations> animations_;
};
