/*
 * Drives the world frame by frame and decides which cells are loaded. update() advances playbacks
 * and cell trees, reparents movers on the transition list and tests pairs of bodies for overlap. A
 * separate scope pass, updateScopeCells(), follows portals outward from the scopes, posts load
 * requests for cells that come near, and unplugs or purges those left behind. JtAssetManager
 * counts the tokens that hold an asset and keeps it pinned until the last lets go. A load can let
 * other cooperative tasks run, so lists shared by these steps may change during it.
 */
#include "jkworld/world.h"

#include <algorithm>
#include <limits>

#include "jkflow/msg_sender.h"
#include "jkkb/kb.h"
#include "jkstore/jdparser.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkworld/path_seed.h"
#include "jkworld/portal.h"
#include "jkworld/world_library.h"
#include "jmaths/maths_manager.h"
#include "jsys/coop.h"
#include "jsys/mempool.h"
#include "jutils/allocator.h"
#include "jutils/log.h"

namespace {

const int kLoaderPriority = 4;
const int kBackgroundPriority = 2;
const float kScopeInterval = 0.1f;
const float kPreloadWait = 0.1f;
const unsigned int kPreloadWaits = 5;
const unsigned int kOverflowStep = 0x100000;

// Lets the other cooperative tasks run while the store reads; the read goes on.
bool letOtherTasksRun() {
  JIF_PollTasks();
  return false;
}

// Clamps instead of wrapping: on a 64-bit build 5 GiB is reported as 0xFFFFFFFF, not as 1 GiB.
uint32_t saturated(std::size_t bytes) {
  return static_cast<uint32_t>(std::min<std::size_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

template <class T>
bool contains(const Utils::Vector<JtProtector<T>>& list, const JtProtectorBase& item) {
  for (unsigned int i = 0; i < list.count(); ++i) {
    if (list[i] == item) return true;
  }
  return false;
}

// Whether it was added.
template <class T>
bool addUnlessPresent(Utils::Vector<JtProtector<T>>& list, const JtProtectorBase& item) {
  if (contains(list, item)) return false;
  list.add(JtProtector<T>(item));
  return true;
}

void removeFrom(Utils::Vector<JtOIDRef<JtCell>>& list, const JtOIDRefBase& item) {
  for (unsigned int i = 0; i < list.count(); ++i) {
    if (list[i] == item) {
      list.removeAtOrdered(i);
      return;
    }
  }
}

bool liesIn(const JtOIDRefBase& reference, JtVolume* volume) {
  return JtStoreState::theStoreState().findVolume(reference) == volume;
}
bool liesIn(const JtProtectorBase& pin, JtVolume* volume) { return pin.valid() && liesIn(pin->self(), volume); }
bool liesIn(const JtTestPair& pair, JtVolume* volume) {
  return liesIn(pair.bodyA, volume) || liesIn(pair.bodyB, volume);
}

// Takes out of the list the entries that lie in the volume.
template <class Entry>
void removeIn(Utils::Vector<Entry>& list, JtVolume* volume) {
  // Goes backwards so that a removal shifts only entries already looked at. Order is kept because
  // findPair bisects testPairs_.
  for (unsigned int i = list.count(); i-- > 0;) {
    if (liesIn(list[i], volume)) list.removeAtOrdered(i);
  }
}

// Gives an empty pin at the first link that is unset or cannot be had; callers test for that.
JtProtector<JtCell> cellOf(const JtOIDRef<JtMover>& mover) {
  if (!mover.valid()) return JtProtector<JtCell>();
  JtProtector<JtMover> pinned(mover.demand());
  if (!pinned.valid()) return JtProtector<JtCell>();
  return JtProtector<JtCell>(pinned->cell().demand());
}

// The portal instances on the cell's tree of movers.
void portalsUnder(JtCell& cell, Utils::Vector<JtProtector<JtPortalInstance>>& out) {
  JtProtector<JtMover> root(cell.root().demand());
  if (root.valid()) root->portals(out);
}

JtProtector<JtCell> neighbourCell(const JtPortalInstance& portal) {
  if (!portal.neighbour().valid()) return JtProtector<JtCell>();
  JtProtector<JtPortalInstance> neighbour(portal.neighbour().demand());
  if (!neighbour.valid()) return JtProtector<JtCell>();
  return cellOf(neighbour->mover());
}

JtOIDRef<JtCell> referenceOf(const JtCell* cell) { return cell ? cell->self() : JtOIDRef<JtCell>(); }

}  // namespace

bool JtWorld::preloading_ = false;
bool JtWorld::alive_ = false;

JtAssetManager::Token& JtAssetManager::token(const JtOIDRefBase& token) {
  Token& record = tokens_[token];
  // A record made by this lookup starts with one use, so a caller that must know whether the token
  // is new has to ask known() first, as checkToken does.
  if (record.useCount == 0) record.useCount = 1;
  return record;
}

void JtAssetManager::intern(const JtOIDRefBase& asset, const JtOIDRefBase& tokenRef) {
  Token& owner = token(tokenRef);
  for (unsigned int i = 0; i < owner.assets.count(); ++i) {
    // A token counts once for an asset however often it interns it, so refCount is the number of
    // tokens holding it. The pin taken for the first token goes when release() brings the count to
    // 0 and erases the record.
    if (owner.assets[i] == asset) return;
  }
  Asset& record = assets_[asset];
  if (record.refCount == 0) {
    record.reference = asset;
    record.pin = asset.demand();
  }
  ++record.refCount;
  owner.assets.add(asset);
}

void JtAssetManager::release(const JtOIDRefBase& asset) {
  const auto found = assets_.find(asset);
  if (found == assets_.end()) return;
  if (--found->second.refCount <= 0) assets_.erase(found);
}

bool JtAssetManager::releaseFrom(const JtOIDRefBase& tokenRef, const JtOIDRefBase& asset) {
  const auto found = tokens_.find(tokenRef);
  if (found == tokens_.end()) return false;
  uint32_t index = 0;
  if (!found->second.assets.locate(asset, index)) return false;
  // The asset leaves the token's list along with its count; left there, removeToken would release
  // it a second time.
  found->second.assets.removeAtOrdered(index);
  release(asset);
  return true;
}

const JtAssetManager::Asset* JtAssetManager::asset(const JtOIDRefBase& asset) const {
  const auto found = assets_.find(asset);
  return found == assets_.end() ? nullptr : &found->second;
}

void JtAssetManager::clear() {
  tokens_.clear();
  assets_.clear();
}

JtWorld::JtWorld()
    : fastMaths_(JFastMaths::MathsManager::theMathsManager()),
      scopeCountdown_(0.0f),
      renderThreadId_(0),
      loaderMipLevel_(0),
      geomCache_(nullptr),
      suspendRequested_(false),
      suspended_(false),
      stateControl_(0),
      bodiesUpdated_(0),
      bodiesSwept_(0),
      bodiesDrawn_(0),
      assetCollector_(nullptr),
      defaultPreloadFlags_(1),
      generation_(1),
      transientState_(nullptr) {
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  manager.demandStartHook(&JtWorld::onDemandStart);
  manager.demandEndHook(&JtWorld::onDemandEnd);
  loadTask_.headroom(JtLoadTask::kDefaultHeadroom);
  loadTask_.priority(kLoaderPriority);
  alive_ = true;
  jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "world", String("JtWorld"));
}

JtWorld::~JtWorld() {
  jtWorldLibraryEvent(JtWorldLibraryEvent::kUnmade, "world", String("JtWorld"));
  // Turned off first: addScope and removeScope then return at once, so a call that comes in during
  // the clearing neither touches scopes_ nor starts a scope pass. The loader is stopped before the
  // cell lists are cleared, because it may run such passes itself.
  alive_ = false;
  scopes_.clear();
  terminateLoader();
  assetManager_.clear();
  clumpTrees_.clear();
  clients_.clear();
  loadTask_.flush();
  playbacks_.clear();
  testPairs_.clear();
  boundsInstances_.clear();
  cellTransitions_.clear();
  purgeCells_.clear();
  seededCells_.clear();
  scopeCells_.clear();
}

void JtWorld::start() {
  if (loadTask_.start()) {
    loadTask_.started(true);
    return;
  }
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, __LINE__,
                              "The loader task could not be started");
}

