/*
 * Manages sound buffers, playing voices and the links from objects to audio effects and ambient
 * sounds. Two managers remember the links by object address and write them through to stored
 * relations. The cache loads clips or files into buffers, discards the least recently used when
 * memory is short, and remembers refused sources. For each frame, start() clears the microphones,
 * add() collects them and render() lets them render, matches the looping ambient sounds to the
 * environments they are in, advances the closing fades and updates the device. Buffers, voices and
 * contexts are reference counted, so copies and raw pointers must keep those counts balanced.
 */
#include "jkworld/sound_manager.h"

#include <cstring>
#include <string>

#include "jaudio/device.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/location.h"
#include "jaudiodata/results.h"
#include "jaudiodata/sample.h"
#include "jkfs/clip.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_scope.h"
#include "jkstore/field_info.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jkworld/cell.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/mover.h"
#include "jkworld/simple_sound.h"
#include "jsys/directory.h"
#include "jsys/file.h"
#include "jutils/log.h"
#include "jutils/result.h"

using AudioData::ComponentRef;

namespace {

const char kSourceFile[] = "kernel/world/soundmanager";
const char kEffectRelation[] = "__AudioEffectSound";
const char kAmbientRelation[] = "__AmbientSound";
constexpr unsigned int kFailure = 0x80000000u;
constexpr unsigned int kInvalidArgument = 0x80000003u;

template <class... Values>
void logError(int line, const char* format, Values... values) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "sound", -3, kSourceFile, line, format, values...);
}

// The creation result is not passed on; callers must test the reference, which stays null when no
// component was made.
template <class Interface>
ComponentRef<Interface> makeAudio(const Com::UUID& classId) {
  ComponentRef<Interface> made;
  AudioData::createComponent(classId, Audio::kLibraryName, made);
  return made;
}

template <class Interface>
ComponentRef<Interface> makeAudioData(const Com::UUID& classId) {
  ComponentRef<Interface> made;
  AudioData::createComponent(classId, AudioData::kLibraryName, made);
  return made;
}

// The object that the relation leads to from the object's concept; null when any step finds nothing.
JtOIDRefBase readConnection(const JtOIDRefBase& object, const char* relationName) {
  JtOIDRefBase found;
  if (!object.valid()) return found;
  JtKB& kb = JtKB::theKB();
  JtOIDRef<JtConcept> concept;
  JtOIDRef<JtKBScope> scope;
  kb.findConcept(object, concept, scope);
  if (!concept.valid() || !scope.valid()) return found;
  JtOIDRef<JtConcept> relation;
  scope->findConcept(relationName, relation);
  if (!relation.valid()) return found;
  // Only the first match is read. writeConnection() keeps at most one, so there is normally no
  // second.
  JtKBQuery query(scope, concept, relation);
  if (query.valid()) kb.queryObject(query.current().concept(), found);
  return found;
}

// Replaces the object's connections of the relation by one to the target's concept (none for a target
// without a concept).
void writeConnection(const JtOIDRefBase& object, const char* relationName, const JtOIDRefBase& target) {
  if (!object.valid()) return;
  JtKB& kb = JtKB::theKB();
  JtOIDRef<JtConcept> concept;
  JtOIDRef<JtKBScope> scope;
  kb.findConcept(object, concept, scope);
  if (!concept.valid() || !scope.valid()) return;
  JtOIDRef<JtConcept> relation;
  // Writing interns the relation's concept, while reading merely looks it up and leaves the scope
  // as it was.
  scope->internConcept(relationName, relation);
  if (!relation.valid()) return;
  // All old connections go before the new one is added, so an invalid target amounts to clearing
  // the link.
  for (JtKBQuery query(scope, concept, relation); query.valid(); query.next()) query.remove();
  JtOIDRef<JtConcept> targetConcept;
  if (target.valid()) kb.findConcept(target, targetConcept);
  if (targetConcept.valid()) scope->internConnection(concept, relation, JtKBValue(targetConcept), false);
}

const JtStorableBase* addressOf(const JtProtectorBase& pin) { return *pin; }

// Pins in a vector ordered by address, without duplicates.
template <class T>
bool insertSorted(Utils::Vector<JtProtector<T>>& set, const JtProtector<T>& pin) {
  // Adding address 20 to 10 and 30 stops at index 1 and gives 10, 20, 30; adding 30 again returns
  // false. mergeAmbient() depends on this order.
  uint32_t at = 0;
  while (at < set.count() && addressOf(set[at]) < addressOf(pin)) ++at;
  if (at < set.count() && addressOf(set[at]) == addressOf(pin)) return false;
  set.insert(pin, at);
  return true;
}

// The record that knows where a packet lies: its own, or the store's when its index has no volume.
OIDInfo* storedRecord(const JtOIDRefBase& packet, JtOIDRefBase& found) {
  OIDInfo* info = packet.info();
  if (!info || !info->mIndex()) return nullptr;
  if (info->mIndex()->vol()) return info;
  // The caller supplies the reference, so it outlives this call and can hold on to the object
  // whose record is returned.
  JtStoreState::theStoreState().queryObject(info->oid(), found, nullptr);
  OIDInfo* stored = found.info();
  return stored && stored->mIndex() && stored->mIndex()->vol() ? stored : nullptr;
}

