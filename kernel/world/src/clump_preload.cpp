/*
 * Loads a clump's assets through two kinds of load request: a reader that pre-reads one span of
 * the volume file at a time, and an unpacker that brings the assets of that span into memory. They
 * share one JtClumpPreloadState, whose asset indices keep the order loadAt <= loadEnd <= readAt.
 * The reader posts an unpacker only once the previous one has cleared the unpacking flag, so one
 * span can be read while the one before it is unpacked. Neither request keeps its place on the
 * stack: each posts itself again and resumes from the state. The state dies with its last holder.
 */
#include "jkworld/clump_preload.h"

#include <algorithm>

#include "jaudio/sound_memory.h"
#include "jaudiodata/component_ref.h"
#include "jkflow/msg_sender.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkworld/api_message.h"
#include "jkworld/body.h"
#include "jkworld/geom_cache.h"
#include "jkworld/load_object.h"
#include "jkworld/simple_sound.h"
#include "jkworld/sound_object.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "jsys/file.h"

namespace {

// The requests that share a state hold it; the last to let go frees it.
struct StateHolders {
  static void hold(JtCallbackLoadObject& request, JtClumpPreloadState* state);
  static void release(JtCallbackLoadObject& request);
};

// Null once the request has released its state, which is why the callbacks and cleanup test the
// result before using it.
JtClumpPreloadState* stateOf(const JtCallbackLoadObject& request) {
  return static_cast<JtClumpPreloadState*>(request.context());
}

JtClump& clumpOf(const JtCallbackLoadObject& request) { return static_cast<JtClump&>(**request.pro()); }

void post(JtLoadObject* request) {
  Utils::Ref<JtLoadObject> held(request);
  JtWorld::theWorld()->postLoadRequest(request);
}

void postAgain(JtCallbackLoadObject* request) { JtWorld::theWorld()->postLoadRequest(request); }

// The division is done in double, since a float would round large tick counts before dividing.
// 5,000,000 ticks at a frequency of 10,000,000 give 0.5; a frequency of zero gives 0.
float seconds(int64_t ticks) {
  const uint64_t frequency = JIF_ZeroBasedTimeFrequency();
  return frequency ? static_cast<float>(static_cast<double>(ticks) / static_cast<double>(frequency)) : 0.0f;
}

int64_t now() { return static_cast<int64_t>(JIF_CurrentTaskTimeCoop()); }

// The unpacking of the span read so far, posted behind the reading request: just before it in class 0, else
// in the unpacking class that goes with the reading class.
void startUnpacking(JtCallbackLoadObject& reader, JtClumpPreloadState* state) {
  // The unpacker works up to loadEnd while the reader moves readAt on. Fixing loadEnd here, and
  // only while no unpacker runs, keeps assets of a span still being read out of its reach.
  state->loadEnd(state->readAt());
  state->unpacking(true);
  unsigned int priority = JtLoadObject::sequence();
  JtLoadObject::loadPriority pClass =
      reader.pClass() == JtLoadObject::kClumpReading ? JtLoadObject::kClumpUnpacking : JtLoadObject::kClumpUnpackingLater;
  if (reader.pClass() == JtLoadObject::kUrgent) {
    pClass = JtLoadObject::kUrgent;
    priority = reader.priority() > 0 ? reader.priority() - 1 : 0;
  }
  // Passing on the reader's protector keeps the clump pinned for the unpacker even after the
  // reader has ended.
  JtCallbackLoadObject* unpacker = new JtCallbackLoadObject(priority, pClass, reader.path(),
                                                            &JtClumpLoad::unpackingCallback, nullptr, reader.pro());
  StateHolders::hold(*unpacker, state);
  post(unpacker);
}

// The reading request ends for good.
void endReading(JtCallbackLoadObject& reader) { StateHolders::release(reader); }

// Whether an asset with data at or after the index already has a renderable in the cache; the examined
// positions are remembered.
void examine(const JtClump& clump, JtClumpPreloadState* state, JtGeomCache* cache) {
  // If the first hit is asset 5, the scan from 0 stores 6 in examinedTo and the calls for assets 1
  // to 5 return at once. Without a hit examinedTo becomes the asset count, so the list is scanned
  // only once.
  if (!cache || state->loadAt() < state->examinedTo()) return;
  const Utils::Vector<JtClumpAsset>& assets = clump.assets();
  unsigned int at = state->loadAt();
  for (; at < assets.count(); ++at) {
    if (assets[at].flags & JtClumpAsset::kNoData) continue;
    JtOIDRefBase object;
    JtStoreState::theStoreState().queryResidentObject(assets[at].oid, object);
    if (object.valid() && jtHoldsObject(cache->findInMap(JtOIDRef<JtGeom>(object)))) {
      state->renderablesFound(true);
      ++at;
      break;
    }
  }
  state->examinedTo(at);
}

// What the loader makes of an unpacked asset: a body's renderable, a sound's buffers.
void finishAsset(JtCallbackLoadObject& request, const JtProtectorBase& pin) {
  // A body may be of a derived kind, while the two sound types must match exactly; an asset of
  // another type needs no work here.
  const unsigned int brand = pin->brand();
  if (jtIsKindOf(brand, JtBody::mybrand())) {
    request.executeGeom(static_cast<JtBody*>(*pin));
  } else if (jtIsExactly(brand, JtSound::mybrand())) {
    static_cast<JtSound*>(*pin)->loadAllBuffers();
  } else if (jtIsExactly(brand, JtSimpleSound::mybrand())) {
    AudioData::ComponentRef<Audio::Buffer2> buffer;
    static_cast<JtSimpleSound*>(*pin)->loadBuffer(buffer.out());
  }
}

// One asset of the span; false when the seed expired while it loaded.
bool unpackAsset(JtCallbackLoadObject& request, JtClump& clump, unsigned int index) {
  const JtClumpAsset& asset = clump.assets()[index];
  JtWorld* world = JtWorld::theWorld();
  JtOIDRefBase object;
  JtStoreState::theStoreState().queryObject(asset.oid, object, nullptr);
  // An asset that the store does not know is skipped and the run goes on; only an expired request
  // ends it.
  if (!object.valid()) return true;
  JtProtectorBase pin;
  // An asset without data in the clump is never loaded for its own sake: it is interned only if
  // something else has already made it resident.
  if (asset.flags & JtClumpAsset::kNoData) {
    if (object.resident()) world->internAsset(object, clump.toCell());
    return true;
  }
  if (!object.resident()) clump.loadObject(index, object.info(), pin);
  if (request.expired()) return false;
  // The pin is still empty when the object was resident beforehand or loadObject gave nothing, so
  // the object is demanded the ordinary way. A failure here costs this asset only.
  if (!pin.valid() && (object.demand(pin) != 0 || !pin.valid())) return true;
  world->internAsset(object, clump.toCell());
  if (!(asset.flags & JtClumpAsset::kDependent)) finishAsset(request, pin);
  return true;
}

// Clears the world's unpacking state when the run ends, however it ends.
class TransientState {
 public:
  explicit TransientState(JtClumpPreloadState* state) { JtWorld::theWorld()->transientState(state); }
  ~TransientState() { JtWorld::theWorld()->transientState(nullptr); }
  TransientState(const TransientState&) = delete;
  TransientState& operator=(const TransientState&) = delete;
};

}  // namespace

