/*
 * Keeps a table of class records sorted by OID, so that a class can be named, counted or built
 * from the OID stored with its objects. Records enter through internWellKnownMeta, which derives
 * the OID from the class name; lookups go through find and locate, a binary search that depends on
 * new records being inserted exactly where locate says. The factory also loads plug-in libraries
 * from the directories of PATH and keeps their handles until its destructor unloads them.
 */
#include "jkstore/class_factory.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "jkstore/oid_info.h"
#include "jkwheels/directory.h"
#include "jsys/environment.h"

namespace {

constexpr char kPluginPattern[] = "jx*.so";
constexpr JtDirectory::fileTypeMask kOrdinaryFile = 1;

// Handed out by countFor for an OID without a record, so that callers can write through the
// reference without a test; unknown classes share it.
unsigned int dummyCounter = 0;

constexpr size_t kKnownNamesKept = 4096;

// A class's well-known OID is a hash of its name, asked for on every intern: each thread hashes a name once
// (names read from volumes are many only in odd files, so the table starts again past its bound).
OID wellKnownOidOf(const char* name) {
  // A std::string cannot be made from null, so this case goes round the table.
  if (!name) return genWellKnownOid(String(name));
  thread_local std::unordered_map<std::string, OID> known;
  std::string key(name);
  auto found = known.find(key);
  if (found != known.end()) return found->second;
  // OIDs are returned by value, so emptying the table leaves no caller with a dangling reference.
  if (known.size() >= kKnownNamesKept) known.clear();
  return known.emplace(std::move(key), genWellKnownOid(String(name))).first->second;
}

}  // namespace

WNMInfo::WNMInfo(const String& name, JtBuilderFn builder)
    : oid_(genWellKnownOid(name)), name_(name), builderFn_(builder) {
  init();
}

WNMInfo::WNMInfo(const OID& oid) : oid_(oid), builderFn_(nullptr) { init(); }

// init must run before copyFrom, which frees whatever image pointer it finds in the record.
WNMInfo::WNMInfo(const WNMInfo& other) : JtStreamable(other), Countable(other), builderFn_(nullptr) {
  init();
  copyFrom(other);
}

WNMInfo& WNMInfo::operator=(const WNMInfo& other) {
  // On self-assignment copyFrom would free the image and then have nothing left to copy.
  if (this != &other) {
    Countable::operator=(other);
    copyFrom(other);
  }
  return *this;
}

WNMInfo::~WNMInfo() { freeImage(); }

void WNMInfo::init() {
  counter_ = 0;
  objImage_ = nullptr;
  objImageSize_ = 0;
}

void WNMInfo::copyFrom(const WNMInfo& other) {
  oid_ = other.oid_;
  ref_ = other.ref_;
  name_ = other.name_;
  builderFn_ = other.builderFn_;
  counter_ = other.counter_;
  // Freed here because objImage ignores an empty source and would leave the old image in place.
  freeImage();
  objImage(other.objImage_, other.objImageSize_);
}

void WNMInfo::freeImage() {
  free(objImage_);
  objImage_ = nullptr;
  objImageSize_ = 0;
}

// Keeps a private copy, so the caller's buffer stays the caller's. The copy is made before the old
// image is freed, which lets the source lie inside the current image.
void WNMInfo::objImage(const void* image, unsigned int size) {
  if (!image || size == 0) return;
  void* copy = malloc(size);
  memcpy(copy, image, size);
  freeImage();
  objImage_ = copy;
  objImageSize_ = size;
}

void WNMInfo::makeRef() { ref_ = JtOIDRefBase(new OIDInfo(oid_)); }

JtExternalImport::~JtExternalImport() = default;

// The factory is created on the first call and held by a plain pointer, so it is not destroyed at
// exit and references to its records outlive static destruction.
ClassFactory* ClassFactory::theClassFactory() {
  static ClassFactory* const factory = new ClassFactory;
  return factory;
}

ClassFactory::~ClassFactory() {
  // Unloading needs the handles, so it comes before the list is cleared.
  unloadExternals();
  externals_.clear();
  for (uint32_t i = 0; i < index_.count(); ++i) delete index_[i];
  index_.clear();
}

// The bounds are exclusive: entries up to low sort before the key, entries from high on do not. On
// a miss high is the insertion position: with three entries and a key above them all, low goes -1,
// 1, 2 and position becomes 3. An empty index gives 0.
bool ClassFactory::locate(const OID& oid, uint32_t& position) const {
  const WNMInfo key(oid);
  int64_t low = -1;
  int64_t high = index_.count();
  while (high - low > 1) {
    const int64_t mid = (low + high) / 2;
    const WNMInfo& entry = *index_[static_cast<uint32_t>(mid)];
    if (entry == key) {
      position = static_cast<uint32_t>(mid);
      return true;
    }
    if (entry.oid().compare(key.oid()) == -1) {
      low = mid;
    } else {
      high = mid;
    }
  }
  position = static_cast<uint32_t>(high);
  return false;
}