bool climbsOut(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    // Whole path components are compared, so "a/../b" matches while "a..b" does not. When no slash
    // follows, the component runs to the end of the path.
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// The path of the regular file that `path` names (either separator; the name's case may differ), or the
// empty string: a device, a pipe or a folder named by a stored sound must never be opened.
std::string regularFile(const char* path) {
  std::string wanted(path);
  for (char& c : wanted) {
    // Separators are unified first because the component check and the split into folder and name
    // look for '/' alone.
    if (c == '\\') c = '/';
  }
  const bool rooted = wanted.rfind("$ROOT$", 0) == 0 || wanted.rfind("root:", 0) == 0;
  if (rooted && climbsOut(wanted)) return std::string();
  // Both spellings of the root end up as one: "root:sounds/a.wav" becomes "$ROOT$/sounds/a.wav".
  if (rooted && wanted.rfind("root:", 0) == 0) wanted = "$ROOT$/" + wanted.substr(5);
  const size_t slash = wanted.rfind('/');
  // The folder is listed to find the entry: "a.wav" is sought in ".", "/a.wav" in "/" and
  // "dir/a.wav" in "dir".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : wanted.substr(0, slash);
  const std::string name = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
  JIF_Directory listing{};
  // A path that ends in a separator has no file name and yields the empty string.
  if (name.empty() || JIF_DirectoryOpen(folder.c_str(), &listing) != 0) return std::string();
  std::string exact, folded;
  // Opening the directory already delivers the first entry, so the loop examines before it reads
  // on; an empty name ends the listing.
  for (; listing.name[0] != '\0'; JIF_DirectoryRead(&listing)) {
    // An entry may carry its folder in front of a backslash; only the last part is compared.
    const char* entry = std::strrchr(listing.name, '\\');
    entry = entry ? entry + 1 : listing.name;
    const bool isFile = listing.kind == JIF_EntryFile;
    // An exact match on a regular file ends the search. The first match that differs only in case
    // is kept in reserve, so "A.wav" is used for "a.wav" only if no file "a.wav" turns up.
    if (name == entry) exact = isFile ? entry : "";
    if (folded.empty() && isFile && strcasecmp(name.c_str(), entry) == 0) folded = entry;
    if (!exact.empty()) break;
  }
  JIF_DirectoryClose(&listing);
  const std::string& found = exact.empty() ? folded : exact;
  return found.empty() ? std::string() : folder + "/" + found;
}

std::string describe(JtClip* clip, const char* path) {
  if (clip) return "clip '" + std::string(static_cast<const char*>(clip->name())) + "'";
  return "file '" + std::string(path ? path : "") + "'";
}

}  // namespace

// Audio effects.

namespace {
const JtKnowableDescription<JtAudioEffect> kAudioEffectKnowable("LJtStorable<JtAudioEffect>;");
}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtAudioEffect, "LJtKnowable<JtAudioEffect>;", JT_FIELD(JtAudioEffect, effect_, "I"),
                        JT_FIELD(JtAudioEffect, parameter_, "I"))

namespace {

// Each audio effect's context, by the object's address.
std::map<const JtAudioEffect*, Audio::Context2*>& contexts() {
  static std::map<const JtAudioEffect*, Audio::Context2*> table;
  return table;
}

void setContextOf(const JtAudioEffect* effect, Audio::Context2* context) {
  Audio::Context2*& entry = contexts()[effect];
  // The new context gains its reference before the old one loses its own. In the other order,
  // setting the same context again could destroy it while it is still needed.
  if (context) context->addRef();
  if (entry) entry->release();
  entry = context;
}

}  // namespace

JtAudioEffect::JtAudioEffect() : effect_(0), parameter_(0) { makeContext(); }

// No context is made here, since the stored effect and parameter are not known yet; loaded() makes
// and configures it.
JtAudioEffect::JtAudioEffect(JtRegBlank* blank) : JtKnowable<JtAudioEffect>(blank), effect_(0), parameter_(0) {}

JtAudioEffect::JtAudioEffect(const JtAudioEffect& other)
    : JtKnowable<JtAudioEffect>(other), effect_(other.effect_), parameter_(other.parameter_) {
  // The copy shares the context with the original, so a parameter set through one of them reaches
  // the other's context as well.
  setContextOf(this, other.context());
}

JtAudioEffect& JtAudioEffect::operator=(const JtAudioEffect& other) {
  if (this == &other) return *this;
  JtKnowable<JtAudioEffect>::operator=(other);
  effect_ = other.effect_;
  parameter_ = other.parameter_;
  setContextOf(this, other.context());
  return *this;
}

JtAudioEffect::~JtAudioEffect() {
  const auto found = contexts().find(this);
  if (found == contexts().end()) return;
  // The table holds one reference for each entry, so it is released before the entry goes. Leaving
  // the entry would hand the context to a later effect at the same address.
  if (found->second) found->second->release();
  contexts().erase(found);
}

Audio::Context2* JtAudioEffect::context() const {
  const auto found = contexts().find(this);
  return found == contexts().end() ? nullptr : found->second;
}

void JtAudioEffect::makeContext() {
  // The temporary keeps its reference until the statement ends, by which time the table has added
  // its own. If creation fails, a null entry is stored.
  setContextOf(this, makeAudio<Audio::Context2>(Audio::kContextClassId).get());
}

// The stored number and parameter configure the new context.
void JtAudioEffect::loaded() {
  JtKnowable<JtAudioEffect>::loaded();
  makeContext();
  Audio::Context2* made = context();
  if (!made) return;
  // The effect is chosen before its parameter is set, since the parameter belongs to that effect.
  made->setEffect(effect_);
  if (effect_ == kPitch) {
    float pitch = 0.0f;
    // The single 32-bit field holds the bits of a float for pitch and an integer for reverb.
    // Copying the bytes keeps the value exact: 1.0 is stored as 0x3F800000, not as the integer 1.
    std::memcpy(&pitch, &parameter_, sizeof pitch);
    made->setFloatParameter(0, 0, pitch);
  } else if (effect_ == kReverb) {
    made->setIntParameter(1, 0, static_cast<int>(parameter_));
  }
}

