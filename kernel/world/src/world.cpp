#include "jkworld/world.h"

#include "jkstore/jdparser.h"
#include "jkstore/store_manager.h"
#include "jkworld/world_library.h"
#include "jmaths/maths_manager.h"
#include "jsys/coop.h"

namespace {

const int kLoaderPriority = 4;

// Lets the other cooperative tasks run while the store reads; the read goes on.
bool letOtherTasksRun() {
  JIF_PollTasks();
  return false;
}

}  // namespace

bool JtWorld::preloading_ = false;

JtWorld::JtWorld()
    : fastMaths_(JFastMaths::MathsManager::theMathsManager()),
      scopeCountdown_(0.0f),
      loaderStarted_(false),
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
  jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "world", String("JtWorld"));
}

JtWorld::~JtWorld() {
  jtWorldLibraryEvent(JtWorldLibraryEvent::kUnmade, "world", String("JtWorld"));
  scopes_.clear();
  terminateLoader();
  clumpTrees_.clear();
  playbacks_.clear();
  clients_.clear();
}

void JtWorld::start() {
  loadTask_.start();
  loaderStarted_ = true;
}

void JtWorld::terminateLoader() {
  if (!loaderStarted_) return;
  loadTask_.stop();
  loaderStarted_ = false;
}

void JtWorld::update(float dt) {
  ++generation_;
  bodiesUpdated_ = 0;
  bodiesSwept_ = 0;
  bodiesDrawn_ = 0;
  updatePlaybacks(dt);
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

void JtWorld::addPlayback(JtPlayback* playback) {
  for (uint32_t i = 0; i < playbacks_.count(); ++i) {
    if (playbacks_[i].operator->() == playback) return;
  }
  playbacks_.add(JtProtector<JtPlayback>(playback));
}

void JtWorld::onDemandStart(const JtOIDRefBase&, void* out) {
  const JDYieldCallback callback = &letOtherTasksRun;
  *static_cast<void**>(out) = reinterpret_cast<void*>(callback);
}

void JtWorld::onDemandEnd(const JtOIDRefBase&, void*) {}

bool JtWorld::inScope(const JtOIDRef<JtCell>& cell) const {
  if (!cell.valid()) return false;
  for (unsigned int i = 0; i < scopeCells_.count(); ++i) {
    if (scopeCells_[i].valid() && scopeCells_[i]->self() == cell) return true;
  }
  return false;
}

// The overlap tests of watched pairs come with the frame loop; until then no pair is watched.
void JtWorld::addPair(const JtProtector<JtBody>&, const JtProtector<JtBody>&) {}

void JtWorld::removePair(const JtProtector<JtBody>&, const JtProtector<JtBody>&) {}
