/*
 * Keeps a class description as a class-file image together with views of it: slots for the
 * constant pool, fields and methods that are decoded on demand. A new image is first walked with
 * bounds checks into separate views, which replace the old ones only if the walk succeeds. Edits
 * change the slots and mark the class through edited(); the image stays old until consolidate()
 * rebuilds it, which pack() and clone() see to. Questions about virtual tables climb to the
 * parents, which are looked up by name in the index the object belongs to.
 */
#include "jkstore/java_class.h"

#include <memory>

#include "class_image.h"
#include "jkstore/dstream.h"
#include "jkstore/jdplan.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jutils/log.h"
#include "jutils/result.h"

using ClassImage::putBytes;
using ClassImage::putU2;
using ClassImage::u2;
using ClassImage::u4;

namespace {

const unsigned int kGenericFailure = 0x80000000u;
const unsigned int kNoSize = 0xFFFFFFFFu;
const uint32_t kPoolCountOffset = 8;
// The pool's entries follow 4 bytes of magic, 2 + 2 of versions and the u2 pool count at offset 8.
const uint32_t kPoolStart = 10;
// The largest value a u2 holds; counts and text lengths in the image are written as u2.
const uint32_t kLargestCount = 0xFFFF;
// Parents are looked up this deep at most, so that a class listed among its own ancestors ends the walk.
const unsigned int kDeepestParent = 64;

// Eight bytes of magic and versions, then eight u2 zeros: pool count, access flags, this class,
// superclass, and the counts of interfaces, fields, methods and attributes.
const unsigned char kBlankImage[24] = {0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45};

const unsigned char* bytesOf(const String& image) {
  return reinterpret_cast<const unsigned char*>(static_cast<const char*>(image));
}

// Returns the raised error, so that a caller can log, raise and leave in one statement; `line` is
// the caller's.
unsigned int refuse(int line, const char* text) {
  ClassImage::logError(__FILE__, line, text);
  return Utils::raiseError(JavaClass::kCorrupt);
}

// In the class-file format these entries take two pool slots, the second of which stays blank.
bool wide(int tag) { return tag == CONSTANT_info::kLong || tag == CONSTANT_info::kDouble; }

bool isDestructor(const FieldInfo* method) { return method && method->nameText()[0] == '~'; }

// The entry that stands for a super_class of 0; it lives as long as the process.
CONSTANT_Class_info* objectClass() {
  static CONSTANT_Class_info* const entry = [] {
    CONSTANT_Utf8_info* name = new CONSTANT_Utf8_info(nullptr, String("Object"));
    CONSTANT_Class_info* made = new CONSTANT_Class_info(nullptr, name);
    name->purge();
    return made;
  }();
  return entry;
}

// A bounded walk over an image.
class ImageWalk {
 public:
  ImageWalk(const unsigned char* base, uint32_t size) : base_(base), size_(size), offset_(0) {}

  uint32_t offset() const { return offset_; }
  void offset(uint32_t at) { offset_ = at; }
  const unsigned char* here() const { return base_ + offset_; }
  // The offset is compared first, so the subtraction cannot wrap. `count` has 64 bits so that a
  // sum such as 6 + length cannot wrap either. skip() checks nothing, so callers ask here before
  // they step.
  bool has(uint64_t count) const { return offset_ <= size_ && count <= size_ - offset_; }
  void skip(uint32_t count) { offset_ += count; }

  // Steps over a u2 count of attributes and the attributes.
  bool skipAttributes() {
    if (!has(2)) return false;
    const uint32_t count = u2(here());
    skip(2);
    for (uint32_t i = 0; i < count; ++i) {
      // An attribute starts with a u2 name index and a u4 length, 6 bytes in all; a length of 10
      // therefore steps over 16.
      if (!has(6)) return false;
      const uint32_t length = u4(here() + 2);
      if (!has(6ull + length)) return false;
      skip(6 + length);
    }
    return true;
  }