void JtWorld::getMemoryStats(JtWorldMemoryStats& out) {
  Utils::Allocator* allocator = Utils::Allocator::theAllocator();
  out.allocated = saturated(allocator->allocatedMemory());
  out.allocatorFree = saturated(allocator->internalFree());
  out.strings = saturated(JfTotalStringMemory());
  LumpAllocator* records = OIDInfo::allocator();
  out.objectRecords = records ? saturated(records->allocatedMemory()) : 0;
  out.systemTotal = JIF_MemTotal();
}

void JtWorld::getPreloadStats(JtWorldPreloadStats& out) {
  out.activeSeeds = JtActivePathSeed::activeCount();
  out.queuedRequests = loadTask_.queued();
  out.reserved = 0;
  out.trace = loadTask_.readTrace();
  out.loaderTime = static_cast<float>(loadTask_.runTime());
}

void JtWorld::setSuspend(bool on) {
  // Turning it on only leaves a request, which update() carries out at the end of a frame. Turning
  // it off acts at once and also cancels a request not yet carried out.
  suspendRequested_ = on;
  if (on) return;
  suspended_ = false;
  JIF_SetTaskSuspended(static_cast<int>(renderThreadId_), 0);
}

void JtWorld::onDemandStart(const JtOIDRefBase&, void* out) {
  const JDYieldCallback callback = &letOtherTasksRun;
  *static_cast<void**>(out) = reinterpret_cast<void*>(callback);
}

