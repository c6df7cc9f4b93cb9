/*
 * Implements two texture effects. One wraps another texture and shows a single cell of a grid laid
 * over it, chosen separately for each body; it passes loading and filling on to the wrapped
 * texture and selects the cell by pushing a texture matrix. The other names a camera and supplies
 * a square render target whose side is a power of two. Both store only their settings: the frame
 * chosen for a body is not packed.
 */
#include "jkworld/frame_texture.h"

#include <map>

#include "jdraw/renderer.h"
#include "jkworld/camera_instance.h"
#include "jkworld/load_object.h"
#include "jutils/result.h"

namespace {

constexpr unsigned int kInvalidArgument = 0x80000003u;
constexpr unsigned int kGenericFailure = 0x80000000u;
// The largest side of a render target: the image library's sizes are 16-bit.
constexpr unsigned int kLargestExponent = 15;

// A grid size of 1 to 65535 fits; anything else is refused, raised.
bool gridSizeFits(unsigned int size) { return size >= 1 && size <= 0xFFFFu; }

}  // namespace

struct JtFrameTexture::Frames {
  // Keyed by the body's identifier, so bodies that share the effect can show different frames.
  std::map<OID, uint16_t> byBody;
};

JT_WORLD_REGISTER_PACKED(JtFrameTexture)
JT_WORLD_REGISTER_PACKED(JtCameraTexture)

JtFrameTexture::JtFrameTexture() : rows_(1), columns_(1) {}

JtFrameTexture::JtFrameTexture(JtRegBlank* blank) : JtTextureEffect(blank), rows_(1), columns_(1) {}

// The chosen frames are not copied, so a copy starts with every body at frame 0.
JtFrameTexture::JtFrameTexture(const JtFrameTexture& other)
    : JtTextureEffect(other), texture_(other.texture_), rows_(other.rows_), columns_(other.columns_) {}

JtFrameTexture& JtFrameTexture::operator=(const JtFrameTexture& other) {
  // The base part is assigned first. The target keeps its own chosen frames, since frames_ is not
  // assigned.
  JtTextureEffect::operator=(other);
  texture_ = other.texture_;
  rows_ = other.rows_;
  columns_ = other.columns_;
  return *this;
}

JtFrameTexture::~JtFrameTexture() = default;

unsigned int JtFrameTexture::texture(const JtOIDRef<JtTexture>& texture) {
  texture_ = texture;
  modified(true);
  return 0;
}

unsigned int JtFrameTexture::rows(unsigned int rows) {
  // A refused size leaves the old one in place and does not mark the effect as modified.
  if (!gridSizeFits(rows)) return Utils::raiseError(kInvalidArgument);
  rows_ = static_cast<uint16_t>(rows);
  modified(true);
  return 0;
}

unsigned int JtFrameTexture::columns(unsigned int columns) {
  if (!gridSizeFits(columns)) return Utils::raiseError(kInvalidArgument);
  columns_ = static_cast<uint16_t>(columns);
  modified(true);
  return 0;
}

unsigned int JtFrameTexture::frame(const JtOIDRef<JtBody>& body) const {
  // The map exists only once a frame has been set; until then, and for a body not in it, the frame
  // is 0.
  if (!frames_) return 0;
  const auto found = frames_->byBody.find(body.oid());
  return found == frames_->byBody.end() ? 0 : found->second;
}

unsigned int JtFrameTexture::frame(const JtOIDRef<JtBody>& body, unsigned int frame) {
  if (!frames_) frames_.reset(new Frames);
  // Frames are not part of what pack writes, and modified is not called for them.
  frames_->byBody[body.oid()] = static_cast<uint16_t>(frame);
  return 0;
}

void JtFrameTexture::cacheObject(CacheTexture* object) {
  setCacheObject(object);
  // A null object only clears the link, so it is passed on only if the wrapped texture is already
  // resident; clearing alone does not cause a load.
  if (!texture_.valid() || (!object && !texture_.resident())) return;
  const JtProtector<JtTexture> texture(texture_.demand());
  if (texture.valid()) texture->cacheObject(object);
}

JtProtector<JtTexture> JtFrameTexture::pinnedTexture() const { return JtProtector<JtTexture>(texture_.demand()); }