 private:
  const unsigned char* base_;
  uint32_t size_;
  uint32_t offset_;
};

// Steps over a u2 count of fields or methods and the entries, adding a slot for each.
bool walkFeatures(ImageWalk& walk, JavaClass* owner, Utils::Vector<JCFFieldInfoRef>& slots) {
  if (!walk.has(2)) return false;
  const uint32_t count = u2(walk.here());
  walk.skip(2);
  for (uint32_t i = 0; i < count; ++i) {
    // A feature has 6 bytes of flags, name and descriptor, then its u2 attribute count. The slot
    // only notes the position; skipAttributes() reads the count again, so just 6 bytes are skipped
    // here.
    if (!walk.has(8)) return false;
    slots.add(JCFFieldInfoRef(owner, walk.here()));
    walk.skip(6);
    if (!walk.skipAttributes()) return false;
  }
  return true;
}

template <class Slot>
void rebaseSlots(Utils::Vector<Slot>& slots, const unsigned char* oldBase, const unsigned char* newBase) {
  for (unsigned int i = 0; i < slots.count(); ++i) {
    // A slot keeps its distance from the base: 40 bytes into the old image becomes 40 bytes into
    // the new one. Slots without a position stay as they are.
    const unsigned char* at = slots[i].position();
    if (at) slots[i].position(newBase + (at - oldBase));
  }
}

template <class Slot>
void forgetSlotPositions(Utils::Vector<Slot>& slots) {
  for (unsigned int i = 0; i < slots.count(); ++i) slots[i].position(nullptr);
}

}  // namespace

// The views of an image, built by a bounded walk before any of them replaces the class's own.
struct JavaClass::Views {
  Utils::Vector<JCFConstInfoRef> pool;
  Utils::Vector<JCFFieldInfoRef> fields;
  Utils::Vector<JCFFieldInfoRef> methods;
  // Length of the pool's entries alone, without the first kPoolStart bytes.
  uint32_t poolLength = 0;
  uint32_t methodsCountOffset = 0;
  uint32_t attributesCountOffset = 0;
  uint32_t attributesEnd = 0;
};

JavaClass::JavaClass()
    : poolLength_(0),
      needConsolidate_(false),
      thisClass_(nullptr),
      superClass_(nullptr),
      methodsCountOffset_(0),
      attributesCountOffset_(0),
      attributesEnd_(0) {}

JavaClass::JavaClass(Media& media) : JavaClass() { readClass(media); }

JavaClass::JavaClass(JtRegBlank* blank)
    : JtStorable<JavaClass>(blank),
      poolLength_(0),
      needConsolidate_(false),
      thisClass_(nullptr),
      superClass_(nullptr),
      methodsCountOffset_(0),
      attributesCountOffset_(0),
      attributesEnd_(0) {}

// The entry pointers start as null because copyFrom() passes them to ClassImage::hold, which would
// otherwise be given uninitialized pointers.
JavaClass::JavaClass(const JavaClass& other)
    : JtStorable<JavaClass>(other),
      Attributed(other),
      thisClass_(nullptr),
      superClass_(nullptr) {
  copyFrom(other);
}

JavaClass& JavaClass::operator=(const JavaClass& other) {
  if (this == &other) return *this;
  JtStorable<JavaClass>::operator=(other);
  Attributed::operator=(other);
  copyFrom(other);
  return *this;
}

JavaClass::~JavaClass() { clearViews(); }

void JavaClass::copyFrom(const JavaClass& other) {
  image_ = other.image_;
  pool_ = other.pool_;
  poolLength_ = other.poolLength_;
  fields_ = other.fields_;
  methods_ = other.methods_;
  parents_ = other.parents_;
  needConsolidate_ = other.needConsolidate_;
  ClassImage::hold(thisClass_, other.thisClass_);
  ClassImage::hold(superClass_, other.superClass_);
  methodsCountOffset_ = other.methodsCountOffset_;
  attributesCountOffset_ = other.attributesCountOffset_;
  attributesEnd_ = other.attributesEnd_;
  // The copied slots still name `other` as their owner; left so, they would depend on an object
  // that may go away before this one.
  for (unsigned int i = 0; i < pool_.count(); ++i) pool_[i].owner(this);
  for (unsigned int i = 0; i < fields_.count(); ++i) fields_[i].owner(this);
  for (unsigned int i = 0; i < methods_.count(); ++i) methods_[i].owner(this);
  for (unsigned int i = 0; i < attributesCount(); ++i) attribute(i)->owner(this);
}

