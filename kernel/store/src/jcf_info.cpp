/*
 * Gives class-file entries a reference count and lets a handle put off building its entry until
 * somebody asks for it. A handle holds an entry, or a position in the class bytes from which
 * demand() builds one, or neither, in which case demand() returns null. A built entry is kept in
 * the handle, so later calls return the same object.
 */
#include "jkstore/jcf_info.h"

#include "jkstore/constant_info.h"
#include "jkstore/field_info.h"

JCFInfo::JCFInfo(JavaClass* owner) : owner_(owner) { refCount(1); }

// The copy is a new object with holders of its own, so it starts at one and does not take over the
// other's count.
JCFInfo::JCFInfo(const JCFInfo& other) : Countable(), owner_(other.owner_) { refCount(1); }

JCFInfo& JCFInfo::operator=(const JCFInfo& other) {
  owner_ = other.owner_;
  return *this;
}

JCFInfo::~JCFInfo() {}

void JCFInfo::internRefs() {}

void JCFInfo::purge() {
  if (decRef() == 0) delete this;
}

JCFInfoRef::JCFInfoRef(JavaClass* owner, JCFInfo* info) : owner_(owner), position_(nullptr), info_(info) {
  if (info_) info_->incRef();
}

JCFInfoRef::JCFInfoRef(const JCFInfoRef& other)
    : JtStreamable(other), owner_(other.owner_), position_(other.position_), info_(other.info_) {
  if (info_) info_->incRef();
}

JCFInfoRef& JCFInfoRef::operator=(const JCFInfoRef& other) {
  owner_ = other.owner_;
  position_ = other.position_;
  info(other.info_);
  return *this;
}

JCFInfoRef::~JCFInfoRef() {
  if (info_) info_->purge();
}

void JCFInfoRef::info(JCFInfo* info) {
  // Counting the new entry first keeps it alive when it is the one already held and this handle
  // has the last count.
  if (info) info->incRef();
  if (info_) info_->purge();
  info_ = info;
}

JCFConstInfoRef::JCFConstInfoRef(JavaClass* owner, CONSTANT_info* info) : JCFInfoRef(owner, info) {}

CONSTANT_info* JCFConstInfoRef::demand() const {
  if (!info_ && position_) {
    CONSTANT_info* entry = CONSTANT_info::make(owner_, *position_);
    if (!entry) return nullptr;
    if (!entry->materialize(position_)) {
      entry->purge();
      return nullptr;
    }
    // The count of one from construction passes to the handle, so no incRef() follows.
    info_ = entry;
  }
  return static_cast<CONSTANT_info*>(info_);
}

CONSTANT_info* JCFConstInfoRef::demand(int) const { return demand(); }

int JCFConstInfoRef::tag() const {
  if (info_) return static_cast<CONSTANT_info*>(info_)->tag();
  // An entry not yet built is answered from its first byte, without building it.
  return position_ ? *position_ : 0;
}

JCFFieldInfoRef::JCFFieldInfoRef(JavaClass* owner, FieldInfo* info) : JCFInfoRef(owner, info) {}

FieldInfo* JCFFieldInfoRef::demand() const {
  if (!info_ && position_) {
    FieldInfo* field = new FieldInfo(owner_);
    if (!field->materialize(position_)) {
      field->purge();
      return nullptr;
    }
    info_ = field;
  }
  return static_cast<FieldInfo*>(info_);
}

bool JCFFieldInfoRef::operator==(const JCFFieldInfoRef& other) const {
  FieldInfo* mine = demand();
  FieldInfo* theirs = other.demand();
  if (!mine || !theirs) return mine == theirs;
  return *mine == *theirs;
}