void JtWorld::onDemandEnd(const JtOIDRefBase& loaded, void*) {
  // Only loads made in the render task are passed on; a load that ends in another task sends
  // nothing.
  if (JIF_CurrentTaskIdCoop() != static_cast<int>(theWorld_.renderThreadId_)) return;
  JtProtectorBase pin;
  if (loaded.probe(pin, false) != 0 || !pin.valid() || pin->brand() % 5 != 0) return;
  JtAPIMessage* message = new JtAPIMessage(JtAPIMessage::kRenderLoad);
  message->subject(loaded);
  JtMsgSender::theSender().send(message, true, nullptr);
}

void JtWorld::update(float dt) {
  if (!JIF_OnHostThreadCoop("JtWorld::update")) return;
  ++generation_;
  bodiesUpdated_ = 0;
  bodiesSwept_ = 0;
  bodiesDrawn_ = 0;
  // Playbacks, cell trees and reparenting come before overlapTestPairs, which reads the world
  // matrices they leave. The suspension comes last, so the render task is not held before this
  // frame's work is done.
  updatePlaybacks(dt);
  updateScopeCellTrees(dt);
  reparentCellTransitions();
  overlapTestPairs();
  OIDInfo::swap(false);
  if (suspendRequested_ && !suspended_) {
    suspended_ = true;
    JIF_SetTaskSuspended(static_cast<int>(renderThreadId_), 1);
  }
}

void JtWorld::updatePlaybacks(float dt) {
  uint32_t i = 0;
  while (i < playbacks_.count()) {
    if (playbacks_[i]->playing()) {
      playbacks_[i]->update(dt);
      ++i;
    } else {
      playbacks_.removeAtOrdered(i);
    }
  }
}

// Over a copy: a cell update may load, and the loader may run a scope pass meanwhile.
void JtWorld::updateScopeCellTrees(float dt) {
  const Utils::Vector<JtProtector<JtCell>> cells(scopeCells_);
  for (unsigned int i = 0; i < cells.count(); ++i) cells[i]->update(dt);
}

void JtWorld::reparentCellTransitions() {
  for (unsigned int i = 0; i < cellTransitions_.count(); ++i) {
    JtProtector<JtMover> mover(cellTransitions_[i].demand());
    if (!mover.valid()) continue;
    JtProtector<JtCell> cell(mover->cell().demand());
    if (cell.valid()) mover->parent(cell->root(), false, false);
  }
  // The list is emptied whole: a mover that is gone or has no cell gets no new parent and is not
  // tried again.
  cellTransitions_.clear();
}

void JtWorld::addPlayback(JtPlayback* playback) {
  for (uint32_t i = 0; i < playbacks_.count(); ++i) {
    if (playbacks_[i].operator->() == playback) return;
  }
  playbacks_.add(JtProtector<JtPlayback>(playback));
}

