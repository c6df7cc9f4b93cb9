// Persistent objects with an identity: JtStorableBase holds a counted reference to its record and a pin
// count; JtStorable<T> gives a class T typed access to its own reference. A copy of a storable object is the
// same persistent object: it shares the record.
#pragma once

#include <cstddef>

#include "jkstore/export.h"
#include "jkstore/oid_ref.h"
#include "jkstore/streamable.h"
#include "jkwheels/countable.h"

class JtRegBlank;

class JKSTORE_API JtStorableBase : public JtStreamable, public Countable {
 public:
  // A new record with a freshly generated OID, pointing at this object; then init().
  JtStorableBase();
  // Null: no record and no init() (prototypes, generic loads). Otherwise a record with the wanted OID, or a
  // freshly generated one when an attached volume already holds that OID; then init().
  explicit JtStorableBase(JtRegBlank* blank);
  JtStorableBase(const JtStorableBase& other);
  JtStorableBase& operator=(const JtStorableBase& other);
  ~JtStorableBase() override;

  // `extra` bytes of storage follow the object.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, unsigned int extra);
  static void operator delete(void* block);
  static void operator delete(void* block, std::size_t size);
  static void operator delete(void* block, unsigned int extra);

  const JtOIDRefBase& meta() const override;
  void modified(bool changed) override;
  bool modified() const override;
  unsigned int loadSize() const override { return loadSize_; }
  bool storable() const override { return true; }

  // Removes the object from the store: 0x80000003 without a record, 0x80000000 when uninterning fails.
  virtual unsigned int destroy();
  virtual void unplug();
  virtual bool swappable() const;
  virtual unsigned int brand() const;
  // Told when the object, in memory, has entered a volume's index; the base does nothing.
  virtual void interned();
  // Asks the processor to fetch into its cache what the destructor will reach through this object, `depth`
  // links away: 0 for the blocks the object points at, 1 for those that they point at, and so on, each depth
  // reading only what the one before it fetched. A release of many objects in a row calls it for objects
  // still to come, deepest first, so that their memory arrives together; the base fetches nothing.
  virtual void prefetchOwned(unsigned int depth) const;
  // Told when the object's volume is detached, after its record left the volume's index: lets go of the
  // references to other records of the volume through which it and they would keep each other alive once
  // the index no longer holds them (a B-tree node's parent); the base holds none.
  virtual void volumeDetached();

  // Asks the processor to fetch the cache lines of `bytes` bytes at `address` (null fetches nothing).
  static void prefetch(const void* address, std::size_t bytes) {
    const char* const first = static_cast<const char*>(address);
    if (!first) return;
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(first + offset);
  }
  // The head of a block of the kit's allocator lies just below the block: its release reads it.
  static void prefetchBlockHead(const void* block) {
    if (block) __builtin_prefetch(static_cast<const char*>(block) - 4);
  }

  // Clears `self` without releasing it, and the load size and pin count; for raw copies of prototypes.
  void blank();
  // The OID of the record; the null OID without one.
  const OID& oid() const { return self_.oid(); }
  const JtOIDRefBase& self() const { return self_; }
  void self(const JtOIDRefBase& reference) { self_ = reference; }
  void loadSize(unsigned int size) { loadSize_ = size; }

 protected:
  void init();

 private:
  JtOIDRefBase self_;
  uint32_t loadSize_;
};

template <class T>
class JtStorable : public JtStorableBase {
 public:
  JtStorable() {}
  explicit JtStorable(JtRegBlank* blank) : JtStorableBase(blank) {}
  JtStorable(const JtStorable& other) = default;
  JtStorable& operator=(const JtStorable& other) = default;
  ~JtStorable() override = default;

  using JtStorableBase::self;
  JtOIDRef<T> self() const { return JtOIDRef<T>(JtStorableBase::self()); }
};

inline JtProtectorBase::JtProtectorBase(JtStorableBase* object) : object_(object) {
  if (object_) pin(object_);
}

inline JtProtectorBase::JtProtectorBase(const JtProtectorBase& other) : object_(other.object_) {
  if (object_) object_->incRef();
}

inline void JtProtectorBase::copy(const JtProtectorBase& other) {
  JtStorableBase* taken = other.object_;
  if (taken) pin(taken);
  purge();
  object_ = taken;
}

inline void JtProtectorBase::purge() {
  if (!object_) return;
  if (object_->refCount() >= 2) {
    object_->decRef();
  } else {
    purgeAux();
  }
  object_ = nullptr;
}
