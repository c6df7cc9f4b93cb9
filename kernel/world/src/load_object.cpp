/*
 * Runs the requests that bring world objects in piece by piece. A request pins its target, interns
 * it under its path's token and posts further requests for what the target refers to, so a cell
 * unfolds into movers, bodies, geoms and textures without recursion. Class and priority rank the
 * requests, and numbers from sequence() put new work behind older work of the same class. Requests
 * on one path share its seed, which answers for their expiry, token and client. Callback requests
 * ranked behind a geom finish the render side, and cleanup() takes back load markers.
 */
#include "jkworld/load_object.h"

#include "jaudio/sound_memory.h"
#include "jaudiodata/component_ref.h"
#include "jkflow/msg_sender.h"
#include "jkfs/clip.h"
#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jkworld/animation.h"
#include "jkworld/api_message.h"
#include "jkworld/asset_collector.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/cache_texture.h"
#include "jkworld/client.h"
#include "jkworld/clump.h"
#include "jkworld/clump_preload.h"
#include "jkworld/frame_texture.h"
#include "jkworld/geom_cache.h"
#include "jkworld/geom.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/surface.h"
#include "jkworld/world.h"

namespace {

struct BrandLetter {
  unsigned int brand;
  char letter;
};

// The trace letters of the classes told apart exactly, bodies and geoms first.
const BrandLetter kBodyLetters[] = {{JtPortalInstance::mybrand(), 'P'},
                                    {JtFxInstance::mybrand(), 'F'},
                                    {JtClusterInstance::mybrand(), 'C'},
                                    {JtSoundInstance::mybrand(), 'S'}};
const BrandLetter kGeomLetters[] = {{JtLight::mybrand(), 'l'},      {JtRegion::mybrand(), 'r'},
                                    {JtFxSource::mybrand(), 'f'},   {JtMesh::mybrand(), 'm'},
                                    {JtSkin::mybrand(), 'k'},       {JtTransition::mybrand(), 't'},
                                    {JtLodHolder::mybrand(), 'h'},  {JtPortal::mybrand(), 'p'},
                                    {JtSound::mybrand(), 's'},      {JtCluster::mybrand(), 'c'},
                                    {JtIntersectionMesh::mybrand(), 'i'}};
const BrandLetter kOtherLetters[] = {{JtMover::mybrand(), 'G'},         {JtSurface::mybrand(), '^'},
                                     {JtFxClassSequence::mybrand(), 'Q'}, {JtConcept::mybrand(), '?'},
                                     {JtAnimation::mybrand(), 'A'},     {JtAnimationBundle::mybrand(), 'a'},
                                     {JtBitmap::mybrand(), 'B'},        {JtClip::mybrand(), 'L'},
                                     {JtClump::mybrand(), 'K'}};

template <size_t N>
char letterOf(unsigned int brand, const BrandLetter (&table)[N], char otherwise) {
  for (const BrandLetter& entry : table) {
    if (entry.brand == brand) return entry.letter;
  }
  return otherwise;
}

// Kind is settled before the exact tables are searched: an unlisted body gives 'I' and an unlisted
// geom 'g', while JtFxInstance gives 'F' and JtFxSource 'f'.
char letterOfBrand(unsigned int brand) {
  if (jtIsKindOf(brand, JtBody::mybrand())) return letterOf(brand, kBodyLetters, 'I');
  if (jtIsGeomBrand(brand)) return letterOf(brand, kGeomLetters, 'g');
  if (jtIsKindOf(brand, JtTextureEffect::mybrand())) return 'T';
  return letterOf(brand, kOtherLetters, 'X');
}

void post(JtLoadObject* request) {
  Utils::Ref<JtLoadObject> held(request);
  JtWorld::theWorld()->postLoadRequest(request);
}

// Each value's object, or the value itself when it names none.
void collectValues(const JtOIDRef<JtConcept>& concept, const JtOIDRef<JtConcept>& relation,
                   Utils::Vector<JtOIDRefBase>& out) {
  // A relation the knowledge base does not know arrives empty and adds nothing, which is how a
  // missing loadAssets concept is tolerated.
  if (!relation.valid()) return;
  const JtKB& kb = JtKB::theKB();
  for (JtKBQuery query(kb, concept, relation); query.valid(); query.next()) {
    const JtKBValue value = query.current();
    JtOIDRefBase object;
    kb.queryObject(value.concept(), object);
    out.add(object.valid() ? object : value.ref());
  }
}

}  // namespace