void JtWorld::postLODRequest(JtLoadObject* request) {
  request->pClass(JtLoadObject::kLevelOfDetail);
  postLoadRequest(request);
}

// Does not start the task, which start() does; it only changes the priority from 4 to 2.
// stopLoader likewise leaves the task in being, empties its queue and sets 4 again.
void JtWorld::startLoader() { loadTask_.priority(kBackgroundPriority); }

void JtWorld::stopLoader() {
  if (!loadTask_.started()) return;
  loadTask_.flush();
  loadTask_.priority(kLoaderPriority);
}

void JtWorld::terminateLoader() {
  if (!loadTask_.started()) return;
  loadTask_.flush();
  loadTask_.stop();
  loadTask_.started(false);
}

void JtWorld::flushLoadQueue() {
  for (unsigned int i = 0; i < clients_.count(); ++i) JtActivePathSeed::expire(clients_[i]);
  if (loadTask_.started()) loadTask_.flush();
}

void JtWorld::add(JtClient* client) {
  if (!JIF_OnHostThreadCoop("JtWorld::add")) return;
  uint32_t at = 0;
  if (!clients_.locate(client, at)) clients_.add(client);
}

void JtWorld::remove(JtClient* client) {
  if (!JIF_OnHostThreadCoop("JtWorld::remove")) return;
  for (unsigned int i = 0; i < clients_.count(); ++i) {
    if (clients_[i] == client) {
      clients_.removeAtOrdered(i);
      break;
    }
  }
  JtActivePathSeed::expire(client);
}

void JtWorld::activateClient(const char* hostname) {
  if (!JIF_OnHostThreadCoop("JtWorld::activateClient")) return;
  for (unsigned int i = 0; i < clients_.count(); ++i) {
    clients_[i]->netman(&netManager_);
    clients_[i]->hostname(String(hostname ? hostname : ""));
    clients_[i]->start();
  }
}

void JtWorld::addScope(JtScope* scope) {
  if (!alive_) return;
  scopes_.add(scope);
  // With the countdown at 0, the next updateScope runs a pass without waiting out the interval.
  scopeCountdown_ = 0.0f;
}

void JtWorld::removeScope(JtScope* scope) {
  if (!alive_) return;
  for (unsigned int i = 0; i < scopes_.count(); ++i) {
    if (scopes_[i] == scope) {
      scopes_.removeAtOrdered(i);
      break;
    }
  }
  // The pass runs now, so cells that only this scope held are let go at once; resetting the
  // countdown saves a second pass right after.
  updateScopeCells();
  scopeCountdown_ = kScopeInterval;
}

bool JtWorld::inScope(const JtOIDRef<JtCell>& cell) const {
  if (!cell.valid()) return false;
  for (unsigned int i = 0; i < scopeCells_.count(); ++i) {
    if (scopeCells_[i].valid() && scopeCells_[i]->self() == cell) return true;
  }
  return false;
}

void JtWorld::updateScope(float dt) {
  // With a dt of 0.03 the countdown goes from 0.1 to 0.07, 0.04, 0.01 and -0.02, so the fourth
  // call runs the pass. What went below 0 is not carried over.
  scopeCountdown_ -= dt;
  if (scopeCountdown_ > 0.0f) return;
  updateScopeCells();
  scopeCountdown_ = kScopeInterval;
}

void JtWorld::expandScope(JtCell* cell, unsigned int radius, Utils::Vector<JtProtector<JtCell>>& cells,
                          Utils::Vector<JtCellPair>* pairs) {
  if (!addUnlessPresent(cells, JtProtector<JtCell>(cell)) || radius == 0) return;
  // After the first step, each step goes one portal further from the cells the step before added: the
  // portals of the cells walked already lead only to cells already there, which add neither cells nor
  // crossings.
  unsigned int stepFrom = 0;
  // In a row of cells A, B, C, D with radius 2 from A, the first step adds B, the second walks B
  // alone and adds C, and D stays out. The end of a step is fixed before it begins, so cells added
  // during it wait for the next. The walk stops early when a step adds nothing.
  for (unsigned int step = 0; step < radius && stepFrom < cells.count(); ++step) {
    const unsigned int reached = cells.count();
    for (unsigned int i = stepFrom; i < reached; ++i) {
      const Utils::Vector<JtProtector<JtPortalInstance>> portals = cells[i]->portals();
      for (unsigned int p = 0; p < portals.count(); ++p) expandScope(portals[p], cells, pairs);
    }
    stepFrom = reached;
  }
}

