/*
 * Keeps an ordered list of mounted volumes and looks up objects and class descriptions across it.
 * Mounting sorts a volume in by its access flags, and a search by OID or class name stops at the
 * first volume that matches, so that order decides which one answers. Interning finds the object's
 * class description first, then a volume that can take the object, and hands both to that volume's
 * index. Light objects sit beside the volumes in a set of their own, which the resident lookup
 * asks last. A statically installed resolver leads references read from streams into the same
 * lookups.
 */
#include "jkstore/store_state.h"

#include <string.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>

#include "jkstore/class_factory.h"
#include "jkstore/oid_info.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/storable.h"
#include "jkstore/store_manager.h"
#include "jkstore/volume_descriptions.h"
#include "jsys/root_dir.h"
#include "jutils/log.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

const unsigned int kGenericFailure = 0x80000000u;
// A result counts as failed when its top bit is set; any other value, zero or not, is a success.
const unsigned int kFailureBit = 0x80000000u;

JtStoreState* theState = nullptr;

// The cast is unchecked: uid must be the base part of a real OID.
const OID& asOID(const Utils::UID& uid) { return static_cast<const OID&>(uid); }

// The file a volume name stands for, as the operating system knows it: "\" and "/" both separate, and the
// root prefixes stand for the root directory. False when no such file exists.
bool fileIdentity(const char* name, dev_t& device, ino_t& inode) {
  std::string path(name ? name : "");
  for (const char* prefix : {"$ROOT$", "root:"}) {
    const size_t length = strlen(prefix);
    if (path.compare(0, length, prefix) == 0) {
      const char* root = JIF_RootDir();
      // With the root at /opt, "$ROOT$\a.vol" becomes "/opt/\a.vol" here and "/opt//a.vol" after
      // the loop below; stat takes the doubled slash as one.
      path = std::string(root ? root : "") + "/" + path.substr(length);
      break;
    }
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  struct stat facts;
  if (stat(path.c_str(), &facts) != 0) return false;
  device = facts.st_dev;
  inode = facts.st_ino;
  return true;
}

bool sameFile(const char* a, const char* b) {
  // Equal names match without asking the disk, which also covers a file that does not exist yet,
  // where stat fails.
  if (strcmp(a ? a : "", b ? b : "") == 0) return true;
  dev_t deviceA, deviceB;
  ino_t inodeA, inodeB;
  // An inode number is unique only within its device, so both must agree. Two links to one file
  // count as the same file.
  return fileIdentity(a, deviceA, inodeA) && fileIdentity(b, deviceB, inodeB) && deviceA == deviceB &&
         inodeA == inodeB;
}

// Resolves references read from streams: reserved OIDs through the class factory, others through the
// stream's index, then through every mounted volume.
class StoreResolver : public JtReferenceResolver {
 public:
  OIDInfo* resolve(const OID& oid, OIDIndexable* index) override {
    OIDInfo* record = nullptr;
    if (oid.space() == 0) {
      record = ClassFactory::theClassFactory()->findRef(oid).info();
    } else if (!oid.isMetaOID() && index) {
      record = index->find(oid);
    }
    if (record) return record;
    JtOIDRefBase found;
    JtStoreState::theStoreState().queryObject(oid, found, nullptr);
    return found.info();
  }
};

StoreResolver theResolver;
// Installed during static initialisation; theResolver is defined above it in the same file and so
// is constructed first.
const bool resolverInstalled = (JtReferenceResolver::install(&theResolver), true);

// The light objects' entries: ordered by UID, then by record.
struct LightEntryOrder {
  bool operator()(const std::pair<Utils::UID, OIDInfo*>& a, const std::pair<Utils::UID, OIDInfo*>& b) const {
    const int order = a.first.compare(b.first);
    if (order != 0) return order > 0;
    return a.second < b.second;
  }
};

}  // namespace

struct JtStoreState::Impl {
  std::set<std::pair<Utils::UID, OIDInfo*>, LightEntryOrder> lightTree;
};

JtStoreState& JtStoreState::theStoreState() {
  if (!theState) theState = new JtStoreState;
  return *theState;
}

JtStoreState::JtStoreState() : impl_(new Impl), removing_(false), oidFinder_(nullptr) { init(); }

// The volumes go first: the records that their indexes release still reach this state's light objects.
JtStoreState::~JtStoreState() {
  while (volumes_.count() > 0) removeVol(volumes_[volumes_.count() - 1]);
  // Once the shared state is gone, the next theStoreState() call builds a new one with no volumes.
  if (theState == this) theState = nullptr;
  delete impl_;
}

// Resets the light objects and the finder only; volumes already in the list stay mounted.
void JtStoreState::init() {
  impl_->lightTree.clear();
  oidFinder_ = nullptr;
}