uint32_t JtLoadObject::sequence_ = 0;

JtLoadObject::JtLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path)
    : priority_(priority), pClass_(pClass), path_(path), expired_(false) {}

// Until the 32-bit counter wraps, a request numbered here ranks below those numbered earlier in
// its class. loadNewDependency() relies on that, while loadDependency() reuses the current
// priority.
unsigned int JtLoadObject::sequence() { return ++sequence_; }

// Smaller numbers rank higher, class before priority: within one class, 3 against 7 gives 1 and 7
// against 3 gives -1. Equal pairs give 0, so this function sets no order between them.
int JtLoadObject::compare(const JtLoadObject& other) const {
  if (pClass_ != other.pClass_) return pClass_ < other.pClass_ ? 1 : -1;
  if (priority_ != other.priority_) return priority_ < other.priority_ ? 1 : -1;
  return 0;
}

// A request with a path has no expiry of its own: marking one marks the seed, and so the other
// requests on that path. expired_ counts only without a seed.
bool JtLoadObject::expired() const { return path_ ? path_->expired() : expired_; }

void JtLoadObject::expired(bool mark) {
  if (path_) {
    path_->expired(mark);
  } else {
    expired_ = mark;
  }
}

JtSimpleLoadObject* JtLoadObject::create(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                         const JtOIDRefBase& target, void* cache, unsigned int flags) {
  return new JtSimpleLoadObject(priority, pClass, path, target, cache, flags);
}

JtEventLoadObject* JtLoadObject::createLoadedEvent(unsigned int priority, loadPriority pClass,
                                                   JtActivePathSeed* path, const JtOIDRefBase& target) {
  return new JtEventLoadObject(priority, pClass, path, target);
}

// Pins the packets of a clip one after another, stepping by each packet's size: sizes 4000 and
// 3000 give starts 0, 4000 and 7000. With a valid token each packet is interned under it.
void JtLoadObject::executeClip(JtClip* clip, const JtOIDRefBase& token, JtAssetCollector*) {
  if (clip->typePart(0) == "audio") return;
  unsigned int offset = 0;
  unsigned int size = 0;
  for (;;) {
    unsigned int start = offset;
    const JtOIDRef<JtPacket> packet = clip->packetAndSizeAt(start, &size);
    JtProtectorBase pin;
    // A size of zero must end the walk, since the offset would stay put and the loop would never
    // finish. A packet that cannot be brought in ends it as well, leaving later ones unread.
    if (!packet.valid() || size == 0 || packet.demand(pin) != 0 || !pin.valid()) return;
    if (token.valid()) JtWorld::theWorld()->internAsset(packet, token);
    offset = start + size;
  }
}

JtSimpleLoadObject::JtSimpleLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                       const JtOIDRefBase& target, void* cache, unsigned int flags)
    : JtLoadObject(priority, pClass, path), target_(target), flags_(flags), cache_(cache) {}

void JtSimpleLoadObject::postDependency(unsigned int priority, const JtOIDRefBase& reference) {
  // Cleared before flags_ is copied, so the new request does not start out marked as having posted
  // its own dependencies.
  flags_ &= ~kDependenciesPosted;
  post(create(priority, pClass(), path(), reference, nullptr, flags_));
}

void JtSimpleLoadObject::loadDependency(const JtOIDRefBase& reference) { postDependency(priority(), reference); }

void JtSimpleLoadObject::loadNewDependency(const JtOIDRefBase& reference) {
  postDependency(sequence(), reference);
}