void JtWorld::expandScope(const JtProtector<JtPortalInstance>& portal, Utils::Vector<JtProtector<JtCell>>& cells,
                          Utils::Vector<JtCellPair>* pairs) {
  if (!portal.valid() || (portal->flags() & JtPortalInstance::kNoScopeConnection)) return;
  const JtProtector<JtCell> neighbour = neighbourCell(*portal);
  // A crossing is recorded only when its cell is new to this list, so a cell gets one way in per
  // walk.
  if (!neighbour.valid() || !addUnlessPresent(cells, neighbour) || !pairs) return;
  const JtProtector<JtCell> own = cellOf(portal->mover());
  if (!own.valid()) return;
  JtCellPair pair;
  pair.from = own->self();
  pair.to = neighbour->self();
  // Each scope walks with a list of its own, so two scopes can find the same crossing; it is kept
  // once.
  for (unsigned int i = 0; i < pairs->count(); ++i) {
    if ((*pairs)[i] == pair) return;
  }
  pairs->add(pair);
}

// Unlike expandScope, this walk goes depth first, records no crossings and does not look at
// kNoScopeConnection.
void JtWorld::findCellsFromScope(const JtProtector<JtScope>& scope, Utils::Vector<JtProtector<JtCell>>& cells) {
  const JtProtector<JtCell> cell = cellOf(scope->mover());
  if (!cell.valid() || !addUnlessPresent(cells, cell) || scope->radius() == 0) return;
  Utils::Vector<JtProtector<JtPortalInstance>> portals;
  portalsUnder(*cell, portals);
  for (unsigned int i = 0; i < portals.count(); ++i) findCellsFromScope(portals[i], scope->radius(), cells);
}

// Depth is the number of portals still to go, this one included, and must be at least 1. With
// radius 2, a neighbour is added at depth 2 and its own neighbours at depth 1, where the walk
// ends.
void JtWorld::findCellsFromScope(const JtProtector<JtPortalInstance>& portal, unsigned int depth,
                                 Utils::Vector<JtProtector<JtCell>>& cells) {
  if (!portal.valid()) return;
  const JtProtector<JtCell> neighbour = neighbourCell(*portal);
  if (!neighbour.valid() || !addUnlessPresent(cells, neighbour) || depth == 1) return;
  Utils::Vector<JtProtector<JtPortalInstance>> portals;
  portalsUnder(*neighbour, portals);
  for (unsigned int i = 0; i < portals.count(); ++i) findCellsFromScope(portals[i], depth - 1, cells);
}

// The lists simply lose their entries: cells taken off are not unplugged here, and a pair that
// overlaps sends no exit message.
void JtWorld::forgetVolume(JtVolume* volume) {
  removeVolumeClumpTree(volume);
  removeIn(scopeCells_, volume);
  removeIn(seededCells_, volume);
  removeIn(purgeCells_, volume);
  removeIn(cellTransitions_, volume);
  removeIn(playbacks_, volume);
  removeIn(boundsInstances_, volume);
  removeIn(testPairs_, volume);
}