unsigned int JtAudioEffect::setEffect(uint32_t number) {
  if (context()) {
    const Com::Result told = context()->setEffect(number);
    // When the context rejects the number, the stored one stays unchanged, so the two do not drift
    // apart.
    if (Com::failed(told)) return static_cast<unsigned int>(told);
  }
  effect_ = number;
  modified(true);
  return 0;
}

float JtAudioEffect::floatEffectParameter(unsigned int index, unsigned int subIndex) const {
  // The stored parameter is answered from the field and so needs no context; other parameters
  // exist only in the context and read as 0 without one.
  if (effect_ == kPitch && index == 0) {
    float value = 0.0f;
    std::memcpy(&value, &parameter_, sizeof value);
    return value;
  }
  return context() ? context()->floatParameter(index, subIndex) : 0.0f;
}

int JtAudioEffect::intEffectParameter(unsigned int index, unsigned int subIndex) const {
  if (effect_ == kReverb && index == 1) return static_cast<int>(parameter_);
  return context() ? context()->intParameter(index, subIndex) : 0;
}

unsigned int JtAudioEffect::setFloatEffectParameter(unsigned int index, unsigned int subIndex, float value) {
  // Just this parameter is kept in the object and marks it modified. Others go to the context
  // alone and are not restored by loaded().
  if (effect_ == kPitch && index == 0) {
    std::memcpy(&parameter_, &value, sizeof value);
    modified(true);
  }
  if (context()) context()->setFloatParameter(index, subIndex, value);
  return 0;
}

unsigned int JtAudioEffect::setIntEffectParameter(unsigned int index, unsigned int subIndex, int value) {
  if (effect_ == kReverb && index == 1) {
    parameter_ = static_cast<uint32_t>(value);
    modified(true);
  }
  if (context()) context()->setIntParameter(index, subIndex, value);
  return 0;
}

unsigned int JtAudioEffect::getContext(Audio::Context2** context) const {
  Audio::Context2* held = this->context();
  // The caller receives a reference of its own and must release it. The result is 0 even when
  // there is no context, so the pointer has to be tested.
  if (held) held->addRef();
  *context = held;
  return 0;
}

// The association managers.

// Never destroyed: its references are the last ones of some effects, and an effect let go of at exit would
// reach the side tables of the effects and sounds after they were gone.
JtAudioEffectManager& JtAudioEffectManager::theManager() {
  static JtAudioEffectManager* const manager = new JtAudioEffectManager;
  return *manager;
}

unsigned int JtAudioEffectManager::get(Map& map, const void* object, const JtOIDRefBase& self,
                                       JtOIDRef<JtAudioEffect>& out) {
  if (!object) return kInvalidArgument;
  const auto known = map.find(object);
  if (known != map.end()) {
    out = known->second;
    return 0;
  }
  out = JtOIDRef<JtAudioEffect>(readConnection(self, kEffectRelation));
  // The answer is remembered even if it is empty, so the stored relation is read at most once for
  // an object until its entry is set or removed.
  map[object] = out;
  return out.valid() ? 0 : kFailure;
}

void JtAudioEffectManager::set(Map& map, const void* object, const JtOIDRefBase& self,
                               const JtOIDRef<JtAudioEffect>& effect) {
  if (!object) return;
  // The map and the stored relation change together; otherwise the old link would return once the
  // map entry had been dropped.
  map[object] = effect;
  writeConnection(self, kEffectRelation, effect);
}

unsigned int JtAudioEffectManager::getAudioEffect(const JtEnvironment* object, JtOIDRef<JtAudioEffect>& out) {
  // self() cannot be called on a null object, so an empty reference stands in and get() rejects
  // the null itself.
  return get(environments_, object, object ? object->self() : JtOIDRefBase(), out);
}

unsigned int JtAudioEffectManager::getAudioEffect(const JtSound* object, JtOIDRef<JtAudioEffect>& out) {
  return get(sounds_, object, object ? object->self() : JtOIDRefBase(), out);
}

unsigned int JtAudioEffectManager::getAudioEffect(const JtMicrophone* object, JtOIDRef<JtAudioEffect>& out) {
  return get(microphones_, object, object ? object->self() : JtOIDRefBase(), out);
}

unsigned int JtAudioEffectManager::getAudioEffect(const JtSimpleSound* object, JtOIDRef<JtAudioEffect>& out) {
  return get(simpleSounds_, object, object ? object->self() : JtOIDRefBase(), out);
}

unsigned int JtAudioEffectManager::getAudioEffect(const JtSoundInstance* object, JtOIDRef<JtAudioEffect>& out) {
  return get(instances_, object, object ? object->self() : JtOIDRefBase(), out);
}

void JtAudioEffectManager::setAudioEffect(JtEnvironment* object, const JtOIDRef<JtAudioEffect>& effect) {
  set(environments_, object, object ? object->self() : JtOIDRefBase(), effect);
}

void JtAudioEffectManager::setAudioEffect(JtSound* object, const JtOIDRef<JtAudioEffect>& effect) {
  if (!object) return;
  set(sounds_, object, object->self(), effect);
  // existing() is asked and not theCache(), which would create the whole cache and its device just
  // to record an effect.
  JtSoundCache* cache = JtSoundCache::existing();
  // A cached sound copied its effect when it was made, so it has to be told of the new one.
  if (CacheSound* cached = cache ? cache->findCacheSound(object->self()) : nullptr) cached->audioEffect = effect;
}