// Apart from clumps and cells held in clumps, the result tells whether this run brought the target
// in. An empty reference or a failed demand gives false.
bool JtSimpleLoadObject::execute() {
  if (!target_.valid()) return false;
  // Taken before demand(), which brings the target in and would make the answer true each time.
  const bool wasResident = target_.resident();
  JtProtectorBase pin;
  if (target_.demand(pin) != 0 || !pin.valid()) return false;
  if (path() && path()->token().valid()) JtWorld::theWorld()->internAsset(target_, path()->token());
  // A clump loads through its entry in the clump tree, never as a plain target.
  if (jtIsExactly<JtClump>(**pin)) return JtClumpLoad::start(*this, static_cast<JtClump&>(**pin));
  recordWithCollector(**pin);
  // False means a clump supplies the cell, so this request sets no posted flag and follows no
  // knowledge links.
  if (!postDependencies(**pin)) return true;
  // Has to come after postDependencies(), because each dependency posted through postDependency()
  // clears the flag again.
  flags_ |= kDependenciesPosted;
  if (linksDue(wasResident)) postKnowledgeLinks();
  return !wasResident;
}

unsigned int JtSimpleLoadObject::collectorBits() const {
  unsigned int bits = (flags_ & kCollectPure) ? JtAssetCollectorRec::kPureRender : 0;
  if (flags_ & (kCollectDependent | kCollectDependentToo)) bits |= JtAssetCollectorRec::kDependent;
  return bits;
}

void JtSimpleLoadObject::recordWithCollector(JtStorableBase& target) {
  JtAssetCollector* collector = JtWorld::theWorld()->assetCollector();
  if (!collector || !path()) return;
  collector->add(path()->cellRef(), target_, collectorBits());
  // Portals are recorded only for classes up to kClumpReading, and only when both ends have a
  // mover, because the movers supply the two cells to join.
  if (pClass() > kClumpReading || !jtIsExactly<JtPortalInstance>(target)) return;
  const JtPortalInstance& portal = static_cast<JtPortalInstance&>(target);
  const JtOIDRef<JtPortalInstance>& neighbour = portal.neighbour();
  if (!portal.mover().valid() || !neighbour.valid() || !neighbour->mover().valid()) return;
  collector->addPortal(portal.mover()->cell(), neighbour->mover()->cell());
}

bool JtSimpleLoadObject::postDependencies(JtStorableBase& target) {
  const unsigned int brand = target.brand();
  // The first matching test wins. Geoms come first, so JtSound gets its extra step inside that
  // branch. Tests by kind also take derived classes; the exact ones do not.
  if (jtIsGeomBrand(brand)) {
    postGeomDependencies(static_cast<JtGeom&>(target));
    if (jtIsExactly(brand, JtSound::mybrand())) static_cast<JtSound&>(target).loadAllBuffers();
  } else if (jtIsExactly(brand, JtSimpleSound::mybrand())) {
    AudioData::ComponentRef<Audio::Buffer2> buffer;
    static_cast<JtSimpleSound&>(target).loadBuffer(buffer.out());
  } else if (jtIsKindOf(brand, JtBody::mybrand())) {
    postBodyDependencies(target);
  } else if (jtIsExactly(brand, JtMover::mybrand())) {
    postMoverDependencies(target);
  } else if (jtIsExactly(brand, JtCell::mybrand())) {
    return postCellDependencies(target);
  } else if (jtIsExactly(brand, JtFxClassSequence::mybrand())) {
    postSequenceDependencies(target);
  } else if (jtIsExactly(brand, JtClip::mybrand())) {
    executeClip(static_cast<JtClip*>(&target), path() ? path()->token() : JtOIDRefBase::nullRef(), nullptr);
  } else if (jtIsExactly(brand, JtTexture::mybrand()) || jtIsExactly(brand, JtFrameTexture::mybrand())) {
    loadTexture(static_cast<JtTextureEffect&>(target));
  } else if (jtIsExactly(brand, JtSurface::mybrand())) {
    static_cast<JtSurface&>(target).preLoad(this);
  } else if (jtIsExactly(brand, JtBitmap::mybrand())) {
    static_cast<JtBitmap&>(target).preLoad(this);
  } else if (jtIsExactly(brand, JtEnvironment::mybrand())) {
    postEnvironmentDependencies(target);
  } else if (jtIsKindOf(brand, JtFxClass::mybrand())) {
    const JtOIDRef<JtTexture>& texture = static_cast<JtFxClass&>(target).texture();
    if (texture.valid()) loadNewDependency(texture);
  } else if (jtIsExactly(brand, JtConcept::mybrand())) {
    for (JtKBQuery query(JtKB::theKB(), target_, JtOIDRef<JtConcept>()); query.valid(); query.next()) {
    }
  }
  return true;
}

