// A counted hold on a component: copies add a reference, the end of a hold releases it. Components made
// through jcom come with the caller's reference, which `adopt` takes over.
#pragma once

#include <utility>

#include "jcom/factory_manager.h"
#include "jcom/unknown.h"

namespace AudioData {

template <class Interface>
class ComponentRef {
 public:
  ComponentRef() = default;
  // Adds a reference of its own.
  explicit ComponentRef(Interface* object) : object_(object) {
    if (object_) object_->addRef();
  }
  ComponentRef(const ComponentRef& other) : ComponentRef(other.object_) {}
  ComponentRef(ComponentRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComponentRef& operator=(ComponentRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComponentRef() { reset(); }

  // Takes over a reference the caller holds.
  static ComponentRef adopt(Interface* object) {
    ComponentRef ref;
    ref.object_ = object;
    return ref;
  }

  void reset() {
    if (object_) object_->release();
    object_ = nullptr;
  }
  // Where a call that hands out a reference puts it; the old hold is dropped first.
  Interface** out() {
    reset();
    return &object_;
  }
  // A new reference of the caller's, for an out argument.
  Interface* share() const {
    if (object_) object_->addRef();
    return object_;
  }

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const ComponentRef& other) const { return object_ == other.object_; }

 private:
  Interface* object_ = nullptr;
};

// A new component of the class, asked for `Interface`; the result of the creation, and `made` holds it.
template <class Interface>
Com::Result createComponent(const Com::UUID& classId, const char* library, ComponentRef<Interface>& made) {
  return Com::FactoryManager::createInstance(classId, nullptr, Interface::iid,
                                             reinterpret_cast<void**>(made.out()), library);
}

}  // namespace AudioData