void JtAudioEffectManager::setAudioEffect(JtMicrophone* object, const JtOIDRef<JtAudioEffect>& effect) {
  set(microphones_, object, object ? object->self() : JtOIDRefBase(), effect);
}

void JtAudioEffectManager::setAudioEffect(JtSimpleSound* object, const JtOIDRef<JtAudioEffect>& effect) {
  if (!object) return;
  set(simpleSounds_, object, object->self(), effect);
  // A voice that is already playing changes its context at once, without waiting for the next
  // play().
  object->updateAudioEffect(effect);
}

void JtAudioEffectManager::setAudioEffect(JtSoundInstance* object, const JtOIDRef<JtAudioEffect>& effect) {
  set(instances_, object, object ? object->self() : JtOIDRefBase(), effect);
}

void JtAudioEffectManager::remove(const void* object) {
  // An untyped address does not tell which kind of object it was, so all the maps are searched.
  // The entry must go when the object does, or a new object at that address would inherit its
  // effect.
  for (Map* map : {&environments_, &sounds_, &microphones_, &simpleSounds_, &instances_}) map->erase(object);
}

void JtAudioEffectManager::shutdown() {
  // Drops the remembered references but leaves the stored relations, from which get() can read
  // them again.
  for (Map* map : {&environments_, &sounds_, &microphones_, &simpleSounds_, &instances_}) map->clear();
}

// Never destroyed, for the reason the effect manager is not.
JtAmbientManager& JtAmbientManager::theManager() {
  static JtAmbientManager* const manager = new JtAmbientManager;
  return *manager;
}

// The result refers to the map's own entry and lasts until remove() or shutdown() erases it. The
// environment must not be null, because a first lookup calls its self().
const JtOIDRef<JtSimpleSound>& JtAmbientManager::ambientSound(const JtEnvironment* environment) {
  const auto known = sounds_.find(environment);
  if (known != sounds_.end()) return known->second;
  JtOIDRef<JtSimpleSound>& entry = sounds_[environment];
  entry = JtOIDRef<JtSimpleSound>(readConnection(environment->self(), kAmbientRelation));
  return entry;
}

void JtAmbientManager::setAmbientSound(JtEnvironment* environment, const JtOIDRef<JtSimpleSound>& sound) {
  sounds_[environment] = sound;
  writeConnection(environment->self(), kAmbientRelation, sound);
}

unsigned int JtAmbientManager::setVolume(float volume) {
  // The level is only noted here; the next render() passes it on to the ambient sounds.
  volume_ = volume;
  return 0;
}

void JtAmbientManager::remove(const JtEnvironment* environment) { sounds_.erase(environment); }

void JtAmbientManager::shutdown() { sounds_.clear(); }

// The cache's records.

struct JtSoundCache::BufferRecord {
  BufferKey key;
  ComponentRef<Audio::Buffer2> buffer;
  // The handle of its own that a clip's buffer reads the volume file through.
  JIF_FileHandle* file = JIF_INVALID_FILE;
};

// Copies the sound's settings and clip names, so that buffers can be loaded later without pinning
// the sound itself.
CacheSound::CacheSound(const JtSound& owner)
    : sound(owner.self()), fadeIn(owner.fadeIn()), fadeOut(owner.fadeOut()), minDistance(owner.minDistance()),
      maxDistance(owner.maxDistance()) {
  JtAudioEffectManager::theManager().getAudioEffect(&owner, audioEffect);
  for (unsigned int i = 0; i < owner.clipCount(); ++i) clipNames.add(String(owner.clip(i).text()));
}

unsigned int CacheSound::loadBuffer(unsigned int index, Audio::Buffer2** out) {
  *out = nullptr;
  if (index >= clipNames.count()) {
    logError(__LINE__, "Invalid sound index (%d): SoundInstance only contains %d sounds", index, clipNames.count());
    return Utils::raiseError(kInvalidArgument);
  }
  if (clipNames[index].size() == 0) {
    logError(__LINE__, "Cannot allocate audio buffer for invalid clip %d", index);
    return Utils::raiseError(kInvalidArgument);
  }
  JtSoundCache& cache = JtSoundCache::theCache();
  const BufferKey key{sound, index};
  // A clip refused earlier also returns 0, with a null buffer, so callers must test the buffer as
  // well as the result.
  if (cache.getBuffer(key, out) == 0) return 0;
  JtOIDRef<JtClip> clip;
  JtKnowable<JtClip>::findByName(clipNames[index], clip);
  JtProtector<JtClip> pin(clip.demand());
  if (!pin.valid()) {
    logError(__LINE__, "Cannot allocate audio buffer, cannot find clip '%s'", static_cast<const char*>(clipNames[index]));
    return Utils::raiseError(kFailure);
  }
  // Asking for three dimensions makes loadRecord() turn away material with more than one channel.
  return cache.createBuffer(key, &*pin, nullptr, JtSoundCache::kThreeDimensional, out);
}

// Without an output pointer, getBuffer() takes no reference and merely marks the buffer as
// recently used.
void CacheSound::touchBuffer(unsigned int index) { JtSoundCache::theCache().getBuffer(BufferKey{sound, index}, nullptr); }

JtSimpleSoundPlayback::JtSimpleSoundPlayback(const JtSimpleSoundPlayback& other)
    : voice(other.voice), fadeOutTime(other.fadeOutTime), fadeOutStart(other.fadeOutStart), stopping(other.stopping) {
  if (voice) voice->addRef();
}

