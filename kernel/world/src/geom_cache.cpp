/*
 * Keeps the drawable counterparts of world objects and the state of nested renders. A geom is
 * reached through its holder, which draws the renderable or posts a load request and marks itself
 * as waiting; finished renderables join one resource list, ordered by last use, from which the end
 * of a frame evicts. Textures sit in a separate set, ordered so that those with the fewest levels
 * are served first. Render contexts form a small stack, and frustum, portal views and environment
 * act on its top entry, so pushContext has to succeed first.
 */
#include "jkworld/geom_cache.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "jdraw/buffer.h"
#include "jdraw/dynamic_model.h"
#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jkworld/body.h"
#include "jkworld/cache_body.h"
#include "jkworld/cache_light.h"
#include "jkworld/cache_shader.h"
#include "jkworld/cache_texture.h"
#include "jkworld/cell.h"
#include "jkworld/geom.h"
#include "jkworld/load_object.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jkworld/path_seed.h"
#include "jkworld/world.h"
#include "jutils/allocator.h"
#include "jutils/log.h"

namespace {

// Textures with the fewest levels present come first, then those with more levels in total, then
// the lower address. A texture with 2 of 10 levels precedes one with 2 of 8, and both precede one
// with 3 present. levelsPresent is part of the key and must not change while the texture is in the
// set.
struct TextureOrder {
  bool operator()(const CacheTexture* a, const CacheTexture* b) const {
    if (a->levelsPresent() != b->levelsPresent()) return a->levelsPresent() < b->levelsPresent();
    if (a->totalLevels() != b->totalLevels()) return a->totalLevels() > b->totalLevels();
    return a < b;
  }
};

// The vertex of the fog backdrop: a position only.
struct BackdropVertex {
  float x, y, z;
};

void fillWhite(Draw::Texture* texture) {
  Image::Pixmap* level = texture->lockLevel(0);
  if (!level) return;
  std::memset(level->data(), 0xFF, level->depth() > 8 ? level->depth() / 8 : 1);
  texture->unlockLevel(0);
}

}  // namespace

class JtGeomCache::Impl {
 public:
  DList resources;
  std::map<JtOIDRefBase, Utils::Ref<GeomHolder>> geoms;
  std::set<CacheTexture*, TextureOrder> textures;
  std::map<JtOIDRefBase, CacheShader*> shaders;
  std::map<JtOIDRefBase, Utils::Ref<Draw::VertexArray>> portalArrays;
  Utils::Ref<Draw::DynamicModel> backdrop;
  CacheRef<CacheShader> defaultShader;
  CacheRef<CacheTexture> whiteTexture;
};

JtGeomCache* JtGeomCache::current_ = nullptr;

void CacheObject::touch() { cache_->touchResource(this); }

void CacheObject::release() { cache_->removeResource(this); }

CacheGeom::~CacheGeom() {
  // removeFromMap normally clears holder_ on the way, so the second step matters when the map does
  // not know the holder or the cache is shutting down.
  cache_->removeFromMap(this);
  if (holder_) holder_->renderableRemoved();
}

GeomHolder::~GeomHolder() {
  if (!hasRenderable()) return;
  // Both links are cut before the renderable is deleted, so that its destructor does not call back
  // into this half-destroyed holder.
  CacheGeom* renderable = renderable_;
  renderable_ = nullptr;
  renderable->holder(nullptr);
  cache_->removeResource(renderable);
}

// renderable_ has three states: null when nothing was asked for, the load marker while a request
// is out, and otherwise the object to draw. The marker keeps later frames from posting the same
// load again; when requestLoad fails the pointer stays null and a later call tries once more.
bool GeomHolder::render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool load, bool clip) {
  if (hasRenderable()) {
    renderable_->touch();
    renderable_->render(body, part, fade, clip);
    return true;
  }
  if (!renderable_ && load && requestLoad(body)) renderable_ = jtLoadMarker<CacheGeom>();
  return false;
}