bool JtStoreState::mountedAlready(const char* name) const {
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    if (sameFile(volumes_[i]->name(), name)) return true;
  }
  return false;
}

unsigned int JtStoreState::attachVol(const char* name, unsigned int storeAccess, unsigned int storeMode,
                                     unsigned int accessFlags, JtVolume** volume) {
  // Checked before a JtVolume is made, so one file is never opened twice under two spellings of
  // its name. The caller's volume pointer is left untouched here and on every failure below.
  if (mountedAlready(name)) return kAlreadyMounted;
  JtVolume* mounted = new JtVolume(String(name), storeAccess, storeMode);
  const unsigned int result = mounted->open();
  if (result & kFailureBit) {
    delete mounted;
    return result;
  }
  if (!mounted->vol().isOpen()) {
    delete mounted;
    return kGenericFailure;
  }
  // A volume that ended up read only takes that flag whatever the caller asked for, and this must
  // be settled before its place is chosen.
  mounted->accessFlags(mounted->vol().readOnly() ? JtVolume::kReadOnly : accessFlags);
  // The list runs from the highest access flags to the lowest, and a newcomer goes behind its
  // equals: flags 2 put into 3, 2, 2, 1 land at place 3. Volumes behind that place move up by one
  // number.
  uint32_t place = 0;
  while (place < volumes_.count() && volumes_[place]->accessFlags() >= mounted->accessFlags()) ++place;
  volumes_.insert(mounted, place);
  if (volume) *volume = mounted;
  return result;
}

// Volume numbers are list places counted from 1, with 0 for none. They shift when volumes are
// mounted or removed, so a kept number may come to name another volume.
unsigned int JtStoreState::numberOf(const JtVolume* volume) const {
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    if (volumes_[i] == volume) return i + 1;
  }
  return 0;
}

bool JtStoreState::detatchVol(JtVolume* volume) {
  if (!volume || numberOf(volume) == 0) return false;
  removeVol(volume);
  return true;
}

void JtStoreState::removeVol(JtVolume* volume) {
  const unsigned int number = numberOf(volume);
  if (number == 0) return;
  removing_ = true;
  // Taken off the list before it is deleted, so that lookups made while its records are released
  // no longer reach it. The others must keep their order, which attachVol relies on.
  volumes_.removeAtOrdered(number - 1);
  delete volume;
  removing_ = false;
}

JtVolume* JtStoreState::findVolume(unsigned int number) const {
  if (number == 0 || number > volumes_.count()) return nullptr;
  return volumes_[number - 1];
}

JtVolume* JtStoreState::findVolume(const JtOIDRefBase& object) const {
  if (!object.valid() || !object.info()->mIndex()) return nullptr;
  const Volume* holder = object.info()->mIndex()->vol();
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    if (&volumes_[i]->vol() == holder) return volumes_[i];
  }
  return nullptr;
}

unsigned int JtStoreState::nVols() const { return volumes_.count(); }

// With three volumes, 0 leads to 1, 2, 3 and back to 0, so a walk starts and ends at 0.
void JtStoreState::nextVolume(unsigned int& number) const { number = number < nVols() ? number + 1 : 0; }

void JtStoreState::previousVolume(unsigned int& number) const {
  if (number > 0) --number;
}

// A non-null *volume limits the search to that volume; a null one is set to the volume that holds
// the object. A caller that reuses the variable for another search must clear it first, or only
// that volume is asked.
void JtStoreState::queryObject(const OID& oid, JtOIDRefBase& ref, JtVolume** volume) const {
  ref = JtOIDRefBase();
  if (volume && *volume) {
    ref = JtOIDRefBase((*volume)->index()->find(oid));
    return;
  }
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    OIDInfo* record = volumes_[i]->index()->find(oid);
    if (!record) continue;
    ref = JtOIDRefBase(record);
    if (volume) *volume = volumes_[i];
    return;
  }
}

void JtStoreState::queryResidentObject(const OID& oid, JtOIDRefBase& ref) const {
  ref = JtOIDRefBase();
  if (oidFinder_) {
    ref = oidFinder_(oid);
    if (ref.valid()) return;
  }
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    OIDInfo* record = volumes_[i]->index()->findIfResident(oid);
    // A record that is known but not resident does not end the search; a later volume or the light
    // objects may still answer.
    if (record && record->resident()) {
      ref = JtOIDRefBase(record);
      return;
    }
  }
  ref = JtOIDRefBase(_queryLightTree(oid));
}