JtSimpleSoundPlayback& JtSimpleSoundPlayback::operator=(const JtSimpleSoundPlayback& other) {
  // Adding the reference first keeps self-assignment from releasing the last reference to the
  // voice it is about to keep.
  if (other.voice) other.voice->addRef();
  if (voice) voice->release();
  voice = other.voice;
  fadeOutTime = other.fadeOutTime;
  fadeOutStart = other.fadeOutStart;
  stopping = other.stopping;
  return *this;
}

JtSimpleSoundPlayback::~JtSimpleSoundPlayback() {
  if (voice) voice->release();
}

unsigned int AudioEffectCache::effectFor(const JtOIDRef<JtMover>& mover, JtOIDRef<JtAudioEffect>& out) {
  if (!mover.valid()) return kInvalidArgument;
  if (!(mover == lastMover_)) {
    lastMover_ = mover;
    const JtProtector<JtMover> pin(mover.demand());
    const JtOIDRef<JtCell> cell = pin.valid() ? pin->cell() : JtOIDRef<JtCell>();
    if (!cell.valid()) return kInvalidArgument;
    // Another mover in the same cell reuses the effect, so the environment is looked up only when
    // the cell changes.
    if (!(cell == lastCell_)) {
      lastCell_ = cell;
      const JtProtector<JtCell> cellPin(cell.demand());
      JtProtector<JtEnvironment> environment;
      if (cellPin.valid()) environment = JtProtector<JtEnvironment>(cellPin->environment().demand());
      // Cleared first, so a cell without an environment does not keep the effect of the previous
      // cell.
      effect_ = JtOIDRef<JtAudioEffect>();
      if (environment.valid()) JtAudioEffectManager::theManager().getAudioEffect(&*environment, effect_);
    }
  }
  out = effect_;
  return 0;
}

// The sound cache.

namespace {

JtSoundCache* theMadeCache = nullptr;

}  // namespace

JtSoundCache& JtSoundCache::theCache() {
  static JtSoundCache cache;
  // Noted on each call, so existing() can tell whether a cache has been made without making one.
  theMadeCache = &cache;
  return cache;
}

JtSoundCache* JtSoundCache::existing() { return theMadeCache; }

JtSoundCache::JtSoundCache() : valid_(false), ambientLevel_(0.0f), listener_(nullptr), device_(nullptr) {
  // share() yields a raw pointer with a reference that the destructor releases. Without a device
  // the cache still exists, but valid_ stays false and creating buffers or voices fails.
  device_ = makeAudio<Audio::Device2>(Audio::kDeviceClassId).share();
  valid_ = device_ != nullptr;
}

JtSoundCache::~JtSoundCache() {
  // Buffers and voices go before the listener and the device they were used with.
  shutdown();
  if (listener_) listener_->release();
  if (device_) device_->release();
}

unsigned int JtSoundCache::refuse(const BufferKey& key, const char* format, const char* what, unsigned int code,
                                  bool raise) {
  if (format) logError(__LINE__, format, what);
  // The null entry makes getBuffer() answer for this key from now on, so a bad source is not
  // opened and logged again at each attempt. removeBuffer() or shutdown() lifts the refusal.
  bufferMap_[key] = nullptr;
  return raise ? Utils::raiseError(code) : code;
}

// The location of a clip's first packet: a section of the volume file, read through a handle of its own. The
// packet's bytes are the last of its element, which must lie within the file.
unsigned int JtSoundCache::locate(JtClip* clip, const BufferKey& key, AudioData::AudioDataLocation** location,
                                  JIF_FileHandle** file) {
  const String name = clip->name();
  if (clip->typePart(0) != String("audio")) {
    return refuse(key, "cannot create audio buffer, the clip '%s' does not contain audio material", name,
                  kJtAudioSourceUnusable, true);
  }
  unsigned int start = 0;
  unsigned int length = 0;
  const JtOIDRef<JtPacket> packet = clip->packetAndSizeAt(start, &length);
  if (!packet.valid()) {
    return refuse(key, "cannot create audio buffer, invalid clip packet '%s'", name, kJtAudioSourceUnusable, true);
  }
  JtOIDRefBase found;
  OIDInfo* record = storedRecord(packet, found);
  JIF_FileHandle* volumeFile = record ? record->mIndex()->vol()->fileHandle() : nullptr;
  // A position of 0 counts as a packet that has no place in the volume file.
  if (!record || record->pPos() == 0 || !volumeFile || volumeFile == JIF_INVALID_FILE) {
    return refuse(key, "cannot create audio buffer, missing index for clip packet '%s'", name, kJtAudioSourceUnusable,
                  true);
  }
  // The wanted bytes sit at the end of the element: position 1000, size 300 and length 240 give
  // offset 1060, ending at 1300. The sum is made in 64 bits, and the test below discards the
  // result if the length exceeds the size.
  const uint64_t offset = uint64_t{record->pPos()} + record->pSize() - length;
  if (length > record->pSize() || offset + length > JIF_FileSize(volumeFile)) {
    return refuse(key, "cannot create audio buffer, invalid clip packet '%s'", name, kJtAudioSourceUnusable, true);
  }
  ComponentRef<AudioData::AudioDataLocation> made =
      makeAudioData<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  // The duplicate belongs to the buffer, so drop() can close it without closing the volume's own
  // handle.
  JIF_FileHandle* own = made ? JIF_Dup(volumeFile) : JIF_INVALID_FILE;
  if (own == JIF_INVALID_FILE) return refuse(key, nullptr, name, kFailure, false);
  made->setFileSection(own, static_cast<unsigned>(offset), length);
  *location = made.share();
  *file = own;
  return 0;
}