// Only the image is written, so pending edits must be worked into it first, even though the method
// is const. If that fails, nothing has gone to the stream.
unsigned int JavaClass::pack(DStream& stream) const {
  if (needConsolidate_) {
    const unsigned int result = const_cast<JavaClass*>(this)->consolidate();
    if (result != 0) return result;
  }
  return stream.writeByteArray(image_, image_.size());
}

unsigned int JavaClass::unpack(DStream& stream) {
  String image;
  const unsigned int result = stream.get(image);
  if (result != 0) return result;
  return realizeImage(image);
}

// Counts the capacity of the vectors, not the slots in use. Capacities of 10, 4 and 6 with an
// image of 500 bytes give 36 + 320 + 500 + 84 = 940.
unsigned int JavaClass::loadSize() const {
  return 3 * 12 + 16 * (pool_.capacity() + fields_.capacity() + methods_.capacity()) + image_.size() + 84;
}

// consolidate() calls this after the attributes are written, so bytes added here would start at
// attributesEnd_, the place realizeImage() hands to realizeExtra().
void JavaClass::consolidateExtra(String&) {}

unsigned int JavaClass::realizeExtra(const unsigned char*) { return 0; }

unsigned int JavaClass::readClass(Media& media) {
  if (!media.isOpen()) {
    const unsigned int opened = media.open(1, 1);
    if (opened != 0) return opened;
  }
  const unsigned int size = media.size();
  if (size == kNoSize) return refuse(__LINE__, "readClass; media size not supported");
  std::unique_ptr<char[]> buffer(new char[size > 0 ? size : 1]);
  unsigned int done = 0;
  const unsigned int result = media.read(buffer.get(), size, done);
  if (result != 0) return result;
  String image;
  // Takes only the bytes actually read, and no more than the buffer holds; an image cut short is
  // then refused by walkImage().
  putBytes(image, buffer.get(), done < size ? done : size);
  return realizeImage(image);
}

unsigned int JavaClass::writeClass(Media& media) {
  if (!media.isOpen()) {
    const unsigned int opened = media.open(2, 1);
    if (opened != 0) return opened;
  }
  unsigned int done = 0;
  const unsigned int written = media.write(data(), dataSize(), done);
  // Closes before looking at the results, so that a failed write does not leave the media open. A
  // write error is reported ahead of a close error.
  const unsigned int closed = media.close();
  if (written != 0) return written;
  if (done != dataSize()) {
    ClassImage::logError(__FILE__, __LINE__, "writeClass; short write");
    return Utils::raiseError(kGenericFailure);
  }
  return closed;
}

unsigned int JavaClass::realize() { return realizeImage(image_); }

unsigned int JavaClass::buildBlank() {
  String blank;
  putBytes(blank, kBlankImage, sizeof kBlankImage);
  return realizeImage(blank);
}

// The image as last built; edits made since then show up only after consolidate().
const unsigned char* JavaClass::data() const { return bytesOf(image_); }

// Out of range reads as 0, so a class without an image has zero counts and indices. Comparing the
// offset first keeps the subtraction from wrapping.
unsigned int JavaClass::readU2(uint32_t offset) const {
  return offset <= dataSize() && dataSize() - offset >= 2 ? u2(data() + offset) : 0;
}

unsigned int JavaClass::magic() const { return dataSize() >= 4 ? u4(data()) : 0; }

// Builds a new image with the first four bytes replaced. Everything else keeps its offset, so the
// slots need only a new base. An image shorter than four bytes is left alone.
void JavaClass::magic(unsigned int value) {
  if (dataSize() < 4) return;
  const unsigned char* oldBase = data();
  String image;
  ClassImage::putU4(image, value);
  putBytes(image, oldBase + 4, dataSize() - 4);
  image_ = image;
  rebase(oldBase, data());
}

unsigned int JavaClass::minorVersion() const { return readU2(4); }

unsigned int JavaClass::majorVersion() const { return readU2(6); }

unsigned int JavaClass::constPoolCount() const { return readU2(kPoolCountOffset); }

