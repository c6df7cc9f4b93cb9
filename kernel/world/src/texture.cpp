/*
 * Loads mipmapped textures from bitmaps into renderer textures and keeps their animated matrices.
 * Level n is a square of side 2^n, so level 0 is the smallest. createRenderable() picks a format
 * and makes the texture; fillFrom() then runs fillLevelsPartly() for the lowest authored level and
 * everything below it, and afterwards for the higher levels in row-limited steps, with the
 * TextureFill carrying the state between them. setPlayback() binds playbacks by body and surface,
 * and textureMatrix() reads their tracks for rendering. postLoad() hands the resident bitmaps over
 * for release.
 */
#include "jkworld/texture.h"

#include "jkworld/load_object.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <map>
#include <vector>

#include "jdraw/renderer.h"
#include "jkstore/field_info.h"
#include "jkstore/oid_info.h"
#include "jmaths/quat4f.h"
#include "jsys/coop.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

constexpr unsigned int kGenericFailure = 0x80000000u;
constexpr unsigned int kInvalidArgument = 0x80000003u;
// A level above this is read a row budget at a time.
constexpr unsigned int kWholeLevels = 6;
// Pixels of one step: 2^14.
constexpr unsigned int kStepBits = 14;
// Levels of a texture: sides up to 2^15 fit the image library's 16-bit sizes.
constexpr unsigned int kLevelLimit = 16;

void logTexture(int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Utils::Log::theLog()->vprint(Utils::MessageClass::Error, "texture", -3, "kernel/world/texture", line, format,
                               args);
  va_end(args);
}

// The levels a fill locked, unlocked together when it ends.
class LevelLocks {
 public:
  explicit LevelLocks(Draw::Texture* texture) : texture_(texture) {}
  ~LevelLocks() {
    for (unsigned int level : levels_) texture_->unlockLevel(level);
  }
  LevelLocks(const LevelLocks&) = delete;
  LevelLocks& operator=(const LevelLocks&) = delete;

  // The level's pixels, recorded for the unlock; null when it refuses to lock.
  Image::Pixmap* lock(unsigned int level) {
    Image::Pixmap* pixels = texture_->lockLevel(level);
    if (pixels) adopt(level);
    return pixels;
  }
  // Takes over a level that was locked elsewhere, as fillLevelsPartly() does with the lock it held
  // across its steps, so that it is unlocked with the others.
  void adopt(unsigned int level) { levels_.push_back(level); }
  bool any() const { return !levels_.empty(); }

 private:
  Draw::Texture* texture_;
  std::vector<unsigned int> levels_;
};

// Makes the levels below `from` down to `bottom`, each the 2:1 reduction of the one above, starting from
// `current`. Levels that refuse to lock are made in memory while no level was locked yet; once one was, the
// first refusal ends the walk.
void fillDown(Image::Pixmap* current, unsigned int from, unsigned int bottom, LevelLocks& locks) {
  Utils::Ref<Image::Pixmap> scratch;
  // The decrement follows the test, so `from` itself is not made: from 5 down to 3 makes levels 4
  // and 3, and equal bounds make nothing.
  for (unsigned int level = from; level-- > bottom;) {
    const bool lockedBefore = locks.any();
    Utils::Ref<Image::Pixmap> made;
    Image::Pixmap* target = locks.lock(level);
    if (!target) {
      if (lockedBefore) return;
      // Halving stops at one pixel: a side of 8 gives 4, and a side of 1 stays 1 where plain
      // division would give 0.
      made = new Image::Pixmap(std::max(1u, current->width() / 2), std::max(1u, current->height() / 2),
                               current->format());
      target = made.get();
    }
    current->copyTo(target);
    current = target;
    // Keeps an in-memory level alive as the source of the next copy. The previous one is let go
    // only here, after it has been copied from.
    scratch = made;
  }
}

Maths::Quat4f normalised(const Maths::Vec4<float>& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A quaternion of length zero cannot be scaled to unit length, so it becomes the identity
  // rotation instead of a division by zero.
  if (length == 0.0f) return Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f);
  return Maths::Quat4f(q.x / length, q.y / length, q.z / length, q.w / length);
}

}  // namespace