WNMInfo* ClassFactory::find(const OID& oid) const {
  uint32_t position = 0;
  return locate(oid, position) ? index_[position] : nullptr;
}

// The first registration of a name wins: a later one is deleted with its builder and image, and
// the caller gets the reference of the record already in the index.
const JtOIDRefBase& ClassFactory::internWellKnownMeta(const String& name, JtBuilderFn builder, void* image,
                                                      unsigned int imageSize) {
  WNMInfo* record = new WNMInfo(name, builder);
  record->objImage(image, imageSize);
  uint32_t position = 0;
  if (locate(record->oid(), position)) {
    delete record;
    return index_[position]->ref();
  }
  record->incRef();
  index_.insert(record, position);
  record->makeRef();
  return record->ref();
}

// The output arguments are written only when the class is found.
const JtOIDRefBase& ClassFactory::findWellKnownMeta(const char* name, void** image, unsigned int* size) const {
  const WNMInfo* record = find(wellKnownOidOf(name));
  if (!record) return JtOIDRefBase::nullRef();
  *image = record->objImage();
  *size = record->objImageSize();
  return record->ref();
}

bool ClassFactory::hasBuilder(const char* name) const {
  const WNMInfo* record = find(wellKnownOidOf(name));
  return record && record->builderFn();
}

bool ClassFactory::findObjImage(const OID& oid, void** image, unsigned int* size) const {
  const WNMInfo* record = find(oid);
  if (!record || !record->objImage()) return false;
  *image = record->objImage();
  *size = record->objImageSize();
  return true;
}

// Null stands both for an unknown OID and for a class registered without a builder.
JtStreamable* ClassFactory::build(const OID& oid) const {
  const WNMInfo* record = find(oid);
  if (!record || !record->builderFn()) return nullptr;
  return record->builderFn()();
}

String ClassFactory::nameOf(const OID& oid) const {
  const WNMInfo* record = find(oid);
  return record ? record->name() : String();
}

const JtOIDRefBase& ClassFactory::findRef(const OID& oid) const {
  const WNMInfo* record = find(oid);
  return record ? record->ref() : JtOIDRefBase::nullRef();
}

unsigned int& ClassFactory::countFor(const OID& oid) {
  WNMInfo* record = find(oid);
  return record ? record->count() : dummyCounter;
}

void ClassFactory::clearCounts() {
  for (uint32_t i = 0; i < index_.count(); ++i) index_[i]->count() = 0;
}

// Splits PATH at the colons and skips empty entries: "/a::/b" imports from /a and /b. The last
// entry has no colon after it and ends the loop.
void ClassFactory::importExternals() {
  const char* path = nullptr;
  if (JIF_GetEnvironment("PATH", &path) != 0 || !path || !*path) return;
  const char* entry = path;
  while (true) {
    const char* end = strchr(entry, ':');
    const unsigned int length = end ? static_cast<unsigned int>(end - entry) : strlen(entry);
    if (length > 0) importDirectory(String(entry, length));
    if (!end) break;
    entry = end + 1;
  }
}

// The directory must not be empty, since its last character is read. One trailing separator is
// dropped, "/opt/lib/" becoming "/opt/lib", but a lone "/" is kept.
void ClassFactory::importDirectory(const String& directory) {
  const unsigned int length = directory.size();
  const char last = directory[length - 1];
  const bool trailingSeparator = length > 1 && (last == '\\' || last == '/');
  JtDirectory listing(trailingSeparator ? String(directory, length - 1) : directory);
  for (JtDirectoryIter file(listing, kPluginPattern, kOrdinaryFile); *file; ++file) {
    JIF_Library handle = nullptr;
    // A library that fails to load is passed over and the scan goes on.
    if (JIF_ImportExternalFile(*file, &handle) == 0) externals_.add(JtExternalImport(*file, handle));
  }
}

void ClassFactory::unloadExternals() {
  for (uint32_t i = 0; i < externals_.count(); ++i) JIF_UnloadExternal(externals_[i].handle());
}

// Null past the last record is the end mark, as the increment itself has no bound.
WNMInfo* ClassFactoryIter::operator*() const {
  return position_ < factory_->index().count() ? factory_->index()[position_] : nullptr;
}

ClassFactoryIter& ClassFactoryIter::operator++() {
  ++position_;
  return *this;
}