// The fixed part after the pool holds the flags at +0, this class at +2, the superclass at +4 and
// the interface count at +6. With poolLength_ 50 they lie at 60, 62, 64 and 66, so poolLength_
// must always belong to the current image_.
unsigned int JavaClass::accessFlags() const { return readU2(kPoolStart + poolLength_); }

unsigned int JavaClass::interfacesCount() const { return readU2(kPoolStart + poolLength_ + 6); }

CONSTANT_info* JavaClass::poolDemand(unsigned int i) const {
  if (i >= pool_.count()) return nullptr;
  CONSTANT_info* entry = pool_[i].demand();
  // Tells the entry its slot; intern() relies on this to recognize an entry that is already in the
  // pool.
  if (entry) entry->index(i);
  return entry;
}

int JavaClass::poolTag(unsigned int i) const { return i < pool_.count() ? pool_[i].tag() : 0; }

FieldInfo* JavaClass::field(unsigned int i) const { return i < fields_.count() ? fields_[i].demand() : nullptr; }

FieldInfo* JavaClass::method(unsigned int i) const { return i < methods_.count() ? methods_[i].demand() : nullptr; }

String JavaClass::superClassName(unsigned int i) const { return i < parents_.count() ? parents_[i] : String(); }

String JavaClass::name() const {
  CONSTANT_Class_info* entry = thisClass();
  return entry ? entry->name() : String();
}

// Once taken or set, the cached entry outranks the index in the image, which thisClass(name)
// leaves old until consolidate().
CONSTANT_Class_info* JavaClass::thisClass() const {
  if (!thisClass_) {
    thisClass_ = static_cast<CONSTANT_Class_info*>(ClassImage::takeEntry(
        const_cast<JavaClass*>(this), readU2(kPoolStart + poolLength_ + 2), CONSTANT_info::kClass));
  }
  return thisClass_;
}

// Index 0 means no superclass is recorded and gives the shared "Object" entry; an index to an
// entry of another kind gives null.
CONSTANT_Class_info* JavaClass::superClassAux() const {
  const unsigned int index = readU2(kPoolStart + poolLength_ + 4);
  if (index == 0) return objectClass();
  return poolTag(index) == CONSTANT_info::kClass ? static_cast<CONSTANT_Class_info*>(poolDemand(index)) : nullptr;
}

CONSTANT_Class_info* JavaClass::superClass() const {
  if (!superClass_) ClassImage::hold(superClass_, superClassAux());
  return superClass_;
}

String JavaClass::superClassName() const {
  CONSTANT_Class_info* entry = superClass();
  return entry ? entry->name() : String();
}

void JavaClass::thisClass(const String& name) {
  CONSTANT_Class_info* entry = newClassEntry(name);
  ClassImage::release(thisClass_);
  thisClass_ = entry;
}

void JavaClass::superClass(const String& name) {
  CONSTANT_Class_info* entry = newClassEntry(name);
  ClassImage::release(superClass_);
  superClass_ = entry;
  // parents_ is split from the superclass name, so it has to be rebuilt when that name changes.
  buildSuperClasses();
}

CONSTANT_Class_info* JavaClass::newClassEntry(const String& name) {
  CONSTANT_Utf8_info* text = new CONSTANT_Utf8_info(this, name);
  CONSTANT_info* entry = new CONSTANT_Class_info(this, text);
  text->purge();
  // intern() swaps its argument only for an equal UTF-8 entry, so a class entry stays the same
  // object and the cast below holds.
  intern(entry);
  edited();
  return static_cast<CONSTANT_Class_info*>(entry);
}