void JtWorld::updateScopeCells() {
  // Both old lists are kept aside, because their difference from the new ones tells what to load,
  // unplug and purge. The local list seeded also grows during the pass with each cell that gets a
  // new seed, so none is seeded twice.
  Utils::Vector<JtProtector<JtCell>> oldScope(scopeCells_);
  Utils::Vector<JtProtector<JtCell>> seeded(seededCells_);
  scopeCells_.clear();
  seededCells_.clear();
  Utils::Vector<JtCellPair> pairs;
  for (unsigned int i = 0; i < scopes_.count(); ++i) addScopeOf(*scopes_[i], seeded, pairs);
  // Seeded cells are the scope cells and those one portal beyond. With radius 0, a scope in A of a
  // row A, B, C puts A in scope and seeds A and B.
  seededCells_ = scopeCells_;
  for (unsigned int i = 0; i < scopeCells_.count(); ++i) {
    const Utils::Vector<JtProtector<JtPortalInstance>> portals = scopeCells_[i]->portals();
    for (unsigned int p = 0; p < portals.count(); ++p) expandScope(portals[p], seededCells_, &pairs);
  }
  seedCrossings(pairs, seeded);
  for (unsigned int i = 0; i < oldScope.count(); ++i) {
    if (!contains(scopeCells_, oldScope[i])) oldScope[i]->unplug();
  }
  // These were put aside by an earlier pass. Cells seeded again in this one have already been
  // taken off, so they keep their assets.
  for (unsigned int i = 0; i < purgeCells_.count(); ++i) purgeClumpAssets(purgeCells_[i]);
  purgeCells_.clear();
  // A cell in scope until now has only just been unplugged, so its purge waits for the next pass;
  // one that was merely seeded is purged now. If a scope of radius 0 jumps from A to D in a row A,
  // B, C, D, then A is put aside and B is purged at once.
  for (unsigned int i = 0; i < seeded.count(); ++i) {
    if (contains(seededCells_, seeded[i])) continue;
    JtActivePathSeed::expire(seeded[i]);
    if (contains(oldScope, seeded[i])) {
      purgeCells_.add(seeded[i]->self());
    } else {
      purgeClumpAssets(seeded[i]->self());
    }
  }
}

void JtWorld::addScopeOf(JtScope& scope, Utils::Vector<JtProtector<JtCell>>& seeded,
                         Utils::Vector<JtCellPair>& pairs) {
  const JtProtector<JtCell> cell = cellOf(scope.mover());
  if (!cell.valid()) return;
  addUnlessPresent(scopeCells_, cell);
  // No crossing leads to the scope's own cell, so it is seeded here without a cell to come from.
  // The others follow in seedCrossings.
  if (addUnlessPresent(seeded, cell)) {
    reSeed(JtProtector<JtCell>(), cell);
    removeFrom(purgeCells_, cell->self());
  }
  Utils::Vector<JtProtector<JtCell>> reached;
  expandScope(&*cell, scope.radius(), reached, &pairs);
  for (unsigned int i = 1; i < reached.count(); ++i) addUnlessPresent(scopeCells_, reached[i]);
}

void JtWorld::seedCrossings(const Utils::Vector<JtCellPair>& pairs, Utils::Vector<JtProtector<JtCell>>& seeded) {
  for (unsigned int i = 0; i < pairs.count(); ++i) {
    const JtProtector<JtCell> to(pairs[i].to.demand());
    // Cells that already have a seed are passed over; the rest are asked for in the order the
    // walks found them. One that was waiting for its purge comes off that list.
    if (!to.valid() || !addUnlessPresent(seeded, to)) continue;
    const JtProtector<JtCell> from(pairs[i].from.demand());
    reSeed(from, to);
    removeFrom(purgeCells_, to->self());
  }
}

void JtWorld::reSeed(const JtProtector<JtCell>& from, const JtProtector<JtCell>& to) {
  // The cell's old seeds end first, even when there is no client and so no new load is posted.
  JtActivePathSeed::expire(to);
  JtClient* client = defaultClient();
  if (!client) return;
  Utils::Ref<JtActivePathSeed> seed = JtActivePathSeed::create(to, client);
  postLoadCell(from.valid() ? &*from : nullptr, &*to, seed.get(), JtLoadObject::kScopeCell);
}

void JtWorld::postLoadCell(JtCell* from, JtCell* to, JtActivePathSeed* seed, JtLoadObject::loadPriority pClass) {
  // A clump known for this crossing is requested in place of the single cell; without one, the
  // request names the cell itself. A null from is looked up as an empty reference.
  const JtClumpInfo* clump = findClump(referenceOf(from), referenceOf(to));
  const JtOIDRefBase target = clump && clump->clump.valid() ? JtOIDRefBase(clump->clump) : JtOIDRefBase(to->self());
  Utils::Ref<JtLoadObject> request(
      JtLoadObject::create(JtLoadObject::sequence(), pClass, seed, target, nullptr, defaultPreloadFlags_));
  postLoadRequest(request.get());
}

