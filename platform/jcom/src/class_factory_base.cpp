/*
 * Passes a class factory's reference counting on to its private base, answers queries for the two
 * interface ids it knows, and keeps a tally of locks that does not affect its lifetime.
 */
#include "jcom/class_factory_base.h"

namespace Com {

ClassFactoryBase::~ClassFactoryBase() = default;

Result ClassFactoryBase::queryInterface(const UUID& interfaceId, void** out) {
  if (interfaceId == ClassFactory::iid || interfaceId == Unknown::iid) {
    *out = static_cast<ClassFactory*>(this);
    addRef();
    return kOk;
  }
  *out = nullptr;
  return kNoInterface;
}

uint32_t ClassFactoryBase::addRef() { return internalAddRef_(); }

uint32_t ClassFactoryBase::release() { return internalRelease_(); }

Result ClassFactoryBase::lockServer(bool lock) {
  locks_.fetch_add(lock ? 1 : -1, std::memory_order_relaxed);
  return kOk;
}

}  // namespace Com