unsigned int JtSoundCache::makeRoom(unsigned int needed, const char* description) {
  ComponentRef<Audio::SoundMemory2> memory = makeAudio<Audio::SoundMemory2>(Audio::kSoundMemoryClassId);
  if (!memory) return kFailure;
  if (needed <= memory->freeSize()) return 0;
  const unsigned int total = memory->totalSize();
  // Something larger than the whole memory is rejected before anything is evicted, as emptying the
  // cache could not help.
  if (needed > total) {
    logError(__LINE__, "cannot create audio buffer, the size of the %s (%d) cannot fit in the audio cache (size=%d)",
             description, needed, total);
    return Utils::raiseError(kJtAudioTooLarge);
  }
  // Evicts from the front, where the least recently used buffer stands. If 40 is needed, 10 is
  // free and the buffers free 20, 20 and 30 in turn, the first two go and the third stays.
  while (buffers_.count() > 0 && needed > memory->freeSize()) {
    BufferRecord* oldest = buffers_[0];
    buffers_.removeAtOrdered(0);
    // The map entry goes before the record is deleted, so no key is left pointing at it.
    bufferMap_.erase(oldest->key);
    drop(oldest);
  }
  // The list can run out before enough is free, so the size is checked once more.
  if (needed > memory->freeSize()) {
    logError(__LINE__, "cannot create audio buffer, the size of the %s(%d) cannot fit in the audio cache (free size=%d)",
             description, needed, memory->freeSize());
    return Utils::raiseError(kJtAudioTooLarge);
  }
  return 0;
}

void JtSoundCache::drop(BufferRecord* record) {
  // The buffer reads through the file handle, so it is unloaded and released before the handle is
  // closed. Callers must also take the record out of the list and the map, because it is deleted
  // here.
  if (record->buffer) record->buffer->unload();
  record->buffer.reset();
  if (record->file != JIF_INVALID_FILE) JIF_Close(record->file);
  delete record;
}

void JtSoundCache::touch(BufferRecord* record) {
  uint32_t at = 0;
  while (at < buffers_.count() && buffers_[at] != record) ++at;
  if (at == buffers_.count()) return;
  // Moving the record to the end marks it as the newest: touching A in A, B, C gives B, C, A.
  // Removal keeps the order of the rest, which eviction follows.
  buffers_.removeAtOrdered(at);
  buffers_.add(record);
}

unsigned int JtSoundCache::createBuffer(const BufferKey& key, JtClip* clip, const char* path, unsigned int flags,
                                        Audio::Buffer2** out) {
  *out = nullptr;
  if (!valid_) {
    logError(__LINE__, "cannot create audio buffer, jaudio module failed to load");
    return Utils::raiseError(kFailure);
  }
  // A device that is not ready yet is no fault of the source, so the key is not refused and a
  // later call can succeed.
  if (!device_->ready()) return kFailure;
  const std::string description = describe(clip, path);
  ComponentRef<AudioData::AudioDataLocation> location;
  JIF_FileHandle* file = JIF_INVALID_FILE;
  if (clip) {
    const unsigned int located = locate(clip, key, location.out(), &file);
    // locate() has already recorded the refusal, and no file handle has been handed over at this
    // point.
    if (located != 0) return located;
  } else {
    if (!path) return refuse(key, "cannot create audio buffer, invalid audio source", "", kInvalidArgument, false);
    const std::string regular = regularFile(path);
    location = makeAudioData<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
    if (!location) return refuse(key, nullptr, "", kFailure, false);
    location->setFile(regular.empty() ? "" : regular.c_str());
  }
  // The record owns the handle from here on, whatever happens.
  BufferRecord* record = new BufferRecord{key, ComponentRef<Audio::Buffer2>(), file};
  // The record is not in the list yet, so making room for it cannot evict the record itself.
  const unsigned int made = loadRecord(record, location.get(), clip != nullptr, flags, description.c_str());
  if (made != 0) {
    // Nothing else points to the record yet; dropping it releases a partly made buffer and closes
    // the file handle.
    drop(record);
    return made;
  }
  *out = record->buffer.share();
  bufferMap_[key] = record;
  // Added at the end as the newest buffer, hence the last to be evicted.
  buffers_.add(record);
  return 0;
}

unsigned int JtSoundCache::loadRecord(BufferRecord* record, AudioData::AudioDataLocation* location, bool fromClip,
                                      unsigned int flags, const char* description) {
  // Failures fall into two groups. An unusable format or too many channels is a lasting property
  // of the source and is remembered through refuse(). Lack of room and failed allocation or
  // loading may pass, so they return without an entry and the next request tries again.
  ComponentRef<AudioData::Sample> sample = makeAudioData<AudioData::Sample>(AudioData::kSampleClassId);
  if (!sample || Com::failed(sample->setLocation(location))) {
    if (fromClip) return refuse(record->key, nullptr, "", kFailure, false);
    return refuse(record->key, "cannot create audio buffer, %s has invalid format or does not exist", description,
                  kJtAudioSourceUnusable, true);
  }
  const unsigned int room = makeRoom(sample->size(), description);
  if (room != 0) return room;
  if (flags & kThreeDimensional) {
    ComponentRef<AudioData::Format> format;
    sample->format(format.out());
    // A positioned sound needs a single channel, so stereo material is refused; an unreadable
    // format is treated the same way.
    if (!format || format->channels() > 1) {
      return refuse(record->key, "cannot use stereo or multi-channel sounds for 3D positional replay: %s",
                    description, kJtAudioSourceUnusable, true);
    }
  }
  ComponentRef<Audio::SoundMemory2> memory = makeAudio<Audio::SoundMemory2>(Audio::kSoundMemoryClassId);
  const Com::Result created = memory ? memory->createBuffer(sample.get(), flags, record->buffer.out()) : Com::kFail;
  if (Com::failed(created)) {
    logError(__LINE__, "cannot create audio buffer for %s, allocation failed", description);
    return static_cast<unsigned int>(created);
  }
  const Com::Result loaded = record->buffer->load();
  if (Com::failed(loaded)) {
    logError(__LINE__, "cannot create audio buffer for %s, failed to load", description);
    return static_cast<unsigned int>(loaded);
  }
  return 0;
}