void JtWorld::seedScopeAndLoad(JtProtector<JtScope>& scope) {
  for (unsigned int i = 0; i < clients_.count(); ++i) JtActivePathSeed::expire(clients_[i]);
  Utils::Vector<JtProtector<JtCell>> cells;
  findCellsFromScope(scope, cells);
  for (unsigned int i = 0; i < cells.count(); ++i) reSeed(JtProtector<JtCell>(), cells[i]);
  startLoader();
  if (!loadTask_.running()) return;
  JIF_SetTaskPriority(loadTask_.taskId(), kLoaderPriority);
  JIF_SetTaskPriority(loadTask_.taskId(), loadTask_.priority());
}

bool JtWorld::needsPathSpawning(JtCell* cell) const {
  const JtProtector<JtCell> pinned(cell);
  if (contains(scopeCells_, pinned)) return false;
  return !JtActivePathSeed::find(pinned);
}

void JtWorld::boundsInstances(Utils::Vector<JtProtector<JtBody>> bodies) { boundsInstances_ = bodies; }

bool JtWorld::boundsInstance(const JtProtector<JtBody>& body) const { return contains(boundsInstances_, body); }

// Bisection over the pairs sorted by (A, B); `index` is where the pair is or belongs.
bool JtWorld::findPair(const JtBody* a, const JtBody* b, unsigned int& index) const {
  // a must come before b by std::less, as addPair and removePair see to; plain < on unrelated
  // pointers has no guaranteed order. On an empty list the loop does not run and index is 0.
  unsigned int low = 0;
  unsigned int high = testPairs_.count();
  while (low < high) {
    const unsigned int middle = (low + high) / 2;
    const JtTestPair& pair = testPairs_[middle];
    const JtBody* pairA = &*pair.bodyA;
    const JtBody* pairB = &*pair.bodyB;
    if (pairA == a && pairB == b) {
      index = middle;
      return true;
    }
    if (std::less<const JtBody*>()(pairA, a) || (pairA == a && std::less<const JtBody*>()(pairB, b))) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  index = low;
  return false;
}

void JtWorld::addPair(const JtProtector<JtBody>& a, const JtProtector<JtBody>& b) {
  if (!boundsInstance(a) && !boundsInstance(b)) return;
  // Ordering by address makes (a, b) and (b, a) one pair, and inserting at the place findPair gave
  // keeps the list sorted.
  const bool ordered = std::less<const JtBody*>()(&*a, &*b);
  const JtProtector<JtBody>& first = ordered ? a : b;
  const JtProtector<JtBody>& second = ordered ? b : a;
  unsigned int index = 0;
  if (!findPair(&*first, &*second, index)) {
    JtTestPair pair;
    pair.bodyA = first;
    pair.bodyB = second;
    pair.moverA = JtProtector<JtMover>(first->mover().demand());
    pair.moverB = JtProtector<JtMover>(second->mover().demand());
    testPairs_.insert(pair, index);
  }
  ++testPairs_[index].useCount;
}

void JtWorld::removePair(const JtProtector<JtBody>& a, const JtProtector<JtBody>& b) {
  const bool ordered = std::less<const JtBody*>()(&*a, &*b);
  unsigned int index = 0;
  if (!findPair(ordered ? &*a : &*b, ordered ? &*b : &*a, index)) return;
  if (--testPairs_[index].useCount > 0) return;
  // Sent before the entry goes, so a pair removed while overlapping still gets the exit that
  // answers its enter.
  if (testPairs_[index].flags & JtTestPair::kOverlapping) sendPairMessage(JtAPIMessage::kExitBounds, testPairs_[index]);
  testPairs_.removeAtOrdered(index);
}

void JtWorld::sendPairMessage(JtAPIMessage::Type type, const JtTestPair& pair) {
  JtAPIMessage* message = new JtAPIMessage(type);
  message->subject(pair.bodyA->self());
  message->argument(pair.bodyB->self());
  JtMsgSender::theSender().send(message, false, nullptr);
}

void JtWorld::overlapTestPairs() {
  unsigned int i = 0;
  while (i < testPairs_.count()) {
    JtTestPair& pair = testPairs_[i];
    if (!pair.moverA.valid() || !pair.moverB.valid()) {
      Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, __LINE__,
                                  "Invalid test pair detected");
      testPairs_.removeAtOrdered(i);
      continue;
    }
    Maths::Box3f boxA;
    Maths::Box3f boxB;
    // Each matrix is loaded right before the box it belongs to is transformed, since transformBox
    // takes no matrix of its own. Both boxes are then in world space for the test.
    fastMaths_->loadMatrix(pair.moverB->worldMatrixValue());
    fastMaths_->transformBox(pair.bodyB->box(), boxB);
    fastMaths_->loadMatrix(pair.moverA->worldMatrixValue());
    fastMaths_->transformBox(pair.bodyA->box(), boxA);
    fastMaths_->setBox(boxA);
    const bool overlap = fastMaths_->boxIntersects(boxB);
    const bool overlapped = (pair.flags & JtTestPair::kOverlapping) != 0;
    // The flag keeps the last result, so a message goes out only on a change: apart, touching,
    // touching, apart gives one enter and one exit.
    if (overlap != overlapped) {
      pair.flags ^= JtTestPair::kOverlapping;
      sendPairMessage(overlap ? JtAPIMessage::kEnterBounds : JtAPIMessage::kExitBounds, pair);
    }
    ++i;
  }
}

