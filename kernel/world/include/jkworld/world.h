// The world: the one world of the process, made while the world library loads and reached by every world
// class through JtWorld::theWorld(). It runs the frame (playbacks, cell updates, movers that changed cell,
// watched body pairs, store swapping), keeps the cells the scopes hold in memory and seeds the loader around
// them, owns the loader task and its control, the clients and scopes, the asset tokens, and the hooks
// through which the store tells it of demand loads. It lives on the cooperative tasks of the thread that
// hosts them and takes no locks: its frame and its clients are refused on any other thread, which the
// cooperative tasks report as their own functions' calls there.
#pragma once

#include <cstdint>
#include <map>

#include "jkstore/oid_ref.h"
#include "jkworld/api_message.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/cell_pair.h"
#include "jkworld/client.h"
#include "jkworld/clump.h"
#include "jkworld/export.h"
#include "jkworld/load_object.h"
#include "jkworld/load_task.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/scope.h"
#include "jutils/vector.h"

namespace JFastMaths {
class MathsManager;
}
class JtAssetCollector;
class JtClumpPreloadState;
class JtVolume;
class JtCameraInstance;
class JtGeomCache;
class JtPortalInstance;

// Memory figures in bytes, each saturated at the largest 32-bit word: the process allocator's allocated and
// internally free memory, the kernel strings, the store's object records and the system's total.
struct JKWORLD_API JtWorldMemoryStats {
  uint32_t allocated = 0;
  uint32_t allocatorFree = 0;
  uint32_t strings = 0;
  uint32_t objectRecords = 0;
  uint32_t systemTotal = 0;
};

// The loader's figures: live path seeds, queued requests, a word kept 0, the trace since the last reading
// and the time the loader task has run, in seconds.
struct JKWORLD_API JtWorldPreloadStats {
  uint32_t activeSeeds = 0;
  uint32_t queuedRequests = 0;
  uint32_t reserved = 0;
  const char* trace = "";
  float loaderTime = 0.0f;
};

// Two bodies whose overlap is watched: A is the body at the lower address, so that a pair is the same in
// either order.
struct JKWORLD_API JtTestPair {
  static constexpr uint32_t kOverlapping = 0x1;

  bool operator==(const JtTestPair& other) const { return bodyA == other.bodyA && bodyB == other.bodyB; }

  int useCount = 0;
  JtProtector<JtBody> bodyA;
  JtProtector<JtBody> bodyB;
  JtProtector<JtMover> moverA;
  JtProtector<JtMover> moverB;
  uint32_t flags = 0;
};

// The asset tokens: for each token (the cell the assets were preloaded for) its use count and its assets;
// an asset stays pinned while some token holds it.
class JKWORLD_API JtAssetManager {
 public:
  struct Asset {
    int refCount = 0;
    JtProtectorBase pin;
    JtOIDRefBase reference;
  };
  struct Token {
    int useCount = 0;
    Utils::Vector<JtOIDRefBase> assets;
  };

  bool known(const JtOIDRefBase& token) const { return tokens_.count(token) != 0; }
  // The token's record, made with a use count of 1 when new.
  Token& token(const JtOIDRefBase& token);
  void forget(const JtOIDRefBase& token) { tokens_.erase(token); }
  // Adds the asset to the token's list unless there; the asset's record is made (pinning it) when new.
  void intern(const JtOIDRefBase& asset, const JtOIDRefBase& token);
  // The token lets go of the asset; the record goes with the last holder.
  void release(const JtOIDRefBase& asset);
  // Takes the asset out of a known token's list and lets go of it; false when the token does not hold it.
  bool releaseFrom(const JtOIDRefBase& token, const JtOIDRefBase& asset);
  const Asset* asset(const JtOIDRefBase& asset) const;
  unsigned int tokenCount() const { return static_cast<unsigned int>(tokens_.size()); }
  unsigned int assetCount() const { return static_cast<unsigned int>(assets_.size()); }
  void clear();

