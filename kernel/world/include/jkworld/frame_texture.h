// Two further texture effects. A frame texture shows one cell of a grid of animation frames laid out in
// another texture, rows x columns of them numbered row by row; which frame is held per body, so bodies
// sharing a surface can show different frames. A camera texture is filled by rendering a camera's view into
// a square render target of side 2^exponent.
#pragma once

#include <cstdint>
#include <memory>

#include "jkworld/texture.h"

class JtCameraInstance;

class JKWORLD_API JtFrameTexture : public JtTextureEffect {
  JT_WORLD_PACKED_MEMBERS(JtFrameTexture, 74015)

 public:
  // A new stored frame texture of no texture and a 1 x 1 grid.
  JtFrameTexture();
  // The blank prototype: no record, and nothing owned.
  explicit JtFrameTexture(JtRegBlank* blank);
  // The same stored frame texture, without frame numbers.
  JtFrameTexture(const JtFrameTexture& other);
  JtFrameTexture& operator=(const JtFrameTexture& other);
  ~JtFrameTexture() override;

  const JtOIDRef<JtTexture>& texture() const { return texture_; }
  // A stored grid of 0 rows or columns draws as 1.
  unsigned int rows() const { return rows_; }
  unsigned int columns() const { return columns_; }
  // The setters mark the frame texture modified and give 0; rows and columns of 0 or above 65535 are
  // refused with 0x80000003 raised.
  unsigned int texture(const JtOIDRef<JtTexture>& texture);
  unsigned int rows(unsigned int rows);
  unsigned int columns(unsigned int columns);

  // The body's frame; 0 for a body without one.
  unsigned int frame(const JtOIDRef<JtBody>& body) const;
  // Kept in memory only (16 bits): not marked modified. 0.
  unsigned int frame(const JtOIDRef<JtBody>& body, unsigned int frame);

  // Stores the object, and hands it on to the texture unless clearing it would load the texture.
  void cacheObject(CacheTexture* object) override;
  using JtTextureEffect::cacheObject;

  JtOIDRef<JtBitmap> mip(unsigned int level) override;
  unsigned int mipCount() override;
  unsigned int lowestAuthoredLevel() override;
  unsigned int lowestLoadingLevel() override;
  bool hasAlpha() override;
  bool changed() override;
  void changed(bool value) override;
  // The texture.
  void preLoad(JtSimpleLoadObject* loader) override;
  void postLoad(const TextureFill& fill, Utils::Vector<JtOIDRefBase>& release) override;
  void fillLevels(TextureFill& fill, unsigned int top, unsigned int bottom) override;
  unsigned int fillLevels(TextureFill& fill, unsigned int level, Image::Pixmap* pixmap) override;
  bool fillLevelsPartly(TextureFill& fill, unsigned int level, unsigned int bottom, unsigned int rows,
                        bool restart) override;
  void cleanUpLoading(TextureFill& fill) override;
  // The texture's renderer texture, made for this frame texture.
  bool createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) override;
  // Null: the frames are the texture's.
  Utils::Ref<Image::Pixmap> readTopLevel(Draw::Renderer* renderer) override;
  bool animated(const JtOIDRef<JtBody>&, const JtOIDRef<JtSurface>&) override { return true; }
  // Pushes the body's frame cell as the texture matrix.
  void startRendering(Draw::Renderer* renderer, const JtOIDRef<JtBody>& body,
                      const JtOIDRef<JtSurface>& surface) override;
  // The matrix of the body's cell: the cell's size as scale, its corner as translation (none for column 0
  // of row 0).
  Maths::Matrix4f frameMatrix(const JtOIDRef<JtBody>& body) const;

  JtOIDRef<JtFrameTexture> self() const { return JtOIDRef<JtFrameTexture>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  struct Frames;

  // The texture pinned for a forwarded call; empty without one.
  JtProtector<JtTexture> pinnedTexture() const;
  // The texture fills this frame texture's renderer texture.
  JtProtector<JtTexture> fillingTexture();

  JtOIDRef<JtTexture> texture_;
  uint16_t rows_;
  uint16_t columns_;
  std::unique_ptr<Frames> frames_;
};

class JKWORLD_API JtCameraTexture : public JtTextureEffect {
  JT_WORLD_PACKED_MEMBERS(JtCameraTexture, 77405)

 public:
  static constexpr unsigned int kTargetPriority = 2;

  // A new stored camera texture of no camera and exponent 0.
  JtCameraTexture();
  JtCameraTexture(const JtOIDRef<JtCameraInstance>& camera, unsigned int exponent);
  // The blank prototype: no record, and nothing owned.
  explicit JtCameraTexture(JtRegBlank* blank);
  JtCameraTexture(const JtCameraTexture& other) = default;
  JtCameraTexture& operator=(const JtCameraTexture& other) = default;
  ~JtCameraTexture() override = default;

  const JtOIDRef<JtCameraInstance>& camera() const { return camera_; }
  // Replaces the camera without marking the texture modified; 0.
  unsigned int camera(const JtOIDRef<JtCameraInstance>& camera);
  unsigned int exponent() const { return exponent_; }
  // The side of the render target, 2^exponent (exponents above 15 give 0).
  unsigned int targetSide() const;

  void cacheObject(CacheTexture* object) override { setCacheObject(object); }
  using JtTextureEffect::cacheObject;
  // The square render target and its texture into `fill`, the texture at residency priority 2; false when
  // the renderer makes none.
  bool createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) override;
  // Null: the camera's view is rendered into the target by the render cache, not here.
  Utils::Ref<Image::Pixmap> readTopLevel(Draw::Renderer* renderer) override;
  bool hasAlpha() override { return false; }
  JtOIDRef<JtBitmap> mip(unsigned int) override { return JtOIDRef<JtBitmap>(); }
  bool animated(const JtOIDRef<JtBody>&, const JtOIDRef<JtSurface>&) override { return false; }
  unsigned int mipCount() override { return 1; }
  unsigned int lowestAuthoredLevel() override { return 0; }
  unsigned int lowestLoadingLevel() override { return 0; }
  bool changed() override { return false; }
  void changed(bool) override {}
  // The camera instance.
  void preLoad(JtSimpleLoadObject* loader) override;
  void endRendering(Draw::Renderer*) override {}
  void postLoad(const TextureFill&, Utils::Vector<JtOIDRefBase>&) override {}
  void fillLevels(TextureFill&, unsigned int, unsigned int) override {}
  unsigned int fillLevels(TextureFill&, unsigned int, Image::Pixmap*) override { return 0; }
  bool fillLevelsPartly(TextureFill&, unsigned int, unsigned int, unsigned int, bool) override { return false; }
  void cleanUpLoading(TextureFill&) override {}

  JtOIDRef<JtCameraTexture> self() const { return JtOIDRef<JtCameraTexture>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  JtOIDRef<JtCameraInstance> camera_;
  uint32_t exponent_;
};