unsigned int JtSoundCache::getBuffer(const BufferKey& key, Audio::Buffer2** out) {
  const auto found = bufferMap_.find(key);
  // A miss fails and leaves the output untouched. A known key returns 0, with a null buffer if its
  // source was refused and otherwise with a reference that the caller must release.
  if (found == bufferMap_.end()) return kFailure;
  if (found->second) touch(found->second);
  if (out) *out = found->second ? found->second->buffer.share() : nullptr;
  return 0;
}

void JtSoundCache::removeBuffer(const BufferKey& key) {
  const auto found = bufferMap_.find(key);
  if (found == bufferMap_.end()) return;
  BufferRecord* record = found->second;
  bufferMap_.erase(found);
  // For a refused source, erasing the null entry was all there was to do, and the source can now
  // be tried again.
  if (!record) return;
  uint32_t at = 0;
  if (buffers_.locate(record, at)) buffers_.removeAtOrdered(at);
  drop(record);
}

CacheSound* JtSoundCache::createCacheSound(const JtOIDRef<JtGeom>& sound) {
  if (!sound.valid()) return nullptr;
  auto found = sounds_.find(sound);
  if (found == sounds_.end()) {
    const JtProtector<JtGeom> pin(sound.demand());
    // The brand must match exactly, because the cast below is unchecked and other geometries share
    // the same reference type.
    if (!pin.valid() || !jtIsExactly(pin->brand(), JtSound::mybrand())) return nullptr;
    // The entry starts with 0 users and is counted just below, so the first call ends at 1. Each
    // successful call needs one recycle().
    found = sounds_.emplace(sound, Users{new CacheSound(static_cast<JtSound&>(*pin)), 0}).first;
  }
  ++found->second.count;
  return found->second.sound;
}

CacheSound* JtSoundCache::findCacheSound(const JtOIDRef<JtGeom>& sound) const {
  if (!sound.valid()) return nullptr;
  const auto found = sounds_.find(sound);
  // Does not count as a use, so the pointer is good only while some other user holds the sound.
  return found == sounds_.end() ? nullptr : found->second.sound;
}

unsigned int JtSoundCache::recycle(const JtOIDRef<JtGeom>& sound) {
  if (!sound.valid()) return kInvalidArgument;
  const auto found = sounds_.find(sound);
  if (found == sounds_.end()) return kFailure;
  // The last user deletes the cached sound: after two createCacheSound() calls the first recycle()
  // leaves it at 1 and the second frees it.
  if (--found->second.count == 0) {
    delete found->second.sound;
    sounds_.erase(found);
  }
  return 0;
}

JtSimpleSoundPlayback* JtSoundCache::addSound(const JtOIDRef<JtSimpleSound>& sound,
                                              const JtSimpleSoundPlayback& playback) {
  JtSimpleSoundPlayback& stored = playbacks_[sound];
  // The assignment takes a reference to the new voice and releases one left from an earlier record
  // of the same sound.
  stored = playback;
  return &stored;
}

unsigned int JtSoundCache::getSound(const JtOIDRef<JtSimpleSound>& sound, JtSimpleSoundPlayback** out) {
  const auto found = playbacks_.find(sound);
  if (found == playbacks_.end()) return kFailure;
  if (out) *out = &found->second;
  return 0;
}

unsigned int JtSoundCache::createSound2D(Audio::Buffer2* buffer, Audio::Context2* context,
                                         Audio::SimpleSound2** out) {
  *out = nullptr;
  if (!valid_) return kFailure;
  return static_cast<unsigned int>(device_->createSound2D(buffer, context, out));
}

unsigned int JtSoundCache::createSound3D(Audio::Buffer2* buffer, Audio::Context2* context, Audio::Sound3D2** out) {
  *out = nullptr;
  if (!valid_) return kFailure;
  return static_cast<unsigned int>(device_->createSound3D(buffer, context, out));
}

float JtSoundCache::silenceVolume() const { return valid_ ? device_->silenceLevel() : 0.0f; }

// Begins a frame: the microphones of the last one are forgotten and must be added again before
// render().
void JtSoundCache::start() { microphones_.clear(); }

void JtSoundCache::add(const JtProtector<JtMicrophone>& microphone) {
  // A microphone added twice is kept once and so renders once in the frame.
  if (microphone.valid()) insertSorted(microphones_, microphone);
}

void JtSoundCache::render() {
  if (!valid_ || !device_->ready()) return;
  Utils::Vector<JtProtector<JtSimpleSound>> wanted;
  // Without microphones the wanted set stays empty, and the merge below then stops all the ambient
  // sounds.
  if (microphones_.count() > 0) renderMicrophones(wanted);
  mergeAmbient(wanted);
  // Runs after the merge, so sounds that just started at the old level receive a new one in the
  // same frame.
  applyAmbientLevel();
  renderPlaybacks();
  device_->update();
}