JtOIDRefBase JtStoreState::queryMetaObject(const char* className, JtVolume** volume) {
  void* image = nullptr;
  unsigned int imageSize = 0;
  const JtOIDRefBase& wellKnown = ClassFactory::theClassFactory()->findWellKnownMeta(className, &image, &imageSize);
  // A well-known class without an image needs no volume, so *volume stays as it was. One with an
  // image goes on to the description held by a volume.
  if (wellKnown.valid() && !image) return wellKnown;
  const String name(className);
  if (volume && *volume) return jtVolumeDescription(name, **volume);
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    JtOIDRefBase found = volumes_[i]->index()->findClassByName(name);
    if (!found.valid()) continue;
    if (volume) *volume = volumes_[i];
    return found;
  }
  return JtOIDRefBase();
}

// Volume is both input and output: a null one is replaced by the volume chosen. It can stay null
// beside a valid result, when the object knows its class but creatableOnly rules out every volume.
JtOIDRefBase JtStoreState::findMetaInfo(const JtOIDRefBase& object, JtVolume*& volume, bool creatableOnly) {
  JtProtectorBase pin;
  if (object.demand(pin) != 0 || !pin.valid()) return JtOIDRefBase();
  const String className = pin->className();
  if (className.size() == 0) return JtOIDRefBase();
  JtOIDRefBase meta = object.meta();
  if (!volume) {
    for (uint32_t i = 0; i < volumes_.count(); ++i) {
      if (creatableOnly && !volumes_[i]->creatable()) continue;
      volume = volumes_[i];
      if (meta.valid()) break;
      // As asked is not null, queryMetaObject is held to this one volume instead of searching them
      // all.
      JtVolume* asked = volume;
      meta = queryMetaObject(className, &asked);
      if (meta.valid()) break;
      // Cleared so that a search without a result does not leave the caller with the last volume
      // tried.
      volume = nullptr;
    }
  } else if (!meta.valid()) {
    JtVolume* asked = volume;
    meta = queryMetaObject(className, &asked);
  }
  // A volume holds its own copy of a class description before an object of the class is stored there.
  if (volume && jtIsProcessDescription(meta)) meta = jtVolumeDescription(className, *volume);
  return meta;
}

bool JtStoreState::internAll(const JtOIDRefBase& object, JtVolume* volume, bool group) const {
  if (!object.valid()) return false;
  // Already interned counts as success, even when the object lives in another volume than the one
  // asked for.
  if (object.isInterned()) return true;
  JtVolume* chosen = volume;
  const JtOIDRefBase meta = const_cast<JtStoreState*>(this)->findMetaInfo(object, chosen, true);
  if (meta.valid()) return intern(object, meta, chosen, group);
  JtProtectorBase pin;
  object.probe(pin, false);
  const String className = pin.valid() ? pin->className() : String();
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                       "Intern, can't locate meta object for %s", static_cast<const char*>(className));
  return false;
}

bool JtStoreState::internSingle(const JtOIDRefBase& object, JtVolume* volume) const {
  return internAll(object, volume, false);
}

bool JtStoreState::intern(const JtOIDRefBase& object, JtVolume* volume) const {
  return internAll(object, volume, true);
}

bool JtStoreState::intern(const JtOIDRefBase& object, const JtOIDRefBase& meta, JtVolume* volume,
                          bool group) const {
  if (!object.valid()) return false;
  if (object.isInterned()) return true;
  if (!volume) {
    for (uint32_t i = 0; i < volumes_.count() && !volume; ++i) {
      // Without a given volume, the first creatable one whose index can resolve the class
      // description is taken.
      if (volumes_[i]->creatable() && JtOIDRefBase(meta.oid(), volumes_[i]->index()).valid()) volume = volumes_[i];
    }
    if (!volume) return false;
  }
  OIDIndex* index = volume->index();
  const OID& metaClass = OIDIndex::metaObjectOID();
  // Class descriptions themselves are tested for first and always go in singly, whatever group
  // says. Group interning is kept for objects whose class is described directly by the metaclass.
  if (meta.oid() == metaClass) return index->intern(object, meta);
  if (group && meta.valid() && asOID(meta.metaOID()) == metaClass) return index->internGroup(object, meta);
  return index->intern(object, meta);
}

JtOIDRefBase JtStoreState::intern(DStream& data, const OID& oid, const JtOIDRefBase& meta, JtVolume* volume) {
  for (uint32_t i = 0; i < volumes_.count() && !volume; ++i) {
    if (volumes_[i]->creatable()) volume = volumes_[i];
  }
  if (!volume || !meta.valid()) return JtOIDRefBase();
  // A duplicate OID is refused before anything is written, so no element is left behind without a
  // record.
  if (volume->index()->find(oid)) return JtOIDRefBase();
  // Read before putElement, which puts a 16-byte head in front of a small payload in this same
  // stream: 100 bytes would be counted as 116 afterwards.
  const unsigned int payloadSize = data.size();
  const unsigned int position = volume->vol().putElement(data, OIDIndex::kElementKind);
  if (position == 0) return JtOIDRefBase();
  JtOIDRefBase reference(new OIDInfo(oid, meta, position, payloadSize));
  if (!volume->index()->intern(reference, meta)) {
    // Gives the element's space back, since no record names it.
    volume->vol().destroyElement(position);
    return JtOIDRefBase();
  }
  return reference;
}