// The cell is the body's mover's, else that of the view being drawn.
bool GeomHolder::requestLoad(CacheBody* body) {
  JtOIDRef<JtCell> cell;
  if (body && body->mover()) cell = body->mover()->cell();
  if (!cell.valid() && cache_->context() && cache_->currentPortalView()) cell = cache_->currentPortalView()->cell;
  if (!cell.valid()) return false;
  JtProtector<JtCell> pinned(cell.demand());
  Utils::Ref<JtActivePathSeed> seed = jtSeedOfCell(pinned);
  if (!seed) return false;
  JtWorld::theWorld()->postLODRequest(JtLoadObject::create(JtLoadObject::sequence(), JtLoadObject::kScopeCell,
                                                           seed.get(), geom_, cache_, JtSimpleLoadObject::kLoadGeoms));
  return true;
}

void GeomHolder::createRenderable() {
  if (!geom_.valid() || renderable_) return;
  JtProtector<JtGeom> geom(geom_.demand());
  if (!geom.valid()) return;
  renderable_ = geom->createRenderable(cache_);
  if (!renderable_) return;
  renderable_->holder(this);
  cache_->postload(&*geom);
  cache_->addResource(renderable_);
}

void GeomHolder::bodyRemoved(CacheBody* body) {
  if (hasRenderable()) renderable_->bodyRemoved(body);
}

unsigned int GeomHolder::jointCount() const { return hasRenderable() ? renderable_->jointCount() : 0; }

Utils::Ref<JtActivePathSeed> jtSeedOfCell(const JtProtector<JtCell>& cell) {
  if (!cell.valid()) return nullptr;
  Utils::Ref<JtActivePathSeed> seed = JtActivePathSeed::find(cell);
  JtWorld* world = JtWorld::theWorld();
  // A seed is created just for a cell in scope; for another cell without a seed the result is
  // null, which callers take as a reason not to load.
  if (!seed && world->inScope(cell->self())) seed = JtActivePathSeed::create(cell, world->defaultClient());
  return seed;
}

JtGeomCache::JtGeomCache(Draw::Renderer* renderer) : impl_(new Impl), renderer_(renderer) {
  Utils::Ref<Draw::Texture> white =
      renderer_->createTexture(1, Image::Format::create(static_cast<Image::Format::Type>(4)), Draw::kColorMap);
  if (white) fillWhite(white.get());
  impl_->whiteTexture = new CacheTexture(this, white.get());
  impl_->backdrop = renderer_->createDynamicModel(3, 1);
  impl_->defaultShader = createShader(nullptr, false);
  current_ = this;
}

JtGeomCache::~JtGeomCache() {
  if (current_ == this) current_ = nullptr;
  while (!impl_->resources.isEmpty()) removeResource(static_cast<CacheObject*>(impl_->resources.first()));
  // The resources go first, while the maps still work, because the destructor of a renderable
  // looks itself up there. From here on removeFromMap does nothing, so clearing geoms cannot be
  // disturbed by an erase on the same map.
  shutdown_ = true;
  while (top_ >= 0) popContext();
  impl_->whiteTexture = nullptr;
  impl_->defaultShader = nullptr;
  impl_->backdrop = nullptr;
  impl_->geoms.clear();
  impl_->shaders.clear();
  impl_->portalArrays.clear();
  delete impl_;
}

void JtGeomCache::finish() {
  evict();
  tickTextures();
  repairWhiteTexture();
  // The count goes up last because tickTextures compares lastFrameUsed with the number of the
  // frame just drawn.
  ++frameCount_;
}

void JtGeomCache::evict() {
  // A mark of zero means no limit. The size is the allocator's colour memory, not a sum over the
  // list, so the loop also stops when the list runs empty with the size still above the mark.
  while (highMark_ != 0 && totalResourceSize() > highMark_ && !impl_->resources.isEmpty())
    removeResource(static_cast<CacheObject*>(impl_->resources.first()));
}

void JtGeomCache::repairWhiteTexture() {
  Draw::Texture* white = impl_->whiteTexture->texture();
  if (!white || white->levels() != 0) return;
  if (white->requestLevels(1) == 0) fillWhite(white);
}

void JtGeomCache::addResource(CacheObject* object) { impl_->resources.append(object); }

void JtGeomCache::touchResource(CacheObject* object) {
  impl_->resources.extract(object);
  impl_->resources.append(object);
}

