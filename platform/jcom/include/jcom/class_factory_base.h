// Bases of class factories: the counted factory, the factory of a new object per call, the factory of one
// shared object, and the static registrar that a component library uses to add a factory while it loads and
// remove it as it unloads.
#pragma once

#include <atomic>

#include "jcom/class_factory.h"
#include "jcom/com_object.h"
#include "jcom/export.h"
#include "jcom/factory_manager.h"

namespace Com {

// Count starting at 1; answers ClassFactory and Unknown; lockServer keeps a count of locks and succeeds.
class JCOM_API ClassFactoryBase : public ClassFactory, private ComObjectBase {
 public:
  Result queryInterface(const UUID& interfaceId, void** out) override;
  uint32_t addRef() override;
  uint32_t release() override;
  Result lockServer(bool lock) override;
  ~ClassFactoryBase() override;

 private:
  std::atomic<int> locks_{0};
};

// Queries the object it asks for from a new `Object` (whose count starts at 1) and drops the creator's
// reference, so an id the object lacks leaves nothing behind.
template <class Object>
class NonAggregatableClassFactory : public ClassFactoryBase {
 public:
  Result createInstance(Unknown* outer, const UUID& interfaceId, void** out) override {
    *out = nullptr;
    if (outer) return kNoAggregation;
    Object* object = new Object;
    const Result result = object->queryInterface(interfaceId, out);
    object->release();
    return result;
  }
};

// Makes its one `Object` on the first call and answers every call from it; drops it when destroyed.
template <class Object>
class SingletonClassFactory : public ClassFactoryBase {
 public:
  ~SingletonClassFactory() override {
    if (object_) object_->release();
  }
  Result createInstance(Unknown* outer, const UUID& interfaceId, void** out) override {
    *out = nullptr;
    if (outer) return kNoAggregation;
    if (!object_) object_ = new Object;
    return object_->queryInterface(interfaceId, out);
  }

 private:
  Object* object_ = nullptr;
};

// A static object of a component library: registers a new `Factory` for the class as the library loads and
// removes it as the library unloads.
template <class Factory>
class ClassRegistrar {
 public:
  explicit ClassRegistrar(const UUID& classId) : classId_(classId) {
    Factory* factory = new Factory;
    FactoryManager::addClassFactory(classId_, factory);
    factory->release();
  }
  ~ClassRegistrar() { FactoryManager::removeClassFactory(classId_); }
  ClassRegistrar(const ClassRegistrar&) = delete;
  ClassRegistrar& operator=(const ClassRegistrar&) = delete;

 private:
  UUID classId_;
};

}  // namespace Com