// Returns the entry's slot, or 0 for null. `entry` may come back pointing to a different object,
// so callers must go on with the updated pointer.
unsigned int JavaClass::intern(CONSTANT_info*& entry) {
  if (!entry) return 0;
  const unsigned int current = entry->index();
  // The index alone proves nothing, since the entry may have been numbered by another pool; the
  // slot must really hold it.
  if (current != 0 && current < pool_.count() && pool_[current].info() == entry) return current;
  if (entry->tag() == CONSTANT_info::kUtf8) {
    const String& text = static_cast<CONSTANT_Utf8_info*>(entry)->text();
    for (unsigned int i = 1; i < pool_.count(); ++i) {
      if (poolTag(i) != CONSTANT_info::kUtf8) continue;
      CONSTANT_Utf8_info* found = static_cast<CONSTANT_Utf8_info*>(poolDemand(i));
      if (!found || found == entry || found->text() != text) continue;
      // The caller's reference moves to the entry found: one is taken on it and the one on the
      // duplicate is given up.
      found->incRef();
      entry->purge();
      entry = found;
      return i;
    }
  }
  entry->internRefs();
  const unsigned int slot = pool_.add(JCFConstInfoRef(this, entry));
  entry->index(slot);
  // A long added at slot 7 also fills slot 8 with a blank, so the next entry gets 9.
  if (wide(entry->tag())) pool_.add(JCFConstInfoRef());
  edited();
  return slot;
}

unsigned int JavaClass::intern(FieldInfo* field) { return internFeature(fields_, field); }

unsigned int JavaClass::internMethod(FieldInfo* method) { return internFeature(methods_, method); }

// Gives up the caller's reference whether the feature is added or an equal one is found, so the
// caller works with the returned index. A null feature gives kNotFound, because 0 is a valid index
// here.
unsigned int JavaClass::internFeature(Utils::Vector<JCFFieldInfoRef>& slots, FieldInfo* feature) {
  if (!feature) return Utils::kNotFound;
  for (unsigned int i = 0; i < slots.count(); ++i) {
    FieldInfo* present = slots[i].demand();
    if (present && *present == *feature) {
      feature->purge();
      return i;
    }
  }
  feature->internRefs();
  const unsigned int slot = slots.add(JCFFieldInfoRef(this, feature));
  feature->purge();
  edited();
  return slot;
}

void JavaClass::removeFromPool(unsigned int i) {
  if (i == 0 || i >= pool_.count() || pool_[i].empty()) return;
  // Everything is decoded while the indices in the image still match the slots; a feature decoded
  // after the removal would look up entries that have moved.
  materializeAll();
  CONSTANT_info* removed = poolDemand(i);
  const unsigned int width = wide(pool_[i].tag()) && i + 1 < pool_.count() && pool_[i + 1].empty() ? 2 : 1;
  // Marks the entry as having no slot, and must happen before removeAt(), which may drop the last
  // reference to it.
  if (removed) removed->index(0);
  pool_.removeAt(i, i + width);
  // Entries behind the gap move down and need new numbers: after a one-slot removal at 5, the
  // entry from 6 has index 5.
  for (unsigned int j = i; j < pool_.count(); ++j) {
    CONSTANT_info* moved = static_cast<CONSTANT_info*>(pool_[j].info());
    if (moved) moved->index(j);
  }
  edited();
}

void JavaClass::materializeAll() const {
  for (unsigned int i = 0; i < fields_.count(); ++i) fields_[i].demand();
  for (unsigned int i = 0; i < methods_.count(); ++i) methods_[i].demand();
  thisClass();
  superClass();
  for (unsigned int i = 1; i < pool_.count(); ++i) poolDemand(i);
}

unsigned int JavaClass::cleanPool() {
  materializeAll();
  unsigned int removed = 0;
  for (unsigned int i = 1; i < pool_.count();) {
    const JCFInfo* entry = pool_[i].info();
    // After materializeAll() the users of an entry hold references to it, so a count of 1 means
    // that only the pool is left.
    if (entry && entry->refCount() == 1) {
      // `i` stays put, because the next entry has moved into this slot.
      removeFromPool(i);
      ++removed;
    } else {
      ++i;
    }
  }
  if (removed > 0) modified(true);
  return removed;
}