void StateHolders::hold(JtCallbackLoadObject& request, JtClumpPreloadState* state) {
  request.context(state);
  state->hold();
}

// The context is cleared before the hold is given up, because the last release deletes the state
// and the request must not keep a pointer to it.
void StateHolders::release(JtCallbackLoadObject& request) {
  JtClumpPreloadState* state = stateOf(request);
  request.context(nullptr);
  if (state) state->release();
}

JtClumpPreloadState::JtClumpPreloadState()
    : handle_(nullptr),
      readAt_(0),
      loadAt_(0),
      loadEnd_(0),
      assetCount_(0),
      examinedTo_(0),
      renderablesFound_(false),
      unpacking_(false),
      reading_(false),
      waiting_(false),
      finished_(false),
      holders_(0),
      readingTime_(0),
      unpackingTime_(0),
      totalTime_(0),
      readingStart_(0),
      unpackingStart_(0),
      created_(now()),
      bytesLoaded_(0),
      clumpInfo_(nullptr) {}

// A load that did not finish leaves its clump free to be loaded again.
JtClumpPreloadState::~JtClumpPreloadState() {
  if (handle_) JIF_ClosePreRead(handle_);
  if (!finished_ && clumpInfo_) clumpInfo_->active = false;
}

// Deletes the object when the count runs out, so the state must come from new and a caller must
// not touch it after its own release.
void JtClumpPreloadState::release() {
  if (--holders_ <= 0) delete this;
}