 private:
  std::map<JtOIDRefBase, Token> tokens_;
  std::map<JtOIDRefBase, Asset> assets_;
};

class JKWORLD_API JtWorld {
 public:
  static JtWorld* theWorld() { return &theWorld_; }
  // False once the world has been destroyed at exit: scopes released later no longer register.
  static bool alive() { return alive_; }

  // The one world: the library's start-up makes it and its shut-down destroys it.
  JtWorld(const JtWorld&) = delete;
  JtWorld& operator=(const JtWorld&) = delete;

  // Starts the loader task; until then load requests are dropped.
  void start();
  void getMemoryStats(JtWorldMemoryStats& out);
  // Reading the figures ends the trace and starts it again.
  void getPreloadStats(JtWorldPreloadStats& out);
  // True: the next update suspends the render task. False: clears the request and resumes it at once.
  void setSuspend(bool on);
  bool suspended() const { return suspended_; }

  // The store's hooks around a demand load. Before it: a wait callback that lets the other cooperative tasks
  // run while the store reads. After it: a world object loaded on the render task is announced (type 6).
  static void onDemandStart(const JtOIDRefBase& reference, void* out);
  static void onDemandEnd(const JtOIDRefBase& loaded, void* data);

  // One frame of dt seconds: the generation and the body counts, the playbacks, the scope cells' updates,
  // the movers that changed cell, the watched pairs, the store's swap and a requested suspension.
  void update(float dt);
  // What the camera sees, through the screen box of its frustum: the camera's cell and every cell seen
  // through the portals, in a context of its own. Nothing without camera, mover or cell.
  void render(JtGeomCache* cache, const JtOIDRef<JtCameraInstance>& camera, const Maths::Box2<float>& screenBox);
  // Recomputes the scope cells once 0.1 s of the given time has gone by.
  void updateScope(float dt);
  // Lists the playback (pinned) unless it is listed already.
  void addPlayback(JtPlayback* playback);
  const Utils::Vector<JtProtector<JtPlayback>>& playbacks() const { return playbacks_; }

  // Loader control.
  void postLoadRequest(JtLoadObject* request) { loadTask_.post(request); }
  // Moves the request to the level-of-detail class, then posts it.
  void postLODRequest(JtLoadObject* request);
  void startLoader();
  void stopLoader();
  // Stops the loader task for good; load requests are dropped again.
  void terminateLoader();
  void flushLoadQueue();
  bool loaderActive() const { return loadTask_.started(); }

  // Clients, in order of registration; the first is the default client. Changed on the host thread only. A
  // client is held once: adding one already held does nothing, so that one removal lets go of it.
  void add(JtClient* client);
  void remove(JtClient* client);
  JtClient* defaultClient() const { return clients_.count() ? clients_[0] : nullptr; }
  void activateClient(const char* hostname);
  void activateServer(bool) {}

  // Scopes and the scope pass.
  void addScope(JtScope* scope);
  void removeScope(JtScope* scope);
  // Whether the reference names one of the cells in scope.
  bool inScope(const JtOIDRef<JtCell>& cell) const;
  void updateScopeCells();
  // The cell and every cell within `radius` portal steps; crossings into newly added cells go to `pairs`.
  void expandScope(JtCell* cell, unsigned int radius, Utils::Vector<JtProtector<JtCell>>& cells,
                   Utils::Vector<JtCellPair>* pairs);
  // The depth-first walk of a scope's cells, through every portal.
  void findCellsFromScope(const JtProtector<JtPortalInstance>& portal, unsigned int depth,
                          Utils::Vector<JtProtector<JtCell>>& cells);
  // Seeds the loader for every cell of the scope, every client's seeds expired first, and starts it.
  void seedScopeAndLoad(JtProtector<JtScope>& scope);
  // Posts the load of the crossing's clump, or of the cell `to` when there is none.
  void postLoadCell(JtCell* from, JtCell* to, JtActivePathSeed* seed, JtLoadObject::loadPriority pClass);
  // Whether a cell outside the scope cells has no live path seed.
  bool needsPathSpawning(JtCell* cell) const;
  // A mover that passed through a portal into another cell, re-parented under that cell's root once every
  // cell was updated; duplicates are kept.
  void cellTransition(const JtOIDRef<JtMover>& mover) { cellTransitions_.add(mover); }
  const Utils::Vector<JtOIDRef<JtMover>>& cellTransitions() const { return cellTransitions_; }