// Keeps destructors and the first virtual method, which is enough for hasVirtualMethod() to answer
// as before, and drops static fields. Of a(), virtual b(), virtual c() and a plain ~X(), b() and
// ~X() remain. A virtual destructor that comes first counts as the first virtual method, so b()
// would go too.
void JavaClass::trimUnnecessaryFeatures() {
  bool virtualSeen = false;
  for (unsigned int i = 0; i < methods_.count();) {
    const FieldInfo* method = methods_[i].demand();
    const bool isVirtual = method && method->accVirtual();
    const bool keep = isDestructor(method) || (isVirtual && !virtualSeen);
    if (isVirtual) virtualSeen = true;
    if (keep) {
      ++i;
    } else {
      methods_.removeAt(i);
      edited();
    }
  }
  for (unsigned int i = 0; i < fields_.count();) {
    const FieldInfo* field = fields_[i].demand();
    if (field && !field->accStatic()) {
      ++i;
    } else {
      fields_.removeAt(i);
      edited();
    }
  }
}

bool JavaClass::fitsImage() const {
  if (pool_.count() > kLargestCount || fields_.count() > kLargestCount || methods_.count() > kLargestCount ||
      attributesCount() > kLargestCount) {
    return false;
  }
  for (unsigned int i = 1; i < pool_.count(); ++i) {
    const CONSTANT_info* entry = static_cast<const CONSTANT_info*>(pool_[i].info());
    if (entry && entry->tag() == CONSTANT_info::kUtf8 &&
        static_cast<const CONSTANT_Utf8_info*>(entry)->text().size() > kLargestCount) {
      return false;
    }
  }
  return true;
}

// The pool is cleaned first, since the indices written below must be final. The size check comes
// before image_ is touched, so a refusal leaves the old image in place.
unsigned int JavaClass::consolidate() {
  cleanPool();
  if (!fitsImage()) return refuse(__LINE__, "consolidate; class too large for its image");
  String image;
  putBytes(image, image_.size() >= 8 ? data() : kBlankImage, 8);
  // Still read from the old image with the old poolLength_, so this must come before both are
  // replaced below.
  const unsigned int access = accessFlags();
  // The count includes slot 0 and the blank second halves of wide entries, though the loop writes
  // no bytes for them.
  putU2(image, pool_.count());
  for (unsigned int i = 1; i < pool_.count(); ++i) {
    CONSTANT_info* entry = poolDemand(i);
    if (entry) image += entry->image();
  }
  const uint32_t poolLength = image.size() - kPoolStart;
  putU2(image, access);
  putU2(image, ClassImage::slotOf(thisClass()));
  putU2(image, ClassImage::slotOf(superClass()));
  putU2(image, 0);
  appendFeatures(image, fields_);
  const uint32_t methodsCountOffset = image.size();
  appendFeatures(image, methods_);
  const uint32_t attributesCountOffset = image.size();
  image += Attributed::consolidate();
  const uint32_t attributesEnd = image.size();
  consolidateExtra(image);

  image_ = image;
  poolLength_ = poolLength;
  methodsCountOffset_ = methodsCountOffset;
  attributesCountOffset_ = attributesCountOffset;
  attributesEnd_ = attributesEnd;
  // The positions point into the image just replaced. cleanPool() has already had the slots
  // decoded, so the positions are dropped, not moved.
  forgetPositions();
  buildSuperClasses();
  needConsolidate_ = false;
  modified(true);
  return 0;
}

void JavaClass::appendFeatures(String& image, const Utils::Vector<JCFFieldInfoRef>& slots) const {
  // The features are collected apart because the count stands before them and is known only once
  // those that cannot be decoded are left out.
  String forms;
  unsigned int count = 0;
  for (unsigned int i = 0; i < slots.count(); ++i) {
    const FieldInfo* feature = slots[i].demand();
    if (!feature) continue;
    forms += feature->consolidate();
    ++count;
  }
  putU2(image, count);
  image += forms;
}

bool JavaClass::hasDestructorHere() const {
  for (unsigned int i = 0; i < methods_.count(); ++i) {
    if (isDestructor(methods_[i].demand())) return true;
  }
  return false;
}

bool JavaClass::hasVirtualMethod() const {
  for (unsigned int i = 0; i < methods_.count(); ++i) {
    const FieldInfo* method = methods_[i].demand();
    if (method && method->accVirtual()) return true;
  }
  return false;
}

bool JavaClass::hasVTable() const { return hasVTableBelow(0); }