// Switching on starts the clock and switching off adds the stretch since then: on at 100 and off
// at 130 adds 30. Switching off twice adds nothing, because the time counts only while the flag
// was set.
void JtClumpPreloadState::reading(bool on) {
  if (on) {
    readingStart_ = now();
  } else if (reading_) {
    readingTime_ += now() - readingStart_;
  }
  reading_ = on;
}

void JtClumpPreloadState::unpacking(bool on) {
  if (on) {
    unpackingStart_ = now();
  } else if (unpacking_) {
    unpackingTime_ += now() - unpackingStart_;
  }
  unpacking_ = on;
}

float JtClumpPreloadState::readingSeconds() const { return seconds(readingTime_); }

float JtClumpPreloadState::unpackingSeconds() const { return seconds(unpackingTime_); }

// Setting finished_ makes the destructor leave the clump's info active, so start refuses to load
// the same clump again. Both flags must be off before this call, or the stretch still running is
// absent from the reported times.
void JtClumpPreloadState::done() {
  totalTime_ = now() - created_;
  finished_ = true;
  if (!clumpInfo_) return;
  clumpInfo_->bytesLoaded = bytesLoaded_;
  clumpInfo_->preloadTime = seconds(totalTime_);
  clumpInfo_->readingTime = readingSeconds();
  clumpInfo_->unpackingTime = unpackingSeconds();
  JtAPIMessage* message = new JtAPIMessage(JtAPIMessage::kClumpPreloaded);
  message->subject(clumpInfo_->clump);
  message->arg1(clumpInfo_->preloadTime);
  message->arg2(static_cast<float>(bytesLoaded_));
  JtMsgSender::theSender().send(message, false, nullptr);
}

// Half of nine tenths of the file cache, so that two spans fit in it together: a cache of 1000
// gives (1000 - 100) / 2 = 450.
unsigned int JtClumpLoad::spanLimit(unsigned int cacheSize) { return (cacheSize - cacheSize / 10) / 2; }

// A clump whose span was never set is read as one without a span: every asset is unpacked from the index.
bool JtClump::preload(JtClumpPreloadState* state) {
  const unsigned int count = assets_.count();
  // An inactive clump is passed over in one step: with readAt at the end, the single unpacker that
  // follows covers all its assets without a pre-read.
  if (!active()) {
    state->readAt(count);
    return true;
  }
  unsigned int first = state->readAt();
  while (first < count && (assets_[first].flags & JtClumpAsset::kNoData)) ++first;
  // Only assets without data remain. There is nothing to read, but readAt still moves to the end
  // so that the unpacker visits them.
  if (first >= count) {
    state->readAt(count);
    return true;
  }
  const unsigned int limit = JtClumpLoad::spanLimit(JIF_FileCacheSize());
  const uint32_t spanStart = assets_[first].position;
  uint32_t spanEnd = spanStart;
  unsigned int next = first;
  // Grows the span while it stays below the limit. With a limit of 450 and assets at 1000, 1200
  // and 1400 of lengths 200, 200 and 100, the ends lie 200, 400 and 500 past the start; the third
  // stops the loop and the span is 1000 to 1400.
  if (assets_[first].length < limit) {
    for (; next < count; ++next) {
      const JtClumpAsset& asset = assets_[next];
      // Added in 64 bits so that a position near the top of the 32-bit range cannot wrap and pass
      // the limit test. An asset without data leaves the end where it is.
      const uint64_t candidateEnd =
          (asset.flags & JtClumpAsset::kNoData) ? spanEnd : uint64_t(asset.position) + asset.length;
      // The span is one forward read, so an asset stored before its start has to open a span of
      // its own.
      if (asset.position < spanStart && !(asset.flags & JtClumpAsset::kNoData)) break;
      if (candidateEnd - spanStart >= limit) break;
      spanEnd = std::max<uint32_t>(spanEnd, static_cast<uint32_t>(candidateEnd));
    }
  }
  // An asset as large as the limit leaves next equal to first; the step to first + 1 guarantees
  // progress, and that asset is unpacked without a pre-read.
  state->readAt(std::max(next, first + 1));
  state->addBytesLoaded(spanEnd - spanStart);
  JtVolume* volume = JtStoreState::theStoreState().findVolume(self());
  if (spanEnd == spanStart || !volume || !volume->vol().fileHandle()) return true;
  JIF_FileHandle* handle = JIF_PreRead(volume->vol().fileHandle(), spanStart, spanEnd - spanStart);
  // Status 1 means the read is still under way. Any other status leaves nothing to wait for, so
  // the handle is closed here and the caller may unpack at once; otherwise the state takes the
  // handle over.
  if (!handle || JIF_PreReadStatus(handle, 0) != 1) {
    if (handle) JIF_ClosePreRead(handle);
    return true;
  }
  state->handle(handle);
  return false;
}