// Each mover posts just its next sibling and first child, so the tree unrolls as a chain. With
// priority 5, two bodies and the counter at 20, the bodies get 21 and 22 and the child 23, while
// the sibling keeps 5 and ranks ahead of them.
void JtSimpleLoadObject::postMoverDependencies(JtStorableBase& target) {
  JtMover& mover = static_cast<JtMover&>(target);
  if (mover.nextSibling().valid()) loadDependency(mover.nextSibling());
  for (unsigned int i = 0; i < mover.bodyCount(); ++i) loadNewDependency(mover.body(i));
  if (mover.firstChild().valid()) loadNewDependency(mover.firstChild());
}

bool JtSimpleLoadObject::postCellDependencies(JtStorableBase& target) {
  JtCell& cell = static_cast<JtCell&>(target);
  const JtClumpInfo* clump = JtWorld::theWorld()->findClump(JtOIDRef<JtCell>(), cell.self());
  if (clump) {
    loadDependency(clump->clump);
    return false;
  }
  loadDependency(cell.root());
  if (cell.environment().valid()) loadNewDependency(cell.environment());
  return true;
}

// A geom the render cache has no renderable of is interned once what it depends on came in.
void JtSimpleLoadObject::postGeomDependencies(JtGeom& geom) {
  // preLoad() runs first, so that dependencies it posts take their numbers before the sequence()
  // call below, which ranks the intern request behind them.
  geom.preLoad(this);
  JtGeomCache* cache = renderCache();
  if (!cache || jtHoldsObject(cache->findInMap(JtOIDRef<JtGeom>(target_)))) return;
  post(new JtCallbackInternGeom(sequence(), pClass(), path(), &geom));
}

// The geom comes in with the body. With a render cache, a visible body whose geom the cache already has (or
// awaits) gets its renderable at once, unless its geom must still be read for rays; otherwise the renderable
// is made after the geom's own request.
void JtSimpleLoadObject::postBodyDependencies(JtStorableBase& target) {
  JtBody& body = static_cast<JtBody&>(target);
  if (!(flags_ & kLoadGeoms) || !body.geom().valid()) return;
  JtGeomCache* cache = renderCache();
  const bool resident = body.geom().resident();
  post(create(priority(), pClass(), path(), body.geom(), nullptr, flags_));
  if (!cache) return;
  const bool known = cache->findInMap(body.geom()) != nullptr;
  const bool visible = (body.caps() & JtGeomCaps::kVisible) != 0;
  JtAssetCollector* collector = JtWorld::theWorld()->assetCollector();
  if (visible && collector && path()) collector->add(path()->cellRef(), body.mover(), collectorBits());
  if (visible && !known) {
    post(create(priority(), pClass(), path(), body.geom(), nullptr, flags_));
    // One more than the geom's priority ranks this behind it in the same class, for example geom
    // 12 and body 13, so the geom's turn comes first.
    post(new JtCallbackInternBody(priority() + 1, pClass(), path(), &body));
    return;
  }
  // A visible body with an unknown geom has already left, so the else branch serves bodies that
  // are not drawn: a leftover marker is reset, a real object stays. An intersectable body whose
  // geom was not resident falls through and waits, even if the cache knows the geom.
  if (!(body.caps() & JtGeomCaps::kIntersectable) || resident) {
    if (visible && known)
      body.createRenderable(cache);
    else if (!jtHoldsObject(body.cacheObject()))
      body.cacheObject(nullptr);
    return;
  }
  post(create(priority(), pClass(), path(), body.geom(), nullptr, flags_));
  post(new JtCallbackInternBody(priority() + 1, pClass(), path(), &body));
}