// Looks at the class's own methods first, then at each parent in turn. A store base answers yes
// without a lookup, and a parent that cannot be found is passed over. `depth` grows by one per
// level and ends the climb in findParent().
bool JavaClass::hasVTableBelow(unsigned int depth) const {
  if (hasVirtualMethod()) return true;
  unsigned int position = 0;
  for (String parent = nextParent(position); parent.size() > 0; parent = nextParent(position)) {
    if (isStoreBase(parent)) return true;
    // Keeps the parent in memory while the recursion works on it.
    JtProtectorBase pin;
    const JavaClass* found = findParent(parent, depth, pin);
    if (found && found->hasVTableBelow(depth + 1)) return true;
  }
  return false;
}

// True only where the virtual table first appears: the class has a virtual method and no parent is
// known to have a table. A parent that cannot be found counts as having none.
bool JavaClass::definesVTable() const {
  if (!hasVirtualMethod()) return false;
  unsigned int position = 0;
  for (String parent = nextParent(position); parent.size() > 0; parent = nextParent(position)) {
    if (isStoreBase(parent)) return false;
    JtProtectorBase pin;
    const JavaClass* found = findParent(parent, 0, pin);
    if (found && found->hasVTableBelow(1)) return false;
  }
  return true;
}

bool JavaClass::isStoreBase(const String& parent) { return parent.startsWith("JtStorable") || parent == "JtStreamable"; }

// The returned pointer is good only as long as `pin` holds the object. A class without a record or
// an index finds no parents, and neither does a search kDeepestParent levels up.
const JavaClass* JavaClass::findParent(const String& parent, unsigned int depth, JtProtectorBase& pin) const {
  OIDInfo* record = JtStorableBase::self().info();
  OIDIndexable* index = record ? record->mIndex() : nullptr;
  if (depth < kDeepestParent && index) {
    const JtOIDRefBase found = index->findClassByName(parent);
    if (found.valid() && found.demand(pin) == 0 && pin.valid()) return static_cast<const JavaClass*>(*pin);
  }
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, "database", -2, __FILE__, __LINE__,
                              "Can't locate meta class for parent: %s", static_cast<const char*>(parent));
  return nullptr;
}

// Cuts the next space-separated token from the superclass name and strips its first and last
// characters. With "LBase; LMore;" and position 0 the token has length 6, the result is "Base",
// and position 6 leads the next call to "More". An empty result ends the callers' loops.
String JavaClass::nextParent(unsigned int& position) const {
  const String superName = superClassName();
  if (superName == "Object") return String();
  const unsigned int size = superName.size();
  while (position < size && superName[position] == ' ') ++position;
  const unsigned int start = position;
  while (position < size && superName[position] != ' ') ++position;
  const unsigned int length = position - start;
  if (length < 2) return String();
  return String(superName(start + 1, length - 2));
}

// The first attribute whose name contains '<' supplies the name; without one, the plain class name
// is used.
String JavaClass::templateName() const {
  for (unsigned int i = 0; i < attributesCount(); ++i) {
    const String attributeName = attribute(i)->nameText();
    if (attributeName.index('<') != Utils::kNotFound) return attributeName;
  }
  return name();
}

// Only the image is handed over, so edits are consolidated first and the target builds views of
// its own. Without a target, a new object is made for the caller.
JavaClass* JavaClass::clone(JavaClass* target) const {
  if (needConsolidate_) const_cast<JavaClass*>(this)->consolidate();
  if (!target) target = new JavaClass;
  target->realizeImage(image_);
  target->modified(true);
  return target;
}

void JavaClass::clearViews() {
  pool_.purge();
  fields_.purge();
  methods_.purge();
  parents_.purge();
  clearAttributes();
  ClassImage::release(thisClass_);
  ClassImage::release(superClass_);
}