// A read that failed counts as over: its assets are then read from the file as they are unpacked.
bool JtClump::preloadStatus(JtClumpPreloadState* state, bool wait) {
  if (!state->handle()) return true;
  if (JIF_PreReadStatus(state->handle(), wait ? 1 : 0) == 1) return false;
  JIF_ClosePreRead(state->handle());
  state->handle(nullptr);
  return true;
}

// The known position is used only while it is the one the index holds: a volume edited after mastering
// moves elements, and another element's bytes must never become the asset.
void JtClump::loadObject(unsigned int index, OIDInfo* info, JtProtectorBase& protector) {
  if (!info || index >= assets_.count()) return;
  const JtClumpAsset& asset = assets_[index];
  JtOIDRefBase meta;
  // A metaIndex outside the table leaves meta invalid, which sends the load down the ordinary
  // demand below.
  if (asset.metaIndex < metas_.count()) JtStoreState::theStoreState().queryObject(metas_[asset.metaIndex], meta, nullptr);
  if (!meta.valid() || info->pPos() != asset.position || info->pSize() != asset.length || !info->mIndex()) {
    info->demand(protector);
    return;
  }
  // A second info for the same object, filled from the clump's own table so that class, position
  // and length need no lookup. The reference beside it holds it while the demand runs.
  OIDInfo* known = new OIDInfo(asset.oid, meta, asset.position, asset.length);
  const JtOIDRefBase held(known);
  known->mIndex(info->mIndex());
  known->demandAndDonate(protector, info);
}

bool JtClumpLoad::start(JtSimpleLoadObject& request, JtClump& clump) {
  JtClumpInfo* info = JtWorld::theWorld()->findClump(clump.fromCell(), clump.toCell());
  // The active flag admits one load per clump info at a time. It is set before anything is posted,
  // and the state's destructor clears it if the load does not finish.
  if (!info || info->active) return false;
  info->active = true;
  JtClumpPreloadState* state = new JtClumpPreloadState;
  state->clumpInfo(info);
  state->signature(clump.signature());
  JtLoadObject::loadPriority pClass = JtLoadObject::kClumpReadingLater;
  if (request.pClass() == JtLoadObject::kUrgent) {
    pClass = JtLoadObject::kUrgent;
  } else if (request.pClass() < JtLoadObject::kLoadedEventWithClump) {
    pClass = JtLoadObject::kClumpReading;
  }
  JtCallbackLoadObject* reader = new JtCallbackLoadObject(request.priority(), pClass, request.path(),
                                                          &readingCallback, nullptr, JtProtectorBase(&clump));
  StateHolders::hold(*reader, state);
  post(reader);
  return true;
}