void JtGeomCache::removeResource(CacheObject* object) {
  impl_->resources.extract(object);
  delete object;
}

unsigned int JtGeomCache::resourceCount() const { return impl_->resources.size(); }

unsigned int JtGeomCache::totalResourceSize() {
  return static_cast<unsigned int>(Utils::Allocator::theAllocator()->allocatedColorMemory(1));
}

CacheGeom* JtGeomCache::findInMap(const JtOIDRef<JtGeom>& geom) {
  auto entry = impl_->geoms.find(geom);
  // The result can be the load marker, so it needs a test with jtHoldsObject before use, as in
  // internGeom.
  return entry == impl_->geoms.end() ? nullptr : entry->second->renderable();
}

// Makes the renderable at once instead of posting a load. A load marker in the map does not count
// as an existing renderable and is replaced.
CacheGeom* JtGeomCache::internGeom(const JtOIDRef<JtGeom>& geom) {
  if (!geom.valid()) return nullptr;
  CacheGeom* existing = findInMap(geom);
  if (jtHoldsObject(existing)) return existing;
  JtProtector<JtGeom> pinned(geom.demand());
  if (!pinned.valid()) return nullptr;
  CacheGeom* renderable = pinned->createRenderable(this);
  if (!renderable) return nullptr;
  addToMap(geom, renderable);
  postload(&*pinned);
  addResource(renderable);
  return renderable;
}

void JtGeomCache::addToMap(const JtOIDRef<JtGeom>& geom, CacheGeom* renderable) {
  GeomHolder* holder = getGeomHolder(geom);
  // A displaced renderable loses its link to the holder, so its later destruction does not clear
  // the entry that now belongs to the new one.
  if (holder->hasRenderable() && holder->renderable() != renderable) holder->renderable()->holder(nullptr);
  holder->renderable(renderable);
  renderable->holder(holder);
}

void JtGeomCache::addToMap(const JtOIDRef<JtGeom>& geom, GeomHolder* holder) { impl_->geoms[geom] = holder; }

GeomHolder* JtGeomCache::getGeomHolder(const JtOIDRef<JtGeom>& geom) {
  Utils::Ref<GeomHolder>& holder = impl_->geoms[geom];
  if (!holder) holder = new GeomHolder(this, geom);
  return holder.get();
}

void JtGeomCache::removeFromMap(CacheGeom* renderable) {
  if (shutdown_) return;
  for (auto entry = impl_->geoms.begin(); entry != impl_->geoms.end(); ++entry) {
    GeomHolder* holder = entry->second.get();
    if (holder->renderable() != renderable) continue;
    // The pointer is cleared before the entry may be erased: a count of 1 means that the map has
    // the last reference, and the holder's destructor would otherwise delete the renderable a
    // second time.
    holder->renderable(nullptr);
    renderable->holder(nullptr);
    if (holder->refCount() == 1) impl_->geoms.erase(entry);
    return;
  }
}

void JtGeomCache::removeFromMap(GeomHolder* holder) {
  if (shutdown_) return;
  for (auto entry = impl_->geoms.begin(); entry != impl_->geoms.end(); ++entry) {
    if (entry->second.get() != holder) continue;
    impl_->geoms.erase(entry);
    return;
  }
}

void JtGeomCache::postload(JtGeom* geom) {
  Utils::Vector<JtOIDRefBase> releasable;
  geom->postLoad(releasable);
  JtWorld::theWorld()->releaseAssets(releasable);
}

// Falls back to the shared white texture when there is no effect or the effect cannot be filled,
// so callers still get a texture. An effect that already has a cache object gets that one back.
CacheTexture* JtGeomCache::createTexture(JtTextureEffect* effect, Draw::Texture::Purpose purpose, bool highPriority) {
  if (!effect) return impl_->whiteTexture.get();
  if (effect->cacheObject()) return effect->cacheObject();
  TextureFill fill;
  if (!effect->createRenderable(renderer_, purpose, fill) || !fill.texture) return impl_->whiteTexture.get();
  CacheTexture* texture;
  if (fill.target)
    texture = new CacheCameraTexture(this, effect, std::move(fill));
  else
    texture = new CacheTexture(this, effect, std::move(fill), effect->hasAlpha(), highPriority);
  impl_->textures.insert(texture);
  return texture;
}