// Fills only `views`, so a refused image leaves the class as it was.
unsigned int JavaClass::walkImage(const String& image, Views& views) {
  const unsigned char* base = bytesOf(image);
  ImageWalk walk(base, image.size());
  if (!walk.has(kPoolStart)) return refuse(__LINE__, "realize; class image truncated");
  const uint32_t count = u2(base + kPoolCountOffset);
  walk.offset(kPoolStart);
  // Slot 0 is never used by the format; the blank keeps slot numbers equal to pool indices.
  views.pool.add(JCFConstInfoRef());
  for (uint32_t i = 1; i < count; ++i) {
    if (!walk.has(1)) return refuse(__LINE__, "buildPool; class image truncated");
    const int tag = *walk.here();
    uint32_t length = CONSTANT_info::imageLength(tag);
    if (length == 0) return refuse(__LINE__, "buildPool; corrupt tag");
    // A text adds its own length, the u2 behind the tag: 5 bytes of text take 1 + 2 + 5 = 8.
    if (tag == CONSTANT_info::kUtf8 && walk.has(3)) length += u2(walk.here() + 1);
    if (!walk.has(length)) return refuse(__LINE__, "buildPool; class image truncated");
    views.pool.add(JCFConstInfoRef(this, walk.here()));
    walk.skip(length);
    if (wide(tag)) {
      views.pool.add(JCFConstInfoRef());
      // The pool count covers the second slot as well: with a count of 4, a long at 1 also takes
      // 2, and the next entry read is 3.
      ++i;
    }
  }
  views.poolLength = walk.offset() - kPoolStart;
  if (!walk.has(8)) return refuse(__LINE__, "realize; class image truncated");
  const uint32_t interfaces = u2(walk.here() + 6);
  walk.skip(8);
  if (!walk.has(2ull * interfaces)) return refuse(__LINE__, "realize; class image truncated");
  walk.skip(2 * interfaces);
  if (!walkFeatures(walk, this, views.fields)) return refuse(__LINE__, "buildFields; class image truncated");
  views.methodsCountOffset = walk.offset();
  if (!walkFeatures(walk, this, views.methods)) return refuse(__LINE__, "buildMethods; class image truncated");
  views.attributesCountOffset = walk.offset();
  if (!walk.skipAttributes()) return refuse(__LINE__, "buildAttributes; class image truncated");
  views.attributesEnd = walk.offset();
  return 0;
}

unsigned int JavaClass::realizeImage(const String& image) {
  Views views;
  const unsigned int refused = walkImage(image, views);
  if (refused != 0) return refused;
  // realize() passes image_ itself, so the argument may be the very member assigned below. The new
  // slots point into the argument's bytes and are not rebased, which relies on copies of a String
  // sharing those bytes.
  const String kept(image);
  clearViews();
  image_ = kept;
  pool_ = views.pool;
  fields_ = views.fields;
  methods_ = views.methods;
  poolLength_ = views.poolLength;
  methodsCountOffset_ = views.methodsCountOffset;
  attributesCountOffset_ = views.attributesCountOffset;
  attributesEnd_ = views.attributesEnd;
  // Attributes are decoded at once, and only now, because data() must already give the new image
  // and the pool must be in place for their owner.
  Attributed::materialize(&attributes(), data() + attributesCountOffset_, this);
  buildSuperClasses();
  needConsolidate_ = false;
  // Plans made from the earlier description must not be used for the new one.
  JDPlan::descriptionsChanged();
  return realizeExtra(data() + attributesEnd_);
}

// Keeps the tokens whole, unlike nextParent(), which strips their outer characters. A superclass
// of "Object" leaves the list empty.
void JavaClass::buildSuperClasses() {
  parents_.purge();
  const String superName = superClassName();
  if (superName == "Object") return;
  unsigned int start = 0;
  unsigned int end = 0;
  while (superName.tokSpan(" ", end, start, end)) parents_.add(String(superName(start, end - start)));
}

void JavaClass::forgetPositions() {
  forgetSlotPositions(pool_);
  forgetSlotPositions(fields_);
  forgetSlotPositions(methods_);
}

void JavaClass::rebase(const unsigned char* oldBase, const unsigned char* newBase) {
  rebaseSlots(pool_, oldBase, newBase);
  rebaseSlots(fields_, oldBase, newBase);
  rebaseSlots(methods_, oldBase, newBase);
}

// Changes to the slots have to end here: JDPlan learns that descriptions changed, the image is
// marked as outdated so that pack() rebuilds it, and the object is marked as modified.
void JavaClass::edited() {
  JDPlan::descriptionsChanged();
  needConsolidate_ = true;
  modified(true);
}