unsigned int JtWorld::preloadScope(unsigned int* remaining, unsigned int mipLevel) {
  // The first call sets the mip level, starts loading and returns without waiting; later calls
  // ignore mipLevel and may wait. Reaching 0 clears the flag, so the call after that begins a new
  // preload. A caller that wants everything loaded calls until remaining is 0.
  if (!preloading_) {
    preloading_ = true;
    loaderMipLevel_ = mipLevel;
    startLoader();
    updateScopeCells();
    *remaining = JtActivePathSeed::activeCount();
  } else {
    updateScopeCells();
    const unsigned int active = JtActivePathSeed::activeCount();
    *remaining = active;
    if (active != 0) waitForPreload(remaining, active);
  }
  if (*remaining == 0) preloading_ = false;
  return 0;
}

void JtWorld::waitForPreload(unsigned int* remaining, unsigned int active) {
  JtStoreManager& store = JtStoreManager::theStoreManager();
  // At most five waits of 0.1 each. It ends early once fewer seeds are active than before;
  // otherwise remaining keeps the value the caller set.
  for (unsigned int wait = 0; wait < kPreloadWaits; ++wait) {
    JIF_SuspendFor(kPreloadWait);
    if (loadTask_.memoryExhausted()) {
      // With memory exhausted, a swap is tried first; only when it frees nothing is the store's
      // overflow raised by 0x100000. Each such round uses up one of the waits.
      const unsigned int before = store.memoryAllocated();
      OIDInfo::swap(false);
      if (store.memoryAllocated() >= before) store.overflow(store.overflow() + kOverflowStep);
      continue;
    }
    const unsigned int now = JtActivePathSeed::activeCount();
    if (now < active) {
      *remaining = now;
      return;
    }
  }
}

bool JtWorld::checkToken(const JtOIDRefBase& token) {
  // The first check of a token makes its record with one use and returns false; the second raises
  // it to 2 and returns true. It then takes two calls of removeToken to let the assets go.
  if (assetManager_.known(token)) {
    ++assetManager_.token(token).useCount;
    return true;
  }
  assetManager_.token(token);
  return false;
}

void JtWorld::removeToken(const JtOIDRefBase& token) {
  if (!assetManager_.known(token)) return;
  JtAssetManager::Token& record = assetManager_.token(token);
  if (--record.useCount > 0) return;
  // The assets are released before the record is forgotten, because the list of them lies in it.
  for (unsigned int i = record.assets.count(); i-- > 0;) assetManager_.release(record.assets[i]);
  assetManager_.forget(token);
}

bool JtWorld::internAsset(const JtOIDRefBase& asset, const JtOIDRefBase& token) {
  assetManager_.intern(asset, token);
  JtStoreState::theStoreState().removeAsset(asset);
  return true;
}

void JtWorld::dropAllAssets() {
  // The scope pass runs while the assets are still held; the pairs are then cleared without exit
  // messages.
  updateScopeCells();
  assetManager_.clear();
  testPairs_.clear();
  boundsInstances_.clear();
}