// The set compares level counts to find the texture, so the texture must still be intact when this
// runs.
void JtGeomCache::remove(CacheTexture* texture) { impl_->textures.erase(texture); }

CacheTexture* JtGeomCache::whiteTexture() const { return impl_->whiteTexture.get(); }

CacheShader* JtGeomCache::createShader(JtSurface* surface, bool highPriority) {
  if (!surface) return new CacheShader(nullptr, nullptr, nullptr, this, false, false, highPriority);
  JtProtector<JtTextureEffect> texture(surface->texture().demand());
  JtProtector<JtTextureEffect> specular;
  if (surface->specularTexture().valid()) specular = JtProtector<JtTextureEffect>(surface->specularTexture().demand());
  return new CacheShader(nullptr, texture.valid() ? &*texture : nullptr, specular.valid() ? &*specular : nullptr, this,
                         surface->additiveBlend(), false, highPriority);
}

CacheShader* JtGeomCache::findShader(const JtOIDRef<JtSurface>& surface) {
  auto entry = impl_->shaders.find(surface);
  return entry == impl_->shaders.end() ? nullptr : entry->second;
}

void JtGeomCache::addShader(CacheShader* shader, const JtOIDRef<JtSurface>& surface) {
  impl_->shaders[surface] = shader;
}

void JtGeomCache::removeShader(CacheShader* shader) {
  for (auto entry = impl_->shaders.begin(); entry != impl_->shaders.end(); ++entry) {
    if (entry->second != shader) continue;
    impl_->shaders.erase(entry);
    return;
  }
}

CacheShader* JtGeomCache::defaultShader() const { return impl_->defaultShader.get(); }

CacheLight* JtGeomCache::addLight(JtBody* light) {
  CacheObject* existing = light->cacheObject();
  if (jtHoldsObject(existing)) {
    CacheLight* cached = static_cast<CacheLight*>(existing);
    cached->update();
    return cached;
  }
  CacheLight* made = new CacheLight(light, this);
  light->cacheObject(made);
  return made;
}

// Brings the set up to date with the levels that have arrived, then idles unused textures and asks
// for more detail. At most one request is granted per pass, and the order of the set offers it
// first to the textures with the fewest levels.
void JtGeomCache::tickTextures() {
  auto& textures = impl_->textures;
  bool asked = false;
  for (auto at = textures.begin(); at != textures.end();) {
    CacheTexture* texture = *at;
    const int levels = texture->texture() ? texture->texture()->levels() : 0;
    if (levels >= 0 && static_cast<unsigned int>(levels) != texture->levelsPresent()) {
      // The level count is part of the set's key, so the texture is taken out before the count
      // changes and put back afterwards. If it now sorts later, the loop meets it again with equal
      // counts and treats it as usual.
      at = textures.erase(at);
      texture->levelsPresent(static_cast<unsigned int>(levels));
      texture->levelsArrived();
      textures.insert(texture);
      continue;
    }
    // Moving on first keeps the iterator usable even if idle or loadMoreLevels takes the texture
    // out of the set. A texture last used in frame 10 counts as idle from frame 11 + kIdleFrames
    // on.
    ++at;
    if (texture->lastFrameUsed() + CacheTexture::kIdleFrames < static_cast<int>(frameCount_)) {
      if (texture->inUse()) texture->idle();
    } else if (!asked && texture->lastFrameUsed() == static_cast<int>(frameCount_)) {
      asked = texture->loadMoreLevels();
    }
  }
}

Draw::VertexArray* JtGeomCache::portalArray(const JtOIDRefBase& portal) {
  auto entry = impl_->portalArrays.find(portal);
  return entry == impl_->portalArrays.end() ? nullptr : entry->second.get();
}

void JtGeomCache::portalArray(const JtOIDRefBase& portal, Draw::VertexArray* array) {
  impl_->portalArrays[portal] = array;
}