void JtSoundCache::renderMicrophones(Utils::Vector<JtProtector<JtSimpleSound>>& wanted) {
  // Made on the first frame that has a microphone, and tried again on later frames if that failed.
  // It stands at the origin without rotation.
  if (!listener_) {
    listener_ = makeAudio<Audio::Listener2>(Audio::kListenerClassId).share();
    if (listener_) {
      listener_->setPosition(Maths::Vec3<float>(0.0f, 0.0f, 0.0f));
      listener_->setVelocity(Maths::Vec3<float>(0.0f, 0.0f, 0.0f));
      listener_->setOrientation(0.0f, 0.0f, 0.0f, 1.0f);
      device_->setListener(listener_);
    }
  }
  Utils::Vector<JtProtector<JtSoundInstance>> rendered;
  // Lives for this call only, so a change of cell or effect is noticed in the next frame.
  AudioEffectCache effects;
  for (uint32_t i = 0; i < microphones_.count(); ++i) {
    JtMicrophone& microphone = *microphones_[i];
    const JtProtector<JtMover> mover(microphone.mover().demand());
    if (!mover.valid()) continue;
    wantAmbientOf(*mover, wanted);
    microphone.render(mover, rendered, effects);
  }
  // Finishing waits until all microphones have rendered, since they share one set of sound
  // instances.
  for (uint32_t i = 0; i < rendered.count(); ++i) rendered[i]->finishRendering();
}

void JtSoundCache::wantAmbientOf(JtMover& mover, Utils::Vector<JtProtector<JtSimpleSound>>& wanted) {
  const JtProtector<JtCell> cell(mover.cell().demand());
  if (!cell.valid()) return;
  const JtProtector<JtEnvironment> environment(cell->environment().demand());
  if (!environment.valid()) return;
  const JtProtector<JtSimpleSound> ambient(JtAmbientManager::theManager().ambientSound(&*environment).demand());
  // Several movers in one environment ask for the same ambient sound, and the sorted insert keeps
  // it once.
  if (ambient.valid()) insertSorted(wanted, ambient);
}

// Both sets ascend by address: what is playing and no longer wanted stops, what is wanted and not playing
// starts looping at the ambient level.
void JtSoundCache::mergeAmbient(Utils::Vector<JtProtector<JtSimpleSound>>& wanted) {
  // Before each step, the first i entries of both sets agree. With 10, 20, 40 playing and 20, 30
  // wanted, 10 stops, 20 plays on untouched, 30 is started and inserted, and the leftover 40 is
  // stopped at the end.
  uint32_t i = 0;
  for (; i < wanted.count(); ++i) {
    while (i < ambient_.count() && addressOf(ambient_[i]) < addressOf(wanted[i])) {
      ambient_[i]->stop();
      ambient_.removeAtOrdered(i);
    }
    if (i < ambient_.count() && addressOf(ambient_[i]) == addressOf(wanted[i])) continue;
    // Set before play(), which works out its starting level and the target of its fade-in from the
    // modulator.
    wanted[i]->setVolumeModulator(ambientLevel_);
    wanted[i]->play(true);
    ambient_.insert(wanted[i], i);
  }
  while (ambient_.count() > i) {
    ambient_[i]->stop();
    ambient_.removeAtOrdered(i);
  }
}

void JtSoundCache::applyAmbientLevel() {
  const float level = JtAmbientManager::theManager().volume();
  // Voices are touched only when the level has changed since the last frame.
  if (level == ambientLevel_) return;
  ambientLevel_ = level;
  for (uint32_t i = 0; i < ambient_.count(); ++i) ambient_[i]->setVolumeModulator(level);
}

// One-shot simple sounds fade out from their fade-out start; records of voices that ended are dropped.
void JtSoundCache::renderPlaybacks() {
  for (auto entry = playbacks_.begin(); entry != playbacks_.end();) {
    JtSimpleSoundPlayback& playback = entry->second;
    if (!playback.voice || playback.voice->state() != Audio::kPlaying) {
      // Erasing the record releases its voice and yields the next entry, so the loop must not
      // advance as well. Pointers from getSound() to this record end here.
      entry = playbacks_.erase(entry);
      continue;
    }
    // With a start of 8, a position of 7.98 waits and 8.01 begins the fade in whichever frame
    // first sees it. The stopping flag keeps it from starting again, and looping voices are left
    // out because they have no end to fade towards.
    if (!playback.stopping && !playback.voice->looping() && playback.fadeOutStart != -1.0f &&
        playback.voice->position() >= playback.fadeOutStart) {
      playback.stopping = true;
      playback.voice->fadeToAndStop(silenceVolume(), playback.fadeOutTime);
    }
    // Keeps the buffer of a playing sound among the newest, so makeRoom() turns to idle ones
    // first.
    getBuffer(BufferKey{entry->first, 0}, nullptr);
    ++entry;
  }
}

void JtSoundCache::shutdown() {
  // Walking the list frees each record once; refused keys in the map are null and own nothing.
  // Everything is left empty, so the destructor may run this again after an explicit shutdown.
  for (uint32_t i = 0; i < buffers_.count(); ++i) drop(buffers_[i]);
  buffers_.clear();
  bufferMap_.clear();
  // Cached sounds are deleted whatever their user count, so pointers from createCacheSound() must
  // no longer be used.
  for (auto& entry : sounds_) delete entry.second.sound;
  sounds_.clear();
  playbacks_.clear();
  microphones_.clear();
  ambient_.clear();
}