JtOIDRefBase JtStoreState::relocate(JtOIDRefBase& object, JtVolume* target, bool move) {
  if (!target || !object.valid() || !object.isInterned()) return JtOIDRefBase();
  OIDInfo* record = object.info();
  if (!record->metaRef().valid()) return JtOIDRefBase();
  JtVolume* source = findVolume(object);
  if (!source || source == target) return JtOIDRefBase();
  // A move also takes the object out of its source, so both volumes must be creatable; a copy
  // needs only the target to be.
  if (!target->creatable() || (move && !source->creatable())) return JtOIDRefBase();
  if (!move) record->flush();
  JtOIDRefBase result;
  JtProtectorBase pin;
  object.probe(pin, false);
  if (pin.valid()) {
    result = OIDInfo::transplantObject(pin, target);
  } else {
    // An object that is not in memory is carried over as its stored bytes under the same OID, so
    // this fails if the target already has that OID.
    DStream image = record->persistentImage();
    const JtOIDRefBase meta = record->transplantMeta(target);
    if (image.size() > 0) result = intern(image, record->oid(), meta, target);
  }
  // The source lets go only once the target holds the object; a failed move leaves it where it
  // was.
  if (move && result.valid()) record->unintern(true, false);
  return result;
}

unsigned int JtStoreState::queryObjectSize(const JtOIDRefBase& object) const {
  JtProtectorBase pin;
  if (object.demand(pin) != 0 || !pin.valid()) return 0;
  const unsigned int size = OIDIndex::instanceSize(pin);
  if (size == pin->loadSize()) return size;
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  const bool inSet = manager.inWorkingSet(object.info());
  // The record is out of the working set while its load size changes, so the set never holds a
  // member whose size shifts under it. It goes back only if it was there before.
  if (inSet) manager.removeFromWorkingSet(object.info());
  pin->loadSize(size);
  if (inSet) manager.addToWorkingSet(object.info());
  return size;
}

// For an object that is not interned the result is 0 and sizeFlag keeps the caller's value.
unsigned int JtStoreState::queryObjectMetaSize(const JtOIDRefBase& object, bool& sizeFlag) const {
  if (!object.valid() || !object.isInterned()) return 0;
  unsigned int alignment = 0;
  return OIDIndex::instanceMetaSize(JtOIDRef<JtMetaObject>(object.meta()), sizeFlag, alignment);
}

// One volume that forbids clumps decides for all; with no volume mounted the answer is true.
bool JtStoreState::allowClumps() const {
  for (uint32_t i = 0; i < volumes_.count(); ++i) {
    if (!volumes_[i]->vol().allowClumps()) return false;
  }
  return true;
}

void JtStoreState::flush() {
  for (uint32_t i = 0; i < volumes_.count(); ++i) volumes_[i]->flush();
}

void JtStoreState::swapNodes() {
  for (uint32_t i = 0; i < volumes_.count(); ++i) volumes_[i]->index()->swapNodes();
}

void JtStoreState::revertAll() { OIDInfo::swap(true); }

// Only the working set is told to drop the record; no index or light object entry is removed here.
void JtStoreState::removeAsset(const JtOIDRefBase& object) {
  if (object.valid()) JtStoreManager::theStoreManager().removeFromWorkingSet(object.info());
}

void JtStoreState::addLightObject(const OID& oid, OIDInfo* info) { impl_->lightTree.insert({oid, info}); }

bool JtStoreState::removeLightObject(OIDInfo* info) {
  if (!info) return false;
  // The entry is found by OID and record together, so the record must still be alive and carry the
  // OID it was added under.
  return impl_->lightTree.erase({info->oid(), info}) > 0;
}

OIDInfo* JtStoreState::_queryLightTree(const OID& oid) const {
  if (oid.isMetaOID()) return nullptr;
  // Several records may share an OID. The null record sorts ahead of them, so the search lands on
  // the first of the group, or on another OID when there is none.
  auto found = impl_->lightTree.lower_bound({oid, nullptr});
  if (found == impl_->lightTree.end() || found->first.compare(oid) != 0) return nullptr;
  return found->second;
}

unsigned int JtStoreState::lightObjectCount() const { return static_cast<unsigned int>(impl_->lightTree.size()); }