// After a refusal the outer context is still on top, so a caller that gets false must not call
// popContext for it.
bool JtGeomCache::pushContext() {
  if (top_ + 1 >= kContextSlots) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "render", -3, "kernel/world/geom_cache", __LINE__,
                                "render nested deeper than %d levels refused", kContextSlots);
    return false;
  }
  JtRenderContext* context = new JtRenderContext;
  context->cameraPosition = renderer_->cameraPosition();
  contexts_[++top_] = context;
  return true;
}

void JtGeomCache::popContext() {
  if (top_ < 0) return;
  delete contexts_[top_];
  contexts_[top_--] = nullptr;
}

void JtGeomCache::frustum(const JtViewFrustum& value) {
  context()->frustum = value;
  calculateCameraAngles();
}

void JtGeomCache::calculateCameraAngles() {
  const JtViewFrustum& f = context()->frustum;
  // This is a ratio rather than an angle: for a symmetric frustum, the tangent of half the
  // horizontal view angle. Left -0.5, right 0.5 and front 1 give 0.5.
  context()->xAngle = std::fabs(f.right - f.left) / (2.0f * f.front);
}

// Takes over the view, which may be deleted before the call returns. A cell seen through several
// portals keeps one view: later rectangles are added to the first one, whose portal and transform
// stay.
void JtGeomCache::addPortalView(JtPortalView* view) {
  if (!JtWorld::theWorld()->inScope(view->cell)) {
    delete view;
    return;
  }
  DList& views = context()->views;
  for (DListRec* at = views.first(); at; at = at->next() == views.first() ? nullptr : at->next()) {
    JtPortalView* existing = static_cast<JtPortalView*>(at);
    if (existing->cell != view->cell) continue;
    existing->rectangle.add(view->rectangle);
    delete view;
    return;
  }
  views.append(view);
}

