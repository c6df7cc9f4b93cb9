// Counted wrappers of engine objects and the handles that count them: the handle that drops the last count
// destroys the wrapper.
#pragma once

#include <utility>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API RcObject : public Utils::Object {
 public:
  RcObject();
  ~RcObject() override;
  // The count belongs to this one object, so a wrapper is shared through handles and is not
  // copied.
  RcObject(const RcObject&) = delete;
  RcObject& operator=(const RcObject&) = delete;
};

// Holds the reference as a plain Utils::Object, so code that doesn't know the wrapper's type can
// still assign, swap or empty a handle.
class JEMANAGER_API RcHandleBase {
 public:
  void initNull() { ref_ = nullptr; }
  void initRef(Utils::Object* object) { ref_ = object; }
  RcHandleBase& assign(Utils::Object* object) {
    ref_ = object;
    return *this;
  }
  RcHandleBase& assign(const RcHandleBase& other) { return assign(other.ref_.get()); }
  void setnull() { ref_ = nullptr; }
  void swap(RcHandleBase& other) {
    Utils::Ref<Utils::Object> held(std::move(ref_));
    ref_ = std::move(other.ref_);
    other.ref_ = std::move(held);
  }
  // Gives the handle's own reference for changing in place; an object stored here must be a T of
  // the RcHandle around it, since get() casts without a check.
  Utils::Ref<Utils::Object>& ref() { return ref_; }
  // Whether the handle holds an object.
  bool valid() const { return ref_.get() != nullptr; }

 protected:
  Utils::Ref<Utils::Object> ref_;
};

// T must derive from Utils::Object, and Base must supply ref_, initRef and assign.
template <class T, class Base = RcHandleBase>
class RcHandle : public Base {
 public:
  RcHandle() = default;
  explicit RcHandle(T* object) { this->initRef(object); }
  // With the copy members declared there are no move members: std::move on a handle copies it, and
  // the source keeps its object.
  RcHandle(const RcHandle& other) : Base(other) {}
  RcHandle& operator=(const RcHandle& other) {
    this->assign(other);
    return *this;
  }
  RcHandle& operator=(T* object) {
    this->assign(object);
    return *this;
  }
  // Null for an empty handle; the operators -> and * don't test for that, so check the handle
  // first.
  T* get() const { return static_cast<T*>(this->ref_.get()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
};

}  // namespace JEditor