// Without a mip range the texture object is made; with one, a step of reading its level, posted
// again until the level is read.
void JtSimpleLoadObject::loadTexture(JtTextureEffect& texture) {
  // For a texture, cache_ is not used as a pointer: it packs two level numbers, the low byte and
  // the byte above it. 0x030A gives low 10 and bottom 3. Zero means no range, so the pair 0 and 0
  // cannot be expressed.
  const uintptr_t mipRange = reinterpret_cast<uintptr_t>(cache_);
  if (mipRange == 0) {
    JtGeomCache* cache = renderCache();
    if (JtWorld::theWorld()->assetCollector())
      texture.preLoad(this);
    else if (cache && !texture.cacheObject())
      cache->createTexture(&texture, Draw::kColorMap, false);
    return;
  }
  CacheTexture* object = texture.cacheObject();
  if (!object) return;
  const unsigned int low = mipRange & 0xFF;
  const unsigned int bottom = static_cast<unsigned int>((mipRange >> 8) & 0xFF);
  // For low 10 the limit is 1 << 4 = 16. Below 7 it would exceed 1 << low (low 6 gives 256 against
  // 64) and becomes 0. Above 14 it is 0 from the start, which also keeps the unsigned shift count
  // from wrapping.
  unsigned int limit = low <= 14 ? 1u << (14 - low) : 0;
  if (low < 32 && limit > (1u << low)) limit = 0;
  if (texture.fillLevelsPartly(object->fill(), low, bottom, limit, false)) JtWorld::theWorld()->postLODRequest(this);
}

void JtSimpleLoadObject::postEnvironmentDependencies(JtStorableBase& target) {
  const JtEnvironment& environment = static_cast<JtEnvironment&>(target);
  if (environment.skyBox().valid()) loadDependency(environment.skyBox());
  const JtOIDRef<JtAudioEffect> effect = environment.audioEffect();
  if (effect.valid()) loadDependency(effect);
  const JtOIDRef<JtSimpleSound> ambient = environment.ambientSound();
  if (ambient.valid()) loadDependency(ambient);
}

void JtSimpleLoadObject::postSequenceDependencies(JtStorableBase& target) {
  const JtFxClassSequence& sequenceOfClasses = static_cast<JtFxClassSequence&>(target);
  for (unsigned int i = 0; i < sequenceOfClasses.size(); ++i) {
    const JtOIDRef<JtFxClass>& fxClass = sequenceOfClasses.at(i).fxClass;
    if (fxClass.valid()) loadNewDependency(fxClass);
  }
}

// Links are posted once per seed, so that assets that list each other do not keep the loader busy; without
// a seed, only by the run that brought the target in.
bool JtSimpleLoadObject::linksDue(bool wasResident) {
  // If A lists B and B lists A, the second request for A finds its links already taken on this
  // seed, and the exchange stops there.
  if (path()) return path()->firstLinksOf(target_);
  return !wasResident;
}

void JtSimpleLoadObject::postKnowledgeLinks() {
  JtKB& kb = JtKB::theKB();
  JtOIDRef<JtConcept> concept;
  // The target may itself be a concept; otherwise the concept tied to it is looked up, and without
  // one there is nothing to follow.
  if (target_.valid() && JtKBValue(target_).isConcept()) {
    concept = target_;
  } else {
    kb.findConcept(target_, concept);
  }
  if (!concept.valid()) return;
  Utils::Vector<JtOIDRefBase> links;
  collectValues(concept, kb.stdCon(JtKBScope::assetsCon), links);
  JtOIDRef<JtConcept> loadAssets;
  JtOIDRef<JtKBScope> scope;
  kb.findConcept("loadAssets", loadAssets, scope);
  collectValues(concept, loadAssets, links);
  for (unsigned int i = 0; i < links.count(); ++i) {
    post(create(sequence(), pClass(), path(), links[i], nullptr, flags_));
  }
}

// Undoes the render cache's part of an expired request: a read under way, a body's or a geom's load marker.
void JtSimpleLoadObject::cleanup() {
  if (!target_.valid() || !target_.resident()) return;
  JtProtectorBase pin;
  if (target_.demand(pin) != 0 || !pin.valid()) return;
  const unsigned int brand = pin->brand();
  if (jtIsKindOf(brand, JtTextureEffect::mybrand())) {
    CacheTexture* object = static_cast<JtTextureEffect*>(*pin)->cacheObject();
    if (object) {
      static_cast<JtTextureEffect*>(*pin)->cleanUpLoading(object->fill());
      object->levelsArrived();
    }
  } else if (jtIsKindOf(brand, JtBody::mybrand())) {
    JtBody* body = static_cast<JtBody*>(*pin);
    // Only a marker is cleared; a finished object in the same slot must survive the dropped
    // request.
    if (jtIsLoadMarker(body->cacheObject())) body->cacheObject(nullptr);
  } else if (jtIsGeomBrand(brand) && cache_ && (flags_ & kLoadGeoms)) {
    // Here cache_ is a JtGeomCache pointer, unlike the packed level range of a texture request.
    // The target's brand decides which reading applies.
    GeomHolder* holder = static_cast<JtGeomCache*>(cache_)->getGeomHolder(JtOIDRef<JtGeom>(target_));
    if (jtIsLoadMarker(holder->renderable())) holder->renderable(nullptr);
  }
}