void JtGeomCache::lodFactor(float value) { lodFactor_ = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

void JtGeomCache::renormaliseLight(bool on) {
  if (on)
    lightOptions_ |= kRenormalise;
  else
    lightOptions_ &= ~kRenormalise;
}

// environmentPending limits the sky box to the first environment set in a context; later calls
// change ambient light and fog. With a sky box the backdrop is dropped, as it would cover the sky.
// Without one it is noted and drawn by the first environment with fog, even if that comes in a
// later call.
void JtGeomCache::setEnvironment(JtEnvironment* environment, JtCell* cell) {
  JtRenderContext* context = this->context();
  if (!environment) {
    lightOptions_ &= ~kFogging;
    renderer_->setAmbient(Maths::Vec3<float>(0.6f, 0.6f, 0.6f));
    if (context->environmentPending) context->drawBackdrop = true;
    context->environmentPending = false;
    return;
  }
  renderer_->setAmbient(environment->sceneAmbient());
  if (context->environmentPending) {
    if (environment->skyBox().valid()) {
      lightOptions_ &= ~kFogging;
      context->drawBackdrop = false;
      drawSkyBox(*environment, cell ? cell->self() : JtOIDRef<JtCell>());
    } else {
      context->drawBackdrop = true;
    }
  }
  applyFog(*environment);
  context->environmentPending = false;
}

void JtGeomCache::drawSkyBox(JtEnvironment& environment, const JtOIDRef<JtCell>& cell) {
  JtProtector<JtMover> sky(environment.skyBox().demand());
  if (!sky.valid()) return;
  const JtViewFrustum& f = frustum();
  // The sky gets a small frustum of its own, with the longer screen side at 0.075: 800 by 400
  // gives 0.075 by 0.0375. The near distance is scaled so that 0.075 over it equals right over
  // front of the main frustum; front 0.1 and right 0.1 give 0.075.
  float width = 0.075f, height = 0.075f;
  Draw::Buffer* buffer = renderer_->buffer();
  const Maths::Vec2<float> size = buffer ? buffer->size() : Maths::Vec2<float>(0.0f, 0.0f);
  if (size.x > 0.0f && size.y > 0.0f) {
    const float aspect = size.x / size.y;
    if (aspect < 1.0f)
      width *= aspect;
    else if (aspect > 1.0f)
      height /= aspect;
  }
  renderer_->setPerspective(Maths::Box2<float>(-width, -height, width, height), f.front * 0.075f / f.right, 1.0f);
  Maths::Matrix4f view;
  renderer_->getMatrix(Draw::kViewMatrix, view);
  // Putting the eye at the sky mover's position leaves just the camera's rotation, so the sky does
  // not shift as the camera moves.
  view.position() = sky->worldMatrix().position();
  renderer_->pushMatrix(Draw::kViewMatrix, view);
  renderer_->pushMatrix(Draw::kModelMatrix, sky->worldMatrix());
  context()->lighting = environment.skyBoxLighting();
  for (unsigned int i = 0; i < sky->bodyCount(); ++i) {
    JtProtector<JtBody> body(sky->body(i).demand());
    if (body.valid()) addEnvBody(&*body, cell);
  }
  context()->lighting = true;
  renderer_->popMatrix(Draw::kModelMatrix);
  renderer_->popMatrix(Draw::kViewMatrix);
  renderer_->setPerspective(Maths::Box2<float>(f.left, f.bottom, f.right, f.top), f.front, f.far);
}

void JtGeomCache::applyFog(JtEnvironment& environment) {
  if (!environment.fogging()) {
    lightOptions_ &= ~kFogging;
    return;
  }
  lightOptions_ |= kFogging;
  renderer_->setLightingOptions(lightOptions_);
  renderer_->setFogEnd(environment.fogEnd());
  renderer_->setFogStart(environment.fogStart());
  renderer_->setFogColor(environment.fogColor());
  if (!context()->drawBackdrop) return;
  drawBackdrop();
  context()->drawBackdrop = false;
}

void JtGeomCache::drawBackdrop() {
  if (!impl_->backdrop) return;
  const JtViewFrustum& f = frustum();
  Maths::Matrix4f view;
  renderer_->getViewMatrix(view);
  // The corners are in camera space, so the view matrix serves as the model matrix to carry them
  // along with the camera.
  renderer_->pushMatrix(Draw::kModelMatrix, view);
  // The backdrop lies 0.01 inside the far plane so that it is not clipped, and similar triangles
  // stretch the front rectangle to it: front 1 and far 100.01 give t = 100, so left -0.5 becomes
  // -50.
  const float u = f.far - 0.01f;
  const float t = u / f.front;
  const BackdropVertex corners[4] = {{t * f.left, t * f.bottom, u},
                                     {t * f.left, t * f.top, u},
                                     {t * f.right, t * f.top, u},
                                     {t * f.right, t * f.bottom, u}};
  impl_->backdrop->clear();
  impl_->backdrop->add(corners, 4);
  CacheShader* shader = impl_->defaultShader.get();
  renderer_->drawDynamicModel(impl_->backdrop.get(), shader->shader(), nullptr, nullptr, nullptr);
  renderer_->popMatrix(Draw::kModelMatrix);
}

void JtGeomCache::addEnvBody(JtBody* body, const JtOIDRef<JtCell>& cell) {
  CacheObject* cached = body->cacheObject();
  if (jtIsLoadMarker(cached)) return;
  if (cached) {
    static_cast<CacheBody*>(cached)->render(false, true);
    return;
  }
  JtProtector<JtCell> pinned;
  if (cell.valid()) pinned = JtProtector<JtCell>(cell.demand());
  Utils::Ref<JtActivePathSeed> seed = jtSeedOfCell(pinned);
  if (!seed) return;
  // The marker is set before the request is posted, so it cannot overwrite a result stored by the
  // load. Without a seed the body stays unmarked and a later call tries again.
  body->cacheObject(jtLoadMarker<CacheObject>());
  JtWorld::theWorld()->postLoadRequest(JtLoadObject::create(JtLoadObject::sequence(), JtLoadObject::kWhileRendering,
                                                            seed.get(), body->self(), this,
                                                            JtSimpleLoadObject::kLoadGeoms));
}

JtPortalView::JtPortalView(const JtOIDRef<JtCell>& seen, const Maths::Box2<float>& through,
                           const JtOIDRef<JtPortalInstance>& from)
    : cell(seen), rectangle(through), portal(from) {
  transform.setIdentity();
}

JtRenderContext::JtRenderContext() {
  cameraPosition = Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
  // The context owns its portal views, so deleting it in popContext frees them.
  views.ownsRecords(true);
}
