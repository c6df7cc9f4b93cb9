// Bases of component objects: the reference count every object starts with, and the templates that answer
// queryInterface for objects of one or two interfaces (and Unknown) and forward the counting to the base.
#pragma once

#include <atomic>

#include "jcom/export.h"
#include "jcom/unknown.h"

namespace Com {

// The count starts at 1, the creator's reference; the release that brings it to 0 deletes the object.
class JCOM_API ComObjectBase {
 public:
  ComObjectBase() : count_(1) {}
  ComObjectBase(const ComObjectBase&) = delete;
  ComObjectBase& operator=(const ComObjectBase&) = delete;
  virtual ~ComObjectBase();

  uint32_t internalAddRef_() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t internalRelease_();

 private:
  std::atomic<uint32_t> count_;
};

// An object of one interface. The interface class names its id as `iid`.
template <class Interface>
class ComObject : public Interface, public ComObjectBase {
 public:
  Result queryInterface(const UUID& interfaceId, void** out) override {
    if (interfaceId == Interface::iid || interfaceId == Unknown::iid) {
      *out = static_cast<Interface*>(this);
      addRef();
      return kOk;
    }
    *out = nullptr;
    return kNoInterface;
  }
  uint32_t addRef() override { return internalAddRef_(); }
  uint32_t release() override { return internalRelease_(); }
};

// An object of two interfaces; Unknown is answered through the first.
template <class First, class Second>
class ComObject2 : public First, public Second, public ComObjectBase {
 public:
  Result queryInterface(const UUID& interfaceId, void** out) override {
    if (interfaceId == First::iid || interfaceId == Unknown::iid) {
      *out = static_cast<First*>(this);
    } else if (interfaceId == Second::iid) {
      *out = static_cast<Second*>(this);
    } else {
      *out = nullptr;
      return kNoInterface;
    }
    addRef();
    return kOk;
  }
  uint32_t addRef() override { return internalAddRef_(); }
  uint32_t release() override { return internalRelease_(); }
};

}  // namespace Com