// Pins the target to read its brand, so asking for the letter can bring the target in. 'X' covers
// failures as well as brands without a letter.
char JtSimpleLoadObject::toChar() const {
  JtProtectorBase pin;
  if (!target_.valid() || target_.demand(pin) != 0 || !pin.valid()) return 'X';
  return letterOfBrand(pin->brand());
}

JtEventLoadObject::JtEventLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                     const JtOIDRefBase& target)
    : JtLoadObject(priority, pClass, path), target_(target) {}

bool JtEventLoadObject::execute() {
  JtWorld* world = JtWorld::theWorld();
  // For a cell held in a clump the event posts itself again in another class and reports on that
  // later run. kLoadedEventWithClump has to lie above kScopeCell, or the request would keep
  // posting itself while the clump is found.
  if (pClass() <= kScopeCell && world->findClump(JtOIDRef<JtCell>(), JtOIDRef<JtCell>(target_))) {
    priority(0);
    pClass(kLoadedEventWithClump);
    world->postLoadRequest(this);
    return true;
  }
  JtAPIMessage* message = new JtAPIMessage(JtAPIMessage::kLoaded);
  message->subject(target_);
  JtMsgSender::theSender().send(message, false, nullptr);
  return true;
}

bool JtCallbackLoadObject::someoneWaits_ = false;

JtCallbackLoadObject::JtCallbackLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                           Callback fn, void* context, const JtProtectorBase& pro)
    : JtLoadObject(priority, pClass, path), callback_(fn), context_(context), pro_(pro) {}

JtCallbackLoadObject::~JtCallbackLoadObject() { cleanup(); }

bool JtCallbackLoadObject::execute() {
  if (callback_) callback_(this);
  return true;
}

void JtCallbackLoadObject::cleanup() {
  // Just the two clump callbacks have their context released here; others must look after their
  // own. The destructor calls this too, so a request that never ran still gives its context back.
  if (context_ && (callback_ == &JtClumpLoad::readingCallback || callback_ == &JtClumpLoad::unpackingCallback))
    JtClumpLoad::cleanup(*this);
}

JtCallbackInternGeom::JtCallbackInternGeom(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                           JtGeom* geom)
    : JtLoadObject(priority, pClass, path), geom_(geom) {}

JtCallbackInternBody::JtCallbackInternBody(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                           JtBody* body)
    : JtLoadObject(priority, pClass, path), body_(body) {}

// Null without a seed or without a client; each caller here tests for that before using the cache.
JtGeomCache* JtLoadObject::renderCache() const {
  JtActivePathSeed* seed = path();
  return seed && seed->client() ? seed->client()->renderCache() : nullptr;
}

void JtLoadObject::executeGeom(JtBody* body) {
  JtGeomCache* cache = renderCache();
  // A light gets no renderable even when its body is visible. Its slot is cleared unless it
  // already holds a real object.
  const bool drawn = (body->caps() & JtGeomCaps::kVisible) && body->geom().valid() &&
                     body->geomBrand() != JtLight::mybrand();
  if (cache && drawn)
    body->createRenderable(cache);
  else if (!jtHoldsObject(body->cacheObject()))
    body->cacheObject(nullptr);
}

bool JtCallbackInternGeom::execute() {
  JtGeomCache* cache = renderCache();
  if (cache && geom_.valid()) cache->internGeom(JtOIDRef<JtGeom>(geom_->self()));
  return true;
}

bool JtCallbackInternBody::execute() {
  // Classes from kLevelOfDetail upward leave the body alone, as does an empty body_; either way
  // the request counts as done.
  if (pClass() < kLevelOfDetail && body_.valid()) executeGeom(static_cast<JtBody*>(*body_));
  return true;
}
