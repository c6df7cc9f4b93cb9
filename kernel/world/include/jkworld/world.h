// The world: the one world of the process, made while the world library loads and reached by every world
// class through JtWorld::theWorld(). It holds the cells the scopes keep in memory and the seeding of the
// loader around them, the loader task, the clients and scopes, the clump trees, the per-frame counters and
// the hooks through which the store tells it of demand loads. It lives on the cooperative tasks of the
// thread that hosts them and takes no locks.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/export.h"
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
class JtClient;
class JtClumpPreloadState;
class JtGeomCache;

class JKWORLD_API JtWorld {
 public:
  static JtWorld* theWorld() { return &theWorld_; }

  // The one world: the library's start-up makes it and its shut-down destroys it.
  JtWorld(const JtWorld&) = delete;
  JtWorld& operator=(const JtWorld&) = delete;

  // Starts the loader task; until then load requests are dropped.
  void start();
  // Stops the loader task for good; load requests are dropped again.
  void terminateLoader();
  bool loaderActive() const { return loaderStarted_; }

  // The store's hooks around a demand load. Before it: a wait callback that lets the other cooperative tasks
  // run while the store reads. After it: the place where loads that stalled the render task are announced
  // once the world's API messages exist.
  static void onDemandStart(const JtOIDRefBase& reference, void* out);
  static void onDemandEnd(const JtOIDRefBase& loaded, void* data);

  // One frame of dt seconds: the generation is raised, the frame's body counts are reset, and every listed
  // playback that plays is advanced; those that no longer play leave the list.
  void update(float dt);
  // Lists the playback (pinned) unless it is listed already.
  void addPlayback(JtPlayback* playback);
  const Utils::Vector<JtProtector<JtPlayback>>& playbacks() const { return playbacks_; }

  JFastMaths::MathsManager* fastMaths() const { return fastMaths_; }
  const Utils::Vector<JtScope*>& scopes() const { return scopes_; }
  unsigned int scopeCellCount() const { return scopeCells_.count(); }
  // Whether the reference names one of the cells in scope.
  bool inScope(const JtOIDRef<JtCell>& cell) const;
  JtLoadTask& loadTask() { return loadTask_; }
  unsigned int renderThreadId() const { return renderThreadId_; }
  void renderThreadId(unsigned int id) { renderThreadId_ = id; }
  unsigned int loaderMipLevel() const { return loaderMipLevel_; }
  void loaderMipLevel(unsigned int level) { loaderMipLevel_ = level; }
  JtGeomCache* geomCache() const { return geomCache_; }
  void setGeomCache(JtGeomCache* cache) { geomCache_ = cache; }
  bool suspended() const { return suspended_; }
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
  // A mover that passed through a portal into another cell, re-parented under that cell's root once every
  // cell was updated; duplicates are kept.
  void cellTransition(const JtOIDRef<JtMover>& mover) { cellTransitions_.add(mover); }
  const Utils::Vector<JtOIDRef<JtMover>>& cellTransitions() const { return cellTransitions_; }
  // Two overlapping collision bodies the body index pairs and unpairs, for the world's overlap tests.
  void addPair(const JtProtector<JtBody>& a, const JtProtector<JtBody>& b);
  void removePair(const JtProtector<JtBody>& a, const JtProtector<JtBody>& b);

  // True between the first call of a preload and the call that finds nothing left to load.
  static bool preloading() { return preloading_; }

 private:
  JtWorld();
  ~JtWorld();

  void updatePlaybacks(float dt);

  static JtWorld theWorld_;
  static bool preloading_;

  JFastMaths::MathsManager* fastMaths_;
  Utils::Vector<JtProtector<JtPlayback>> playbacks_;
  Utils::Vector<JtScope*> scopes_;
  Utils::Vector<JtProtector<JtCell>> scopeCells_;
  Utils::Vector<JtProtector<JtCell>> seededCells_;
  Utils::Vector<JtOIDRef<JtCell>> purgeCells_;
  Utils::Vector<JtOIDRef<JtMover>> cellTransitions_;
  float scopeCountdown_;
  Utils::Vector<JtProtector<JtBody>> boundsInstances_;
  JtLoadTask loadTask_;
  bool loaderStarted_;
  uint32_t renderThreadId_;
  uint32_t loaderMipLevel_;
  JtGeomCache* geomCache_;
  bool suspendRequested_;
  bool suspended_;
  Utils::Vector<JtClient*> clients_;
  uint32_t stateControl_;
  uint32_t bodiesUpdated_;
  uint32_t bodiesSwept_;
  uint32_t bodiesDrawn_;
  JtAssetCollector* assetCollector_;
  Utils::Vector<JtProtector<JtClumpTree>> clumpTrees_;
  uint32_t defaultPreloadFlags_;
  uint32_t generation_;
  JtClumpPreloadState* transientState_;
};