  // Watched pairs, kept sorted by (A, B).
  void boundsInstances(Utils::Vector<JtProtector<JtBody>> bodies);
  void addPair(const JtProtector<JtBody>& a, const JtProtector<JtBody>& b);
  void removePair(const JtProtector<JtBody>& a, const JtProtector<JtBody>& b);
  void overlapTestPairs();
  unsigned int testPairCount() const { return testPairs_.count(); }
  const JtTestPair& testPair(unsigned int i) const { return testPairs_[i]; }

  // Called repeatedly while a caller waits for the scope to be preloaded; the count of live seeds goes to
  // `*remaining`, 0 when the preload is over. Always 0.
  unsigned int preloadScope(unsigned int* remaining, unsigned int mipLevel);
  // Clump trees in use: each tree once.
  void addClumpTree(const JtOIDRef<JtClumpTree>& tree);
  void removeClumpTree(const JtOIDRef<JtClumpTree>& tree);
  // The first clump tree stored in the volume.
  void addVolumeClumpTree(JtVolume* volume);
  void removeVolumeClumpTree(JtVolume* volume);
  // Before the volume is detached: its clump tree leaves the world, and so do its cells in scope, seeded or
  // waiting for their assets to go, its movers waiting for a cell transition, its playbacks, its bounds
  // instances and the watched pairs of its bodies, which would keep them in memory with the volume gone.
  void forgetVolume(JtVolume* volume);
  // The first tree's entry for the crossing, or null.
  const JtClumpInfo* findClump(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to) const;
  JtClumpInfo* findClump(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to);
  // The first tree's entry whose clump is the given one, or null.
  const JtClumpInfo* findClump(const JtOIDRef<JtClump>& clump) const;
  // The collector of the clump analysis, made when there is none; stopping forgets it (its owner frees it).
  JtAssetCollector* startAssetCollector();
  void stopAssetCollector() { assetCollector_ = nullptr; }
  // The assets, once their renderables exist, are no longer held for the clump being unpacked.
  void releaseAssets(Utils::Vector<JtOIDRefBase>& assets);

  // Asset tokens.
  bool checkToken(const JtOIDRefBase& token);
  void removeToken(const JtOIDRefBase& token);
  bool internAsset(const JtOIDRefBase& asset, const JtOIDRefBase& token);
  void dropAllAssets();
  const JtAssetManager& assetManager() const { return assetManager_; }

  JFastMaths::MathsManager* fastMaths() const { return fastMaths_; }
  const Utils::Vector<JtScope*>& scopes() const { return scopes_; }
  unsigned int scopeCellCount() const { return scopeCells_.count(); }
  const Utils::Vector<JtProtector<JtCell>>& scopeCells() const { return scopeCells_; }
  const Utils::Vector<JtProtector<JtCell>>& seededCells() const { return seededCells_; }
  const Utils::Vector<JtOIDRef<JtCell>>& purgeCells() const { return purgeCells_; }
  float scopeCountdown() const { return scopeCountdown_; }
  JtLoadTask& loadTask() { return loadTask_; }
  unsigned int renderThreadId() const { return renderThreadId_; }
  void renderThreadId(unsigned int id) { renderThreadId_ = id; }
  unsigned int loaderMipLevel() const { return loaderMipLevel_; }
  void loaderMipLevel(unsigned int level) { loaderMipLevel_ = level; }
  JtGeomCache* geomCache() const { return geomCache_; }
  void setGeomCache(JtGeomCache* cache) { geomCache_ = cache; }
  unsigned int stateControl() const { return stateControl_; }
  void stateControl(unsigned int word) { stateControl_ = word; }
  unsigned int bodiesUpdatedCount() const { return bodiesUpdated_; }
  unsigned int bodiesSweptCount() const { return bodiesSwept_; }
  unsigned int bodiesDrawnCount() const { return bodiesDrawn_; }
  void incBodiesUpdated() { ++bodiesUpdated_; }
  void incBodiesSwept() { ++bodiesSwept_; }
  void incBodiesDrawn() { ++bodiesDrawn_; }
  void resetBodiesUpdated() { bodiesUpdated_ = 0; }
  void resetBodiesSwept() { bodiesSwept_ = 0; }
  void resetBodiesDrawn() { bodiesDrawn_ = 0; }
  JtAssetCollector* assetCollector() const { return assetCollector_; }
  const Utils::Vector<JtProtector<JtClumpTree>>& clumpTrees() const { return clumpTrees_; }
  unsigned int defaultPreloadFlags() const { return defaultPreloadFlags_; }
  unsigned int generation() const { return generation_; }
  JtClumpPreloadState* transientState() const { return transientState_; }
  void transientState(JtClumpPreloadState* state) { transientState_ = state; }