JtProtector<JtTexture> JtFrameTexture::fillingTexture() {
  // Passes the current cache object on again before filling, because the wrapped texture may have
  // been set or loaded since the object was assigned.
  cacheObject(cacheObject());
  return pinnedTexture();
}

// Like the other queries below, this pins the wrapped texture only for the call and falls back to
// an empty answer when it cannot be pinned.
JtOIDRef<JtBitmap> JtFrameTexture::mip(unsigned int level) {
  const JtProtector<JtTexture> texture = pinnedTexture();
  return texture.valid() ? texture->mip(level) : JtOIDRef<JtBitmap>();
}

unsigned int JtFrameTexture::mipCount() {
  const JtProtector<JtTexture> texture = pinnedTexture();
  return texture.valid() ? texture->mipCount() : 0;
}

unsigned int JtFrameTexture::lowestAuthoredLevel() {
  const JtProtector<JtTexture> texture = pinnedTexture();
  // kNoLevel stands for "no texture" here, as 0 could be mistaken for a real level.
  return texture.valid() ? texture->lowestAuthoredLevel() : kNoLevel;
}

unsigned int JtFrameTexture::lowestLoadingLevel() {
  const JtProtector<JtTexture> texture = pinnedTexture();
  return texture.valid() ? texture->lowestLoadingLevel() : kNoLevel;
}

bool JtFrameTexture::hasAlpha() {
  const JtProtector<JtTexture> texture = pinnedTexture();
  return texture.valid() && texture->hasAlpha();
}

bool JtFrameTexture::changed() {
  const JtProtector<JtTexture> texture = pinnedTexture();
  return texture.valid() && texture->changed();
}

void JtFrameTexture::preLoad(JtSimpleLoadObject* loader) {
  // The wrapped texture is loaded as a dependency, and an unset reference asks for nothing.
  if (texture_.valid()) loader->loadDependency(texture_);
}

void JtCameraTexture::preLoad(JtSimpleLoadObject* loader) {
  if (camera_.valid()) loader->loadDependency(camera_);
}

void JtFrameTexture::changed(bool value) {
  // The changed mark is kept on the wrapped texture, not on the effect, so effects that wrap the
  // same texture share it.
  const JtProtector<JtTexture> texture = pinnedTexture();
  if (texture.valid()) texture->changed(value);
}

void JtFrameTexture::postLoad(const TextureFill& fill, Utils::Vector<JtOIDRefBase>& release) {
  const JtProtector<JtTexture> texture = pinnedTexture();
  if (texture.valid()) texture->postLoad(fill, release);
}

void JtFrameTexture::fillLevels(TextureFill& fill, unsigned int top, unsigned int bottom) {
  const JtProtector<JtTexture> texture = pinnedTexture();
  if (texture.valid()) texture->fillLevels(fill, top, bottom);
}

unsigned int JtFrameTexture::fillLevels(TextureFill& fill, unsigned int level, Image::Pixmap* pixmap) {
  const JtProtector<JtTexture> texture = pinnedTexture();
  // The failure code is returned without being raised, unlike the invalid grid sizes above.
  return texture.valid() ? texture->fillLevels(fill, level, pixmap) : kGenericFailure;
}

bool JtFrameTexture::fillLevelsPartly(TextureFill& fill, unsigned int level, unsigned int bottom, unsigned int rows,
                                      bool restart) {
  // The steps that do the filling use fillingTexture, so the wrapped texture has the cache object
  // before its own method runs.
  const JtProtector<JtTexture> texture = fillingTexture();
  return texture.valid() && texture->fillLevelsPartly(fill, level, bottom, rows, restart);
}

void JtFrameTexture::cleanUpLoading(TextureFill& fill) {
  const JtProtector<JtTexture> texture = fillingTexture();
  if (texture.valid()) texture->cleanUpLoading(fill);
}

bool JtFrameTexture::createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) {
  const JtProtector<JtTexture> texture = fillingTexture();
  return texture.valid() && texture->createRenderable(renderer, purpose, fill);
}

Utils::Ref<Image::Pixmap> JtFrameTexture::readTopLevel(Draw::Renderer*) { return nullptr; }