void JtClumpLoad::readingCallback(JtCallbackLoadObject* request) {
  JtClumpPreloadState* state = stateOf(*request);
  if (!state) return;
  JtClump& clump = clumpOf(*request);
  // Waiting means that a span is ready but the previous unpacker is still busy. Its unpacker is
  // posted only when that one is through, since both would use the same loadAt and loadEnd.
  if (state->waiting()) {
    if (state->unpacking()) return postAgain(request);
    state->waiting(false);
    startUnpacking(*request, state);
  }
  if (!state->reading()) {
    // Another reader has a read pending, so this one takes a fresh sequence number and queues
    // again instead of starting a second read.
    if (JtCallbackLoadObject::someoneWaits()) {
      request->priority(JtLoadObject::sequence());
      return postAgain(request);
    }
  } else {
    if (!clump.preloadStatus(state, false)) return postAgain(request);
    JtCallbackLoadObject::someoneWaits(false);
    state->reading(false);
    if (state->unpacking()) {
      state->waiting(true);
      return postAgain(request);
    }
    startUnpacking(*request, state);
  }
  state->assetCount(clump.assets().count());
  if (state->readAt() >= state->assetCount()) return endReading(*request);
  // When preload has nothing to wait for, the first pass posts an unpacker; a second pass prepares
  // the next span, finds the unpacker busy and leaves through the waiting state.
  for (;;) {
    state->reading(true);
    if (!clump.preload(state)) {
      // Raised for as long as this read is pending; it must be lowered when the read ends or is
      // abandoned, or other readers would keep stepping back.
      JtCallbackLoadObject::someoneWaits(true);
      return postAgain(request);
    }
    state->reading(false);
    if (state->unpacking()) {
      state->waiting(true);
      return postAgain(request);
    }
    startUnpacking(*request, state);
    if (state->readAt() >= state->assetCount()) return endReading(*request);
  }
}

void JtClumpLoad::unpackingCallback(JtCallbackLoadObject* request) {
  JtClumpPreloadState* state = stateOf(*request);
  if (!state) return;
  JtClump& clump = clumpOf(*request);
  JtGeomCache* cache = request->renderCache();
  const TransientState transient(state);
  JtLoadTask& loader = JtWorld::theWorld()->loadTask();
  for (; state->loadAt() < state->loadEnd(); state->loadAt(state->loadAt() + 1)) {
    if (request->expired()) return cleanup(*request);
    // Gives way between assets to a queued request that ranks ahead. loadAt has not moved yet, so
    // the next call resumes with this same asset.
    const JtLoadObject* first = loader.first();
    if (first && first->compare(*request) > 0) return postAgain(request);
    examine(clump, state, cache);
    const JtClumpAsset& asset = clump.assets()[state->loadAt()];
    if ((asset.flags & JtClumpAsset::kPureRender) && state->renderablesFound()) continue;
    if (!unpackAsset(*request, clump, state->loadAt())) return cleanup(*request);
  }
  if (state->loadEnd() >= clump.assets().count()) {
    if (state->clumpInfo()) state->clumpInfo()->kbScope = clump.loadKBAssets();
    // Must come before done, which copies the unpacking time: the last stretch is added only when
    // the flag goes off.
    state->unpacking(false);
    state->done();
  } else {
    state->unpacking(false);
  }
  // May delete the state. The transient guard still runs after this, but it only resets the
  // world's pointer to null and does not touch the state.
  StateHolders::release(*request);
}

// Ends a request early, telling reader from unpacker by the callback. A request that has already
// released its state is left alone.
void JtClumpLoad::cleanup(JtCallbackLoadObject& request) {
  JtClumpPreloadState* state = stateOf(request);
  if (!state) return;
  if (request.callback() == &readingCallback) {
    if (state->reading()) {
      // Asks for the pending read to be waited out before the flag is lowered; a handle that is
      // still open afterwards is closed by the state's destructor.
      clumpOf(request).preloadStatus(state, true);
      JtCallbackLoadObject::someoneWaits(false);
      state->reading(false);
    }
  } else {
    state->unpacking(false);
  }
  StateHolders::release(request);
}

namespace {

JtStoreManager::DemandHook previousDemandHook = nullptr;
bool callbackActive = false;

}  // namespace

void JtClump::demandCallback(const JtOIDRefBase&, void*) {}

void JtClump::activateCallback(bool on) {
  // Repeated calls must change nothing: a second activation would otherwise save demandCallback
  // itself as the previous hook, and the original could not be restored.
  if (on == callbackActive) return;
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  if (on) {
    previousDemandHook = manager.demandStartHook();
    manager.demandStartHook(&JtClump::demandCallback);
  } else {
    manager.demandStartHook(previousDemandHook);
  }
  callbackActive = on;
}