  // True between the first call of a preload and the call that finds nothing left to load.
  static bool preloading() { return preloading_; }

 private:
  JtWorld();
  ~JtWorld();

  void updatePlaybacks(float dt);
  void updateScopeCellTrees(float dt);
  void reparentCellTransitions();
  bool findPair(const JtBody* a, const JtBody* b, unsigned int& index) const;
  bool boundsInstance(const JtProtector<JtBody>& body) const;
  void sendPairMessage(JtAPIMessage::Type type, const JtTestPair& pair);
  void expandScope(const JtProtector<JtPortalInstance>& portal, Utils::Vector<JtProtector<JtCell>>& cells,
                   Utils::Vector<JtCellPair>* pairs);
  void findCellsFromScope(const JtProtector<JtScope>& scope, Utils::Vector<JtProtector<JtCell>>& cells);
  void addScopeOf(JtScope& scope, Utils::Vector<JtProtector<JtCell>>& seeded, Utils::Vector<JtCellPair>& pairs);
  void seedCrossings(const Utils::Vector<JtCellPair>& pairs, Utils::Vector<JtProtector<JtCell>>& seeded);
  void reSeed(const JtProtector<JtCell>& from, const JtProtector<JtCell>& to);
  void purgeClumpAssets(const JtOIDRef<JtCell>& cell);
  void waitForPreload(unsigned int* remaining, unsigned int active);

  static JtWorld theWorld_;
  static bool preloading_;
  static bool alive_;

  JFastMaths::MathsManager* fastMaths_;
  Utils::Vector<JtProtector<JtPlayback>> playbacks_;
  Utils::Vector<JtScope*> scopes_;
  Utils::Vector<JtProtector<JtCell>> scopeCells_;
  Utils::Vector<JtProtector<JtCell>> seededCells_;
  Utils::Vector<JtOIDRef<JtCell>> purgeCells_;
  Utils::Vector<JtTestPair> testPairs_;
  Utils::Vector<JtOIDRef<JtMover>> cellTransitions_;
  float scopeCountdown_;
  Utils::Vector<JtProtector<JtBody>> boundsInstances_;
  JtLoadTask loadTask_;
  uint32_t renderThreadId_;
  uint32_t loaderMipLevel_;
  JtGeomCache* geomCache_;
  bool suspendRequested_;
  bool suspended_;
  Utils::Vector<JtClient*> clients_;
  JtNetManager netManager_;
  uint32_t stateControl_;
  uint32_t bodiesUpdated_;
  uint32_t bodiesSwept_;
  uint32_t bodiesDrawn_;
  JtAssetCollector* assetCollector_;
  Utils::Vector<JtProtector<JtClumpTree>> clumpTrees_;
  uint32_t defaultPreloadFlags_;
  uint32_t generation_;
  JtAssetManager assetManager_;
  JtClumpPreloadState* transientState_;
};