Maths::Matrix4f JtFrameTexture::frameMatrix(const JtOIDRef<JtBody>& body) const {
  // unpack accepts a stored zero, which the setters refuse, so zero counts as one here to avoid
  // dividing by it.
  const unsigned int columns = columns_ ? columns_ : 1;
  const unsigned int rows = rows_ ? rows_ : 1;
  const float su = 1.0f / static_cast<float>(columns);
  const float sv = 1.0f / static_cast<float>(rows);
  const unsigned int f = frame(body);
  // Frames run along a row and then on to the next. With 4 columns and 2 rows, frame 6 lies in
  // column 2 of row 1, which gives u = 2 * 0.25 = 0.5 and v = 1 * 0.5 = 0.5.
  const float u = static_cast<float>(f % columns) * su;
  const float v = static_cast<float>(f / columns) * sv;
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  matrix.setflags(Maths::kNonUniformlyScaled);
  // The scale shrinks the full 0 to 1 texture range to one cell, and the offset below moves it to
  // the chosen one.
  matrix[0][0] = su;
  matrix[1][1] = sv;
  if (u != 0.0f || v != 0.0f) matrix.position(Maths::Vec3<float>(u, v, 0.0f));
  return matrix;
}

void JtFrameTexture::startRendering(Draw::Renderer* renderer, const JtOIDRef<JtBody>& body,
                                    const JtOIDRef<JtSurface>&) {
  cacheObject(cacheObject());
  // The matrix is pushed and not popped here, so the texture matrix stack is one deeper on return.
  // Without a renderer only the cache object is passed on.
  if (renderer) renderer->pushMatrix(Draw::kTextureMatrix, frameMatrix(body));
}

unsigned int JtFrameTexture::pack(DStream& stream) const {
  stream.put(texture_);
  stream.put(static_cast<unsigned short>(rows_));
  return stream.put(static_cast<unsigned short>(columns_));
}

unsigned int JtFrameTexture::unpack(DStream& stream) {
  JtOIDRef<JtTexture> texture;
  unsigned short rows = 1, columns = 1;
  unsigned int result = stream.get(texture);
  if (result == 0) result = stream.get(rows);
  if (result == 0) result = stream.get(columns);
  if (result != 0) return result;
  // All three fields are replaced together after a complete read, so a failed one keeps the old
  // texture and grid.
  texture_ = texture;
  rows_ = rows;
  columns_ = columns;
  return 0;
}

JtCameraTexture::JtCameraTexture() : exponent_(0) {}

JtCameraTexture::JtCameraTexture(const JtOIDRef<JtCameraInstance>& camera, unsigned int exponent)
    : camera_(camera), exponent_(exponent) {}

JtCameraTexture::JtCameraTexture(JtRegBlank* blank) : JtTextureEffect(blank), exponent_(0) {}

unsigned int JtCameraTexture::camera(const JtOIDRef<JtCameraInstance>& camera) {
  camera_ = camera;
  return 0;
}

unsigned int JtCameraTexture::targetSide() const {
  // An exponent of 8 gives a side of 256, and the largest, 15, gives 32768. Anything above gives
  // 0, which also keeps the shift within the width of the type.
  return exponent_ <= kLargestExponent ? 1u << exponent_ : 0;
}

bool JtCameraTexture::createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose, TextureFill& fill) {
  const unsigned int side = targetSide();
  // A side of 0 marks an exponent out of range, so no target is requested for it.
  if (!renderer || side == 0) return false;
  Draw::Texture* texture = nullptr;
  fill.target = renderer->createTextureBuffer(side, side, 16, &texture);
  if (!fill.target || !texture) {
    // Target and texture are needed together. If either is missing, the target is given up so that
    // fill does not keep half of the pair.
    fill.target = nullptr;
    return false;
  }
  texture->setPriority(static_cast<int>(kTargetPriority));
  // Set only on success, so a failed call leaves fill.texture as the caller had it.
  fill.texture = texture;
  return true;
}

Utils::Ref<Image::Pixmap> JtCameraTexture::readTopLevel(Draw::Renderer*) { return nullptr; }

unsigned int JtCameraTexture::pack(DStream& stream) const {
  stream.put(camera_);
  return stream.put(exponent_);
}

unsigned int JtCameraTexture::unpack(DStream& stream) {
  JtOIDRef<JtCameraInstance> camera;
  unsigned int exponent = 0;
  unsigned int result = stream.get(camera);
  if (result == 0) result = stream.get(exponent);
  if (result != 0) return result;
  camera_ = camera;
  // The exponent is taken as stored; its range is tested in targetSide when a target is created.
  exponent_ = exponent;
  return 0;
}
