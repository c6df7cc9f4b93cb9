/*
 * Gives handles access to textures, which hold one bitmap per level, and to frame textures, which
 * divide a texture into rows and columns of cells. Calls pin the world's object by its class and
 * resolve any handle passed in before changing anything. A handle of the wrong kind thus ends in
 * an empty handle, 0 or kFailure. One default texture is shared by the whole process and is not
 * put in a database.
 */
#include "jserver/texture.h"

#include "jkworld/bitmap.h"
#include "jkworld/body.h"
#include "jkworld/frame_texture.h"
#include "jkworld/surface.h"
#include "jkworld/texture.h"
#include "jserver/playback.h"
#include "jserver/shader.h"
#include "kernel_object.h"
#include "kind_lookup.h"

namespace J {

namespace {

constexpr unsigned int kMostCells = 65535;

JtProtector<JtTexture> textureOf(const ObjectBase& texture) {
  return kernelObject<JtTexture>(texture, Texture::classType());
}

JtProtector<JtFrameTexture> frameTextureOf(const ObjectBase& frameTexture) {
  return kernelObject<JtFrameTexture>(frameTexture, FrameTexture::classType());
}

bool cellsValid(unsigned int cells) { return cells != 0 && cells <= kMostCells; }

// Made once, in memory only, and kept for the life of the process.
ObjectBase::Impl* defaultTextureRecord() {
  // A function-local static is initialised once, even with several threads calling. The protector
  // holds the new texture until the record has been made from its reference.
  static ObjectBase::Impl* const record = [] {
    JtProtector<JtTexture> texture(new JtTexture(1));
    return ObjectBase::Impl::of(texture->JtStorableBase::self());
  }();
  return record;
}

}  // namespace

Texture Texture::create(const char* name, unsigned int levels, const Database& database) {
  // Zero levels are refused as well as too many, so a texture made here has a level 0.
  if (levels == 0 || levels > kMostLevels) return Texture();
  return Texture(recordOfNew(new JtTexture(levels), name, database));
}

Texture Texture::defaultTexture() {
  ObjectBase::Impl* record = defaultTextureRecord();
  // Takes one more count for the handle returned, since the same record is handed out again at the
  // next call.
  record->acquire();
  return Texture(record);
}

unsigned int Texture::levels() const {
  const JtProtector<JtTexture> pin = textureOf(*this);
  return pin.valid() ? pin->mipCount() : 0;
}

Bitmap Texture::level(unsigned int level) const {
  const JtProtector<JtTexture> pin = textureOf(*this);
  return pin.valid() && level < pin->mipCount() ? handleOf<Bitmap>(pin->mip(level)) : Bitmap();
}

// The bitmap must resolve, so a level can't be cleared by passing an empty handle. The level
// number goes to the world, whose answer is returned.
unsigned int Texture::setLevel(unsigned int level, const Bitmap& bitmap) {
  const JtProtector<JtTexture> pin = textureOf(*this);
  const JtOIDRef<JtBitmap> stored = referenceOf<JtBitmap>(bitmap, Bitmap::classType());
  if (!pin.valid() || !stored.valid()) return kFailure;
  return pin->mip(level, stored);
}

unsigned int Texture::lowestLoadLevel() const {
  const JtProtector<JtTexture> pin = textureOf(*this);
  return pin.valid() ? pin->lowestLoadingLevel() : 0;
}

unsigned int Texture::setLowestLoadLevel(unsigned int level) {
  const JtProtector<JtTexture> pin = textureOf(*this);
  // The level must be one the texture has: with four levels, 0 to 3 are accepted.
  if (!pin.valid() || level >= pin->mipCount()) return kFailure;
  pin->lowestLoadingLevel(level);
  // The change is marked by hand so that the store knows of it; the refusals above return before
  // the mark.
  pin->modified(true);
  return 0;
}

FrameTexture FrameTexture::create(const char* name, const Texture& texture, unsigned int rows, unsigned int columns,
                                  const Database& database) {
  const JtOIDRef<JtTexture> grid = referenceOf<JtTexture>(texture, Texture::classType());
  // Checked before the allocation below, so a refusal has nothing to free. Rows and columns must
  // each lie between 1 and 65535.
  if (!grid.valid() || !cellsValid(rows) || !cellsValid(columns)) return FrameTexture();
  JtFrameTexture* made = new JtFrameTexture;
  // The fields are filled in before recordOfNew() takes the object, so it is complete when it gets
  // its name and database.
  made->texture(grid);
  made->rows(rows);
  made->columns(columns);
  return FrameTexture(recordOfNew(made, name, database));
}

Texture FrameTexture::texture() const {
  const JtProtector<JtFrameTexture> pin = frameTextureOf(*this);
  return pin.valid() ? handleOf<Texture>(pin->texture()) : Texture();
}

unsigned int FrameTexture::rows() const {
  const JtProtector<JtFrameTexture> pin = frameTextureOf(*this);
  return pin.valid() ? pin->rows() : 0;
}

unsigned int FrameTexture::columns() const {
  const JtProtector<JtFrameTexture> pin = frameTextureOf(*this);
  return pin.valid() ? pin->columns() : 0;
}

unsigned int FrameTexture::setTexture(const Texture& texture) {
  const JtProtector<JtFrameTexture> pin = frameTextureOf(*this);
  const JtOIDRef<JtTexture> grid = referenceOf<JtTexture>(texture, Texture::classType());
  // An empty or wrong texture handle is refused, so the frame texture keeps the grid it had.
  return pin.valid() && grid.valid() ? pin->texture(grid) : kFailure;
}

unsigned int FrameTexture::setRows(unsigned int rows) {
  const JtProtector<JtFrameTexture> pin = frameTextureOf(*this);
  return pin.valid() ? pin->rows(rows) : kFailure;
}

unsigned int FrameTexture::setColumns(unsigned int columns) {
  const JtProtector<JtFrameTexture> pin = frameTextureOf(*this);
  return pin.valid() ? pin->columns(columns) : kFailure;
}

// Sets the playback for this texture as used by one instance with one shader; the world receives
// all three references together.
unsigned int Texture::setPlayback(const Instance& instance, const Shader& shader, const Playback& playback) {
  const JtOIDRef<JtBody> body = referenceOf<JtBody>(instance, Instance::classType());
  const JtOIDRef<JtSurface> surface = referenceOf<JtSurface>(shader, Shader::classType());
  const JtOIDRef<JtPlayback> player = referenceOf<JtPlayback>(playback, Playback::classType());
  // An empty playback handle is allowed and reaches the world as a null reference. A handle that
  // is valid but does not resolve to a JtPlayback is refused, so that a mistake is not taken for
  // an empty one.
  if (!body.valid() || !surface.valid() || (playback.valid() && !player.valid())) return kFailure;
  const JtProtector<JtTexture> texture = kernelObject<JtTexture>(*this, classType());
  return texture.valid() ? texture->setPlayback(body, surface, player) : kFailure;
}

}  // namespace J
