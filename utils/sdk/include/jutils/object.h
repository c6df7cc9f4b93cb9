// Reference-counted heap objects. Countable carries the count; Object adds a virtual destructor and takes its
// memory from the process allocator; Ref holds one reference and deletes the object when it drops the last.
#pragma once

#include <atomic>
#include <cstddef>

#include "jutils/export.h"

namespace Utils {

// A reference count that starts at 0. Copying an object does not copy its count. The count is atomic, so
// holders on different threads may share the object (loggers, strings, events and locks cross threads).
class Countable {
 public:
  Countable() : refCount_(0) {}
  Countable(const Countable&) : refCount_(0) {}
  Countable& operator=(const Countable&) { return *this; }

  void incRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }
  // Takes one reference and returns the count left; deleting the object is the caller's business. The holder
  // that sees 0 sees every change the other holders made before they let go.
  unsigned int decRef() { return refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  unsigned int refCount() const { return refCount_.load(std::memory_order_relaxed); }

 private:
  std::atomic<unsigned int> refCount_;
};

// The base of the system's heap objects: allocated through Allocator::theAllocator and deleted through the
// virtual destructor.
class JUTILS_API Object : public Countable {
 public:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  virtual ~Object();

  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
};

// One counted reference to an object (or none). The holder that brings the count to 0 deletes the object.
template <class T>
class Ref {
 public:
  Ref() : object_(nullptr) {}
  Ref(T* object) : object_(object) { take(); }
  Ref(const Ref& other) : object_(other.object_) { take(); }
  template <class U>
  Ref(const Ref<U>& other) : object_(other.get()) {
    take();
  }
  Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~Ref() { drop(); }

  Ref& operator=(const Ref& other) { return *this = other.object_; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      drop();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }
  Ref& operator=(T* object) {
    if (object != object_) {
      if (object) object->incRef();
      drop();
      object_ = object;
    }
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }
  friend bool operator!=(const Ref& a, const Ref& b) { return a.object_ != b.object_; }

 private:
  void take() {
    if (object_) object_->incRef();
  }
  void drop() {
    if (object_ && object_->decRef() == 0) destroy(object_);
    object_ = nullptr;
  }
  // Kept out of line: where the compiler cannot tell that a count stays above 0, an inlined delete makes it
  // warn of a use after free at every later use of the object.
  __attribute__((noinline)) static void destroy(T* object) { delete object; }

  T* object_;
};

}  // namespace Utils
