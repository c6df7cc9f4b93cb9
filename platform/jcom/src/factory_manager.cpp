// The registry is a function-local static, so that the registrars of libraries loaded before any call find it
// made. Factories are kept with one reference each; component libraries stay loaded once loaded.
#include "jcom/factory_manager.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "jsys/library.h"

namespace Com {

class FactoryManager::Impl {
 public:
  ~Impl() {
    for (auto& entry : factories_) entry.second->release();
  }

  static Impl& registry() {
    // Made by the first registrar that calls in, before that registrar's own constructor ends, so
    // at exit it is destroyed after the registrar and removal still finds it.
    static Impl impl;
    return impl;
  }

  // The class's factory with a reference of the caller's, or null.
  ClassFactory* find(const UUID& classId) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& entry : factories_) {
      if (entry.first == classId) {
        // Counted under the lock, so a removal on another thread cannot delete the factory before
        // the caller uses it.
        entry.second->addRef();
        return entry.second;
      }
    }
    return nullptr;
  }

  void add(const UUID& classId, ClassFactory* factory) {
    factory->addRef();
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& entry : factories_) {
      if (entry.first == classId) {
        // After the swap `factory` is the old one, and the release drops the registry's reference
        // to it.
        std::swap(entry.second, factory);
        factory->release();
        return;
      }
    }
    factories_.emplace_back(classId, factory);
  }

  bool remove(const UUID& classId) {
    ClassFactory* removed = nullptr;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (auto entry = factories_.begin(); entry != factories_.end(); ++entry) {
        if (entry->first == classId) {
          removed = entry->second;
          factories_.erase(entry);
          break;
        }
      }
    }
    // Released outside the lock, since the last release runs the factory's destructor and, for a
    // singleton, may delete its object too.
    if (removed) removed->release();
    return removed != nullptr;
  }

  // Loads "lib<name>.so" once; its registrars run while it loads, outside the registry's lock. True when the
  // library is loaded.
  bool load(const char* name) {
    // Held through the whole load, so a second caller for the same library waits and then finds it
    // in the list.
    std::lock_guard<std::mutex> hold(loadLock_);
    for (const std::string& loaded : loaded_) {
      if (loaded == name) return true;
    }
    JIF_Library library = nullptr;
    // A failed load is not recorded, so a later call tries again.
    if (JIF_ImportExternal(("lib" + std::string(name)).c_str(), &library) != 0) return false;
    loaded_.emplace_back(name);
    return true;
  }

  static bool acceptableLibraryName(const char* name) {
    // The name must not be null; both callers check that first.
    return name[0] != '\0' && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<UUID, ClassFactory*>> factories_;
  // Registrars take lock_ while a load holds this one, so the two must never be taken in the
  // opposite order.
  std::mutex loadLock_;
  std::vector<std::string> loaded_;
};

Result FactoryManager::createInstance(const UUID& classId, Unknown* outer, const UUID& interfaceId, void** out,
                                      const char* library) {
  *out = nullptr;
  if (library && !Impl::acceptableLibraryName(library)) return kInvalidArgument;
  Impl& registry = Impl::registry();
  ClassFactory* factory = registry.find(classId);
  // A class already registered is served without touching the library. The result of the load is
  // not used: a failure shows as a second miss.
  if (!factory && library) {
    registry.load(library);
    factory = registry.find(classId);
  }
  if (!factory) return kClassNotRegistered;
  // Runs without the registry's lock, on the reference from find, so a constructor may create
  // further components.
  const Result result = factory->createInstance(outer, interfaceId, out);
  factory->release();
  return result;
}

Result FactoryManager::loadLibrary(const char* library) {
  if (!library || !Impl::acceptableLibraryName(library)) return kInvalidArgument;
  return Impl::registry().load(library) ? kOk : kFail;
}

Result FactoryManager::addClassFactory(const UUID& classId, ClassFactory* factory) {
  if (!factory) return kInvalidArgument;
  Impl::registry().add(classId, factory);
  return kOk;
}

Result FactoryManager::removeClassFactory(const UUID& classId) {
  return Impl::registry().remove(classId) ? kOk : kClassNotRegistered;
}

}  // namespace Com
