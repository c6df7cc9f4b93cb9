/*
 * Opens, shares, saves and unmounts store volumes behind counted Database handles. Impl::open
 * first looks for a volume already mounted from the same file and shares its record; otherwise it
 * attaches the file, links volume and record to each other, and registers the volume with the
 * knowledge base and the world. The record also links the object records that belong to it, so
 * that the last release can make them forget their objects before the volume is detached. The
 * transient record has no volume and takes no part in saving or unmounting.
 */
#include "jserver/database.h"

#include <sys/stat.h>

#include "jkkb/kb.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/clump.h"
#include "jkworld/world.h"
#include "jutils/log.h"
#include "object_record.h"

namespace J {

namespace {

const char kSourceFile[] = "platform/jserver/database";
const char kCategory[] = "database";
constexpr unsigned int kFailure = 0x80000000u;
// Volumes opened through the store's media: 1 reads an existing file, 4 opens or creates it for writing.
constexpr unsigned int kStoreRead = 1;
constexpr unsigned int kStoreReadWrite = 4;
constexpr unsigned int kStoreMode = 1;

#define LOG_DATABASE_ERROR(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, kCategory, -3, kSourceFile, __LINE__, __VA_ARGS__)

bool identity(const char* path, struct stat& info) { return path && ::stat(path, &info) == 0; }

// Compares device and inode numbers rather than text, so "a.db", "./a.db" and a link to it count
// as one file. A path that stat can't resolve matches nothing.
bool sameFile(const char* a, const char* b) {
  struct stat first;
  struct stat second;
  return identity(a, first) && identity(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

JtVolume* mountedVolume(const char* path) {
  JtStoreState& state = JtStoreState::theStoreState();
  for (unsigned int number = 1; number <= state.nVols(); ++number) {
    JtVolume* volume = state.findVolume(number);
    if (sameFile(volume->name(), path)) return volume;
  }
  return nullptr;
}

// Mounts the file; null, with a log line, when that fails.
JtVolume* mount(const char* path, unsigned int access) {
  struct stat info;
  // kReadModify attaches with the same creatable mode as kReadModifyCreate, so this test is what
  // keeps it from creating a missing file.
  if (access == Database::kReadModify && !identity(path, info)) {
    LOG_DATABASE_ERROR("Cannot open database %s: the file does not exist", path);
    return nullptr;
  }
  const bool reading = access == Database::kRead;
  JtVolume* volume = nullptr;
  const unsigned int result =
      JtStoreState::theStoreState().attachVol(path, reading ? kStoreRead : kStoreReadWrite, kStoreMode,
                                              reading ? JtVolume::kReadOnly : JtVolume::kCreatable, &volume);
  // The top bit of the result marks a failure. Other nonzero results are accepted as long as a
  // volume came back.
  if ((result & kFailure) != 0 || !volume) {
    LOG_DATABASE_ERROR("Cannot open database %s (Failure #0x%08x)", path, result);
    return nullptr;
  }
  return volume;
}

}  // namespace

Database::Impl* Database::Impl::open(const char* path, unsigned int access) {
  if (!path || !*path || access < kRead || access > kReadModifyCreate) {
    LOG_DATABASE_ERROR("Cannot open database %s with access %u", path ? path : "(null)", access);
    return nullptr;
  }
  // A shared record keeps the access it was first opened with; the access asked for in this call
  // is not applied to it.
  if (JtVolume* mounted = mountedVolume(path)) {
    Impl* record = ofVolume(mounted);
    if (!record) LOG_DATABASE_ERROR("Cannot open database %s: mounted by another client", path);
    if (record) record->acquire();
    return record;
  }
  JtVolume* volume = mount(path, access);
  if (!volume) return nullptr;
  // A new record starts with a count of one for the caller, which is why only the shared record
  // above is acquired.
  Impl* record = new Impl;
  // The volume has the last word: if it is read-only, the record says kRead, so writable() is
  // false and unmounting skips the flush.
  record->access = volume->readOnly() ? kRead : access;
  record->volume = volume;
  volume->database(record);
  JtKB& kb = JtKB::theKB();
  if (record->writable()) {
    kb.scopeForVolume(volume);
  } else {
    volume->retainChangedObjects(true);
    kb.addScope(volume);
  }
  JtWorld::theWorld()->addVolumeClumpTree(volume);
  return record;
}

Database::Impl* Database::Impl::ofVolume(JtVolume* volume) {
  return volume ? static_cast<Impl*>(volume->database()) : nullptr;
}

Database::Impl* Database::Impl::firstWritable() {
  JtStoreState& state = JtStoreState::theStoreState();
  for (unsigned int number = 1; number <= state.nVols(); ++number) {
    Impl* record = ofVolume(state.findVolume(number));
    if (record && record->writable()) return record;
  }
  return nullptr;
}

Database::Impl* Database::Impl::transientRecord() {
  static Impl record;
  record.access = kReadModifyCreate;
  return &record;
}

void Database::Impl::release() {
  // The transient test comes first, so the static record is neither counted down nor deleted.
  if (transient() || --handles > 0) return;
  unmount();
  delete this;
}

void Database::Impl::hold(const JtOIDRefBase& object) {
  // Holding is not counted: after two holds of the same object, one letGo drops the pin.
  if (held.count(object) != 0) return;
  JtProtectorBase pin;
  // Only an object that demand could load, reported as 0, is stored; after a failure holds() stays
  // false.
  if (object.valid() && object.demand(pin) == 0 && pin.valid()) held.emplace(object, pin);
}

void Database::Impl::letGo(const JtOIDRefBase& object) { held.erase(object); }

void Database::Impl::track(ObjectBase::Impl* record) {
  // The record goes to the head of the list. It must not be linked anywhere yet, because its old
  // links are overwritten.
  record->previousTracked = nullptr;
  record->nextTracked = firstTracked;
  if (firstTracked) firstTracked->previousTracked = record;
  firstTracked = record;
}

void Database::Impl::untrack(ObjectBase::Impl* record) {
  if (record->previousTracked) {
    record->previousTracked->nextTracked = record->nextTracked;
  } else if (firstTracked == record) {
    firstTracked = record->nextTracked;
  } else {
    // With no predecessor and not at the head, the record isn't in this list, so untracking it a
    // second time changes nothing.
    return;
  }
  if (record->nextTracked) record->nextTracked->previousTracked = record->previousTracked;
  record->previousTracked = record->nextTracked = nullptr;
}

std::vector<ObjectBase::Impl*> Database::Impl::trackedRecords() const {
  std::vector<ObjectBase::Impl*> records;
  for (ObjectBase::Impl* record = firstTracked; record; record = record->nextTracked) records.push_back(record);
  return records;
}

void Database::Impl::unmount() {
  if (transient()) return;
  held.clear();
  // Walks a copy of the list, since untrack clears the links that a direct walk would follow. The
  // records forget their objects while the volume is still attached, so no handle is left pointing
  // into a detached one.
  for (ObjectBase::Impl* object : trackedRecords()) {
    untrack(object);
    object->forget();
  }
  if (writable()) volume->flush();
  JtWorld::theWorld()->forgetVolume(volume);
  JtKB::theKB().removeScope(volume);
  // With the back link cleared, ofVolume can no longer return this record, which release deletes
  // next.
  volume->database(nullptr);
  JtStoreState::theStoreState().detatchVol(volume);
  volume = nullptr;
}

Database::Database(const Database& other) : impl_(other.impl_) {
  if (impl_) impl_->acquire();
}

Database& Database::operator=(const Database& other) {
  // Acquiring before releasing keeps self-assignment from freeing the record when this is its last
  // handle.
  if (other.impl_) other.impl_->acquire();
  if (impl_) impl_->release();
  impl_ = other.impl_;
  return *this;
}

Database::~Database() {
  if (impl_) impl_->release();
}

Database Database::open(const char* path, unsigned int access) { return Database(Impl::open(path, access)); }

Database Database::transient() { return Database(Impl::transientRecord()); }

Database Database::find(const ObjectBase& object) {
  Impl* record = object.valid() ? object.impl()->database : nullptr;
  // The handle built below gives up one count in its destructor, so that count has to be taken
  // here.
  if (record) record->acquire();
  return Database(record);
}

unsigned int Database::save() {
  if (!impl_ || !impl_->writable() || impl_->transient()) return kFailure;
  return impl_->volume->flush() == 0 ? 0 : kFailure;
}

unsigned int Database::access() const { return impl_ ? impl_->access : 0; }

bool Database::mastered() const {
  if (!impl_ || impl_->transient()) return false;
  JtVolume* volume = impl_->volume;
  const JtOIDRefBase meta = JtStoreState::theStoreState().queryMetaObject("JtClump", &volume);
  if (!meta.valid()) return false;
  // Walks the volume's JtClump objects, loading them one by one, and stops at the first active
  // one. A volume with only inactive clumps answers false.
  for (JtStoreIter clumps(impl_->volume, meta.oid()); clumps.valid(); ++clumps) {
    const JtProtector<JtClump> clump((*clumps).demand());
    if (clump.valid() && clump->active()) return true;
  }
  return false;
}

Text Database::name() const { return impl_ && !impl_->transient() ? Text(impl_->volume->name()) : Text(); }

}  // namespace J
