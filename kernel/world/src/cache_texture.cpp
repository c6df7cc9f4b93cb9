/*
 * Tracks a renderer texture for the cache: when it was last used, how many mip levels it has and
 * which to load next. The first markUsed of a frame raises the priority of an idle texture and
 * refills changed levels, while idle lowers the priority again. CacheCameraTexture replaces that
 * step by rendering the world, as its camera sees it, into the texture's buffer.
 */
#include "jkworld/cache_texture.h"

#include "jdraw/renderer.h"
#include "jkworld/frame_texture.h"
#include "jkworld/load_object.h"
#include "jkworld/mover.h"
#include "jkworld/world.h"

// Several initialisers read members set by others, levelsPresent_ from fill_ and highPriority_
// from the two level counts, so the declaration order in the class must keep the sources first.
CacheTexture::CacheTexture(JtGeomCache* cache, JtTextureEffect* effect, TextureFill fill, bool hasAlpha,
                           bool highPriority)
    : CacheObject(cache),
      fill_(std::move(fill)),
      effect_(effect),
      lowestLoadingLevel_(static_cast<uint16_t>(effect->lowestLoadingLevel())),
      levelsPresent_(static_cast<uint8_t>(fill_.texture->levels())),
      totalLevels_(static_cast<uint8_t>(effect->mipCount())),
      hasAlpha_(hasAlpha),
      highPriority_(highPriority && totalLevels_ == lowestLoadingLevel_ + 1) {
  effect->cacheObject(this);
}

CacheTexture::CacheTexture(JtGeomCache* cache, Draw::Texture* texture)
    : CacheObject(cache),
      lowestLoadingLevel_(0),
      levelsPresent_(texture ? static_cast<uint8_t>(texture->levels()) : 0),
      totalLevels_(levelsPresent_),
      hasAlpha_(false),
      highPriority_(false) {
  fill_.texture = texture;
  // The total equals the levels present and there is no effect, so loadMoreLevels has nothing to
  // do for such a texture.
  if (levelsPresent_) lowestLoadingLevel_ = static_cast<uint16_t>(levelsPresent_ - 1);
}

CacheTexture::~CacheTexture() {
  if (effect_.valid()) {
    // Loading is cleaned up while the effect is still linked to this object.
    if (fill_.loading || fill_.state) effect_->cleanUpLoading(fill_);
    effect_->cacheObject(nullptr);
  }
  if (!cache_->shutdown()) cache_->remove(this);
}

bool CacheTexture::firstUseThisFrame() {
  const int frame = static_cast<int>(cache_->frameCount());
  if (lastFrameUsed_ == frame) return false;
  cache_->textureUsed();
  lastFrameUsed_ = frame;
  return true;
}

void CacheTexture::markUsed() {
  if (!firstUseThisFrame()) return;
  if (!inUse_ && fill_.texture) {
    fill_.texture->setPriority(highPriority_ ? 2 : 1);
    inUse_ = true;
  }
  if (effect_.valid() && effect_->changed()) {
    effect_->fillLevels(fill_, levelsPresent_, 1);
    effect_->changed(false);
  }
}

void CacheTexture::idle() {
  if (fill_.texture) fill_.texture->setPriority(0);
  inUse_ = false;
}

// Returns true only when the texture answers 1 to the request. An answer of 0 posts a load request
// instead, and loading_ then blocks further ones.
bool CacheTexture::loadMoreLevels() {
  if (!effect_.valid() || levelsPresent_ >= totalLevels_ || loading_) return false;
  // Below the lowest loading level the gap is filled in one go: with 2 present and a lowest level
  // of 4, more is 3 and wanted is 4. Beyond it, levels come one at a time.
  const unsigned int more = levelsPresent_ < lowestLoadingLevel_ ? lowestLoadingLevel_ - levelsPresent_ + 1 : 1;
  const unsigned int wanted = levelsPresent_ + more - 1;
  JtOIDRef<JtBitmap> level = effect_->mip(wanted);
  if (!level.valid()) return false;
  JtProtector<JtBitmap> bitmap(level.demand());
  if (!bitmap.valid() || !bitmap->dataValid()) return false;
  const int answer = fill_.texture->requestLevels(more);
  if (answer == 1) return true;
  if (answer != 0) return false;
  loading_ = true;
  // First level in the upper byte, last in the lower: levels 2 to 4 give 0x204.
  const uintptr_t mipRange =
      (uintptr_t(levelsPresent_) << 8) | (more == 1 ? levelsPresent_ : lowestLoadingLevel_);
  JtWorld::theWorld()->postLODRequest(JtLoadObject::create(JtLoadObject::sequence(), JtLoadObject::kScopeCell, nullptr,
                                                           effect_->self(), reinterpret_cast<void*>(mipRange),
                                                           0));
  return false;
}

CacheCameraTexture::CacheCameraTexture(JtGeomCache* cache, JtTextureEffect* effect, TextureFill fill)
    : CacheTexture(cache, effect, std::move(fill), false, false) {}

void CacheCameraTexture::markUsed() {
  // Also stops recursion: the frame is marked before the world renders, so meeting this texture
  // again inside that render returns at once.
  if (!firstUseThisFrame()) return;
  auto* effect = static_cast<JtCameraTexture*>(this->effect());
  JtProtector<JtCameraInstance> camera(effect->camera().demand());
  Draw::Buffer* target = fill().target.get();
  if (!camera.valid() || !target) return;
  JtProtector<JtMover> mover(camera->mover().demand());
  // All early returns come before the renderer is touched, so the buffer and matrices need no
  // restoring on those paths.
  if (!mover.valid()) return;
  Draw::Renderer* renderer = cache_->renderer();
  Draw::Buffer* saved = renderer->buffer();
  renderer->setBuffer(target);
  renderer->clear(7);
  Maths::Matrix4f identity;
  identity.setIdentity();
  renderer->pushMatrix(Draw::kModelMatrix, identity);
  // The copy gives setPerspective an entry to overwrite, and the caller's projection returns with
  // the pop.
  renderer->pushMatrixCopy(Draw::kProjectionMatrix);
  const Maths::Box2<float> screen = camera->frustumScreen();
  renderer->setPerspective(screen, camera->frontClip(), camera->farClip());
  renderer->pushMatrix(Draw::kViewMatrix, mover->worldMatrix());
  JtWorld::theWorld()->render(cache_, camera->self(), screen);
  renderer->swap();
  renderer->popMatrix(Draw::kProjectionMatrix);
  renderer->popMatrix(Draw::kViewMatrix);
  renderer->popMatrix(Draw::kModelMatrix);
  renderer->setBuffer(saved);
}