// The animation bindings of one texture, by body and surface.
struct JtTexture::Animations {
  struct Key {
    OID body;
    OID surface;
    // Orders by body first and compares surfaces only when the bodies are equal, which gives the
    // map a consistent order over both parts.
    bool operator<(const Key& other) const {
      const int byBody = body.compare(other.body);
      return byBody != 0 ? byBody < 0 : surface.compare(other.surface) < 0;
    }
  };

  // A bound playback, pinned, and the three tracks registered with it: translation, rotation, scale.
  struct Binding {
    Binding() = default;
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    ~Binding() { unbind(); }

    // Drops the old binding, then records the new playback before pinning it. If the pin fails,
    // the playback is still remembered, so setPlayback() with the same one tries again.
    void bind(const JtOIDRef<JtPlayback>& bound) {
      unbind();
      playback = bound;
      if (!bound.valid()) return;
      pin = bound.demand();
      if (!pin.valid()) return;
      static const Maths::Vec4<float> kSeeds[3] = {
          {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
      for (unsigned int i = 0; i < 3; ++i) {
        tracks[i] = pin->registerTrack(i);
        // The seeds are the values that change nothing: no translation, the identity rotation and
        // a scale of one.
        tracks[i]->value = kSeeds[i];
      }
    }
    void unbind() {
      // Tracks have to be unregistered while the playback is still pinned, so the pin is released
      // only afterwards. Without a valid pin no tracks were registered.
      if (pin.valid()) {
        for (JtPlaybackTrack*& track : tracks) {
          pin->unregisterTrack(track);
          track = nullptr;
        }
      }
      pin = JtProtector<JtPlayback>();
      playback = JtOIDRef<JtPlayback>();
    }

    JtOIDRef<JtPlayback> playback;
    JtProtector<JtPlayback> pin;
    JtPlaybackTrack* tracks[3] = {nullptr, nullptr, nullptr};
  };

  static Key keyOf(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) {
    return Key{body.oid(), surface.oid()};
  }
  const Binding* find(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) const {
    const auto found = bindings.find(keyOf(body, surface));
    return found == bindings.end() ? nullptr : &found->second;
  }

  // A map can build a Binding in place through operator[], which matters because bindings own
  // track registrations and cannot be copied.
  std::map<Key, Binding> bindings;
};

JT_WORLD_DESCRIBE_ABSTRACT(JtTextureEffect, "LJtKnowable<JtTextureEffect>;",
                           JT_FIELD_FLAGS(JtTextureEffect, cacheObject_, "*LCacheTexture;", FieldInfo::kTransient))
JT_WORLD_REGISTER_PACKED(JtTexture)

JtTextureEffect::JtTextureEffect() : cacheObject_(nullptr) {}

JtTextureEffect::JtTextureEffect(JtRegBlank* blank) : JtKnowable<JtTextureEffect>(blank), cacheObject_(nullptr) {}

// The cached texture stays with its own object: a copy starts without one, and assignment keeps
// what the target had.
JtTextureEffect::JtTextureEffect(const JtTextureEffect& other)
    : JtKnowable<JtTextureEffect>(other), cacheObject_(nullptr) {}

JtTextureEffect& JtTextureEffect::operator=(const JtTextureEffect& other) {
  JtKnowable<JtTextureEffect>::operator=(other);
  return *this;
}

void JtTextureEffect::startRendering(Draw::Renderer*, const JtOIDRef<JtBody>&, const JtOIDRef<JtSurface>&) {}

void JtTextureEffect::endRendering(Draw::Renderer* renderer) {
  if (renderer) renderer->popMatrix(Draw::kTextureMatrix);
}

JtTexture::JtTexture() : JtTexture(0u) {}

// The level count is kept in one byte, so larger requests are capped: 300 gives 255. Each level
// starts as an empty reference, which keeps the list as long as the count.
JtTexture::JtTexture(unsigned int levels)
    : levelCount_(static_cast<uint8_t>(std::min(levels, 255u))), flags_(0), type_(0), lowestLoadingLevel_(0) {
  for (unsigned int i = 0; i < levelCount_; ++i) levels_.add(JtOIDRef<JtBitmap>());
}

JtTexture::JtTexture(JtRegBlank* blank)
    : JtTextureEffect(blank), levelCount_(0), flags_(0), type_(0), lowestLoadingLevel_(0) {}

JtTexture::JtTexture(const JtTexture& other) : JtTextureEffect(other) { copyStored(other); }

JtTexture& JtTexture::operator=(const JtTexture& other) {
  if (this == &other) return *this;
  JtTextureEffect::operator=(other);
  copyStored(other);
  return *this;
}

// Copies the same fields that pack() writes. Animation bindings are left out, so a copy starts
// with none and an assigned texture keeps its own.
void JtTexture::copyStored(const JtTexture& other) {
  levelCount_ = other.levelCount_;
  flags_ = other.flags_;
  type_ = other.type_;
  lowestLoadingLevel_ = other.lowestLoadingLevel_;
  levels_ = other.levels_;
}

JtTexture::~JtTexture() {
  // The bindings go first, which unregisters their tracks and releases the pinned playbacks before
  // the bitmaps are displaced.
  animations_.reset();
  for (unsigned int i = 0; i < levels_.count(); ++i) {
    if (levels_[i].valid()) levels_[i].info()->displace();
  }
}

void JtTexture::changed(bool value) {
  flags_ = value ? (flags_ | kChanged) : (flags_ & ~kChanged);
}

// Searches upwards from the smallest level: with bitmaps at levels 5 and 7 the answer is 5, and
// with none at all it is kNoLevel.
unsigned int JtTexture::lowestAuthoredLevel() {
  for (unsigned int level = 0; level < levelCount_; ++level) {
    if (levels_[level].valid()) return level;
  }
  return kNoLevel;
}

unsigned int JtTexture::lowestLoadingLevel() {
  // Zero stands for "not set" and falls back to the lowest authored level, so the result can be
  // kNoLevel when no level has a bitmap.
  return lowestLoadingLevel_ != 0 ? lowestLoadingLevel_ : lowestAuthoredLevel();
}

bool JtTexture::hasAlpha() {
  const Utils::Ref<Image::Format> format(Image::Format::create(type()));
  return format && format->hasAlpha();
}

void JtTexture::preLoad(JtSimpleLoadObject* loader) {
  const unsigned int authored = lowestAuthoredLevel();
  if (authored == kNoLevel) return;
  // An authored level exists at this point, so the count is at least 1 and the subtraction cannot
  // wrap. With 8 levels, a loading level of 9 is cut to 7.
  const unsigned int loading = std::min(lowestLoadingLevel(), static_cast<unsigned int>(levelCount_) - 1);
  for (unsigned int level = authored; level <= loading; ++level) {
    if (levels_[level].valid()) loader->loadDependency(levels_[level]);
  }
}

JtOIDRef<JtBitmap> JtTexture::mip(unsigned int level) {
  return level < levelCount_ ? levels_[level] : JtOIDRef<JtBitmap>();
}

unsigned int JtTexture::mip(unsigned int level, const JtOIDRef<JtBitmap>& bitmap) {
  if (level >= levelCount_) return Utils::raiseError(kInvalidArgument);
  levels_[level] = bitmap;
  modified(true);
  if (cacheObject()) changed(true);
  const JtProtector<JtBitmap> pinned(bitmap.demand());
  const Utils::Ref<Image::Source> reader = pinned.valid() ? pinned->source() : nullptr;
  if (!reader) return 0;
  const unsigned int levelType = reader->format()->type();
  // The top level decides the texture's type. A lower level is compared with it only once the top
  // level is present, so levels can also be set from the bottom up. A reference without a readable
  // source returns earlier and leaves the type alone.
  if (level + 1 == levelCount_) {
    type_ = static_cast<uint8_t>(levelType);
  } else if (levels_[levelCount_ - 1].valid() && levelType != type_) {
    logTexture(__LINE__, "Lower mip level does not match top mip level's format");
    return Utils::raiseError(kInvalidArgument);
  }
  return 0;
}

Utils::Ref<Image::Source> JtTexture::levelReader(unsigned int level) {
  const JtOIDRef<JtBitmap> bitmap = mip(level);
  const JtProtector<JtBitmap> pinned(bitmap.demand());
  Utils::Ref<Image::Source> reader = pinned.valid() ? pinned->source() : nullptr;
  if (!reader) return nullptr;
  // Level 5 has to be 32 by 32. From level 16 up the side becomes 0, so a bitmap with any pixels
  // is refused there and the shift stays in range.
  const unsigned int side = level < kLevelLimit ? 1u << level : 0;
  if (reader->width() != side || reader->height() != side) {
    logTexture(__LINE__, "Level %u of a texture is %u x %u, not %u x %u: the level is not read", level,
               reader->width(), reader->height(), side, side);
    return nullptr;
  }
  return reader;
}

// The number of rows read in one step, chosen so that a step covers 2^14 pixels: level 8 gets 64
// rows of 256, and level 10 gets 16 rows of 1024. From level 14 up it is a single row. Zero, for
// levels up to 6, means the whole level at once.
unsigned int JtTexture::rowBudget(unsigned int level) {
  if (level <= kWholeLevels) return 0;
  return level < kStepBits ? 1u << (kStepBits - level) : 1u;
}

bool JtTexture::createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) {
  unsigned int loading = lowestLoadingLevel();
  const unsigned int authored = lowestAuthoredLevel();
  if (!renderer || authored == kNoLevel) return false;
  // A palette travels with its bitmap: the loading level's, else the lowest authored one's.
  Utils::Ref<Image::Source> paletteReader;
  // In the palette case the format comes from paletteReader, which is declared outside the branch
  // so that it lives until createTexture() has used the format.
  Image::Format* format = nullptr;
  if (type_ < Image::Format::Pal8) {
    format = Image::Format::create(type());
  } else {
    paletteReader = levelReader(loading);
    if (!paletteReader) paletteReader = levelReader(authored);
    if (paletteReader) format = paletteReader->format();
  }
  if (!format) return false;
  // Levels count from 0, so a loading level of 7 needs a texture of 8 levels.
  fill.texture = renderer->createTexture(loading + 1, format, purpose);
  if (!fill.texture) return false;
  // The renderer's texture may hold fewer levels than were asked for, so the fill stops at the
  // highest one it has. The minimum of 1 keeps `held - 1` from wrapping.
  const unsigned int held = static_cast<unsigned int>(std::max(fill.texture->levels(), 1));
  fillFrom(fill, std::min(loading, held - 1));
  changed(false);
  return true;
}

void JtTexture::fillFrom(TextureFill& fill, unsigned int loading) {
  const unsigned int authored = lowestAuthoredLevel();
  if (authored == kNoLevel) return;
  // The lowest authored level is read in one go and reduced down to level 0, because the levels
  // below it have no bitmaps of their own.
  fillLevelsPartly(fill, authored, 0, 0, true);
  for (unsigned int level = authored + 1; level <= loading; ++level) {
    const unsigned int rows = rowBudget(level);
    do {
      // Other tasks get to run before each step, so a large level does not hold them up. The
      // texture may differ afterwards, which is why each step compares its level count with the
      // one the load began with.
      JIF_PollTasks();
    } while (fillLevelsPartly(fill, level, level, rows, false));
  }
}

Utils::Ref<Image::Pixmap> JtTexture::readTopLevel(Draw::Renderer*) {
  const JtOIDRef<JtBitmap> top = levelCount_ ? mip(levelCount_ - 1u) : JtOIDRef<JtBitmap>();
  const JtProtector<JtBitmap> pinned(top.demand());
  return pinned.valid() ? pinned->unpack() : nullptr;
}

void JtTexture::postLoad(const TextureFill& fill, Utils::Vector<JtOIDRefBase>& release) {
  if (!fill.texture) return;
  const unsigned int held = std::min<unsigned int>(static_cast<unsigned int>(fill.texture->levels()), levelCount_);
  for (unsigned int level = 0; level < held; ++level) {
    const JtOIDRef<JtBitmap>& bitmap = levels_[level];
    // Only a resident bitmap is worth releasing; demanding one that is not would load it just to
    // let it go.
    if (!bitmap.valid() || !bitmap.resident()) continue;
    const JtProtector<JtBitmap> pinned(bitmap.demand());
    JtOIDRef<JtClip> clip;
    // The clip is reached by the name the bitmap carries, and gets the chance to add its own
    // objects to the release list before the bitmap is added.
    JtKnowable<JtClip>::findByName(pinned->clipName(), clip);
    const JtProtector<JtClip> clipPin(clip.demand());
    if (clipPin.valid()) clipPin->postload(release);
    release.add(bitmap);
  }
  release.add(JtStorableBase::self());
}

// Zero rows means no budget, so the level is read in a single call.
void JtTexture::fillLevels(TextureFill& fill, unsigned int top, unsigned int bottom) {
  fillLevelsPartly(fill, top, bottom, 0, false);
}

unsigned int JtTexture::fillLevels(TextureFill& fill, unsigned int level, Image::Pixmap* pixmap) {
  if (!fill.texture) return kGenericFailure;
  const unsigned int side = level < kLevelLimit ? 1u << level : 0;
  if (!pixmap || pixmap->format()->type() != type_ || pixmap->width() != side || pixmap->height() != side) {
    return Utils::raiseError(kInvalidArgument);
  }
  LevelLocks locks(fill.texture.get());
  Image::Pixmap* current = pixmap;
  // When the level refuses to lock, the caller's pixmap itself serves as the source, so the lower
  // levels are still made from it.
  if (Image::Pixmap* locked = locks.lock(level)) {
    pixmap->copyTo(locked);
    current = locked;
  }
  fillDown(current, level, 0, locks);
  return 0;
}

// Performs one step of reading `level` and returns true while rows remain, so the caller repeats
// it with the same arguments. False means that the level is finished or was given up. The reader,
// the target and any lock stay in fill.state between calls.
bool JtTexture::fillLevelsPartly(TextureFill& fill, unsigned int level, unsigned int bottom, unsigned int rows,
                                 bool restart) {
  Draw::Texture* texture = fill.texture.get();
  if (!texture) return false;
  const unsigned int levelCount = static_cast<unsigned int>(std::max(texture->levels(), 0));
  if (levelCount < level && !restart) {
    cleanUpLoading(fill);
    return false;
  }
  if (!fill.state) {
    Utils::Ref<Image::Source> reader = levelReader(level);
    if (!reader) {
      fill.loading = false;
      return false;
    }
    fill.state.reset(new TextureLoadState);
    fill.state->reader = reader;
    fill.state->levelCount = levelCount;
    if (Image::Pixmap* locked = texture->lockLevel(level)) {
      // The reader writes straight into the locked level, which stays locked across steps until
      // the last one or cleanUpLoading() unlocks it.
      fill.state->target = locked;
      fill.state->lockedLevel = level;
      fill.state->locked = true;
    }
  } else if (fill.state->levelCount != levelCount) {
    // The texture's level count changed since this load began, so the load is abandoned rather
    // than continued.
    cleanUpLoading(fill);
    return false;
  }
  TextureLoadState& state = *fill.state;
  // The level could not be locked, but lower ones are wanted, so it is read into memory as their
  // source. When `bottom` equals `level` there is nothing to derive, and the load ends without
  // reading.
  if (!state.target && bottom < level) {
    state.target = new Image::Pixmap(state.reader->width(), state.reader->height(), state.reader->format());
  }
  if (state.target && !state.reader->read(state.target.get(), rows)) return true;
  {
    LevelLocks locks(texture);
    // Handing the held lock to `locks` releases it at the end of this block, before the state with
    // its target is dropped, and also when the reader turns out invalid and no lower levels are
    // made.
    if (state.locked) locks.adopt(state.lockedLevel);
    if (state.target && state.reader->valid()) fillDown(state.target.get(), level, bottom, locks);
  }
  fill.loading = false;
  fill.state.reset();
  return false;
}

// Ends an unfinished load: a level still locked is unlocked before the state that remembers it is
// dropped. The texture itself is kept, and calling this with no load in progress only clears the
// loading flag.
void JtTexture::cleanUpLoading(TextureFill& fill) {
  fill.loading = false;
  if (!fill.state) return;
  if (fill.state->locked && fill.texture) fill.texture->unlockLevel(fill.state->lockedLevel);
  fill.state.reset();
}

unsigned int JtTexture::setPlayback(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface,
                                    const JtOIDRef<JtPlayback>& playback) {
  if (!animations_) animations_.reset(new Animations);
  Animations::Binding& binding = animations_->bindings[Animations::keyOf(body, surface)];
  // Setting the same playback again keeps its registered tracks and their values. It is bound anew
  // only when the earlier pin failed; clearing an already empty binding does nothing.
  if (binding.playback == playback && (binding.pin.valid() || !playback.valid())) return 0;
  binding.bind(playback);
  return 0;
}

JtOIDRef<JtPlayback> JtTexture::playback(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) const {
  const Animations::Binding* binding = animations_ ? animations_->find(body, surface) : nullptr;
  return binding ? binding->playback : JtOIDRef<JtPlayback>();
}

bool JtTexture::animated(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) {
  return playback(body, surface).valid();
}

Maths::Matrix4f JtTexture::textureMatrix(const JtOIDRef<JtBody>& body, const JtOIDRef<JtSurface>& surface) const {
  Maths::Vec4<float> translation(0.0f, 0.0f, 0.0f, 0.0f);
  Maths::Vec4<float> rotation(0.0f, 0.0f, 0.0f, 1.0f);
  Maths::Vec4<float> scale(1.0f, 1.0f, 1.0f, 1.0f);
  const Animations::Binding* binding = animations_ ? animations_->find(body, surface) : nullptr;
  if (binding && binding->pin.valid()) {
    const Maths::Vec4<float>& time = binding->pin->timePoly();
    // A valid pin means that bind() registered all three tracks, so the pointers are set. A track
    // without a source keeps the neutral default, so an animation that only moves the texture
    // neither turns nor scales it.
    if (binding->tracks[0]->source) translation = binding->tracks[0]->read(time);
    if (binding->tracks[1]->source) rotation = binding->tracks[1]->read(time);
    if (binding->tracks[2]->source) scale = binding->tracks[2]->read(time);
  }
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  matrix.setRotation(normalised(rotation));
  matrix.position(Maths::Vec3<float>(translation.x, translation.y, translation.z));
  matrix.scale(Maths::Vec3<float>(scale.x, scale.y, scale.z));
  return matrix;
}

void JtTexture::startRendering(Draw::Renderer* renderer, const JtOIDRef<JtBody>& body,
                               const JtOIDRef<JtSurface>& surface) {
  if (!renderer || !animations_ || !animations_->find(body, surface)) return;
  renderer->pushMatrix(Draw::kTextureMatrix, textureMatrix(body, surface));
}

// Writes four single bytes, then the list's length and its references. unpack() reads them in the
// same order, so the two have to change together.
unsigned int JtTexture::pack(DStream& stream) const {
  stream.put(static_cast<unsigned char>(levelCount_));
  stream.put(static_cast<unsigned char>(flags_));
  stream.put(static_cast<unsigned char>(type_));
  stream.put(static_cast<unsigned char>(lowestLoadingLevel_));
  unsigned int result = stream.put(levels_.count());
  for (unsigned int i = 0; result == 0 && i < levels_.count(); ++i) result = stream.put(levels_[i]);
  return result;
}

// A level list that disagrees with the level count is refused; the texture keeps its fields until everything
// was read.
unsigned int JtTexture::unpack(DStream& stream) {
  unsigned char count = 0, flags = 0, type = 0, loading = 0;
  unsigned int listed = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.get(flags);
  if (result == 0) result = stream.get(type);
  if (result == 0) result = stream.get(loading);
  if (result == 0) result = stream.get(listed);
  // The count is one byte, so requiring the list to match it also limits the loop below to 255
  // references, whatever length the stream claims.
  if (result == 0 && listed != count) result = Utils::raiseError(kInvalidArgument);
  Utils::Vector<JtOIDRef<JtBitmap>> levels;
  for (unsigned int i = 0; result == 0 && i < listed; ++i) {
    JtOIDRef<JtBitmap> level;
    result = stream.get(level);
    if (result == 0) levels.add(level);
  }
  if (result != 0) return result;
  levelCount_ = count;
  flags_ = flags;
  type_ = type;
  lowestLoadingLevel_ = loading;
  levels_ = levels;
  return 0;
}
