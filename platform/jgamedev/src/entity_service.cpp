// The entity service. Given a factory, it asks it once for every engine object that a known type names and
// shows each entity at once; it hides them, tells the factory and lets them go when it is given another
// factory or released.
#include "jgamedev/entity_service.h"

#include <set>
#include <string>
#include <vector>

#include "engine_objects.h"
#include "entity_catalogue.h"
#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jgamedev/library.h"

namespace GameDev {

namespace {

constexpr Com::Result kNoGroup = static_cast<Com::Result>(0x80000000u);

class EntityInstanceObject : public Com::ComObject<EntityInstance> {
 public:
  EntityInstanceObject(const std::string& typeName, const J::Object& group) : typeName_(typeName), group_(group) {}

  const char* typeName() override { return typeName_.c_str(); }

  Com::Result group(J::Object& group) override {
    group = group_;
    return group_.valid() ? Com::kOk : kNoGroup;
  }

 private:
  std::string typeName_;
  J::Object group_;
};

struct Shown {
  J::Object object;
  J::Entity* entity;
  EntityInstanceObject* instance;
};

class EntityServiceObject : public Com::ComObject<EntityService> {
 public:
  ~EntityServiceObject() override { drop(); }

  Com::Result setEntityFactory(J::EntityFactory* factory) override {
    drop();
    if (!factory) return Com::kOk;
    factory->addRef();
    factory_ = factory;
    for (const EntityType& type : EntityCatalogue::process().types()) show(type);
    return Com::kOk;
  }

 private:
  void show(const EntityType& type) {
    const J::Object object = namedEngineObject(type.object);
    if (!object.valid() || !asked_.insert(object).second) return;
    J::Entity* entity = nullptr;
    if (Com::failed(factory_->createEntity(object, &entity)) || !entity) return;
    auto* instance = new EntityInstanceObject(type.name, groupOf(object));
    entity->attach(instance);
    entity->show(instance);
    shown_.push_back({object, entity, instance});
  }


  void drop() {
    for (const Shown& entry : shown_) {
      entry.entity->hide(entry.instance);
      entry.entity->release();
      entry.instance->release();
      factory_->entityDropped(entry.object);
    }
    shown_.clear();
    asked_.clear();
    if (factory_) factory_->release();
    factory_ = nullptr;
  }

  // Objects in the engine's order of handles.
  struct Before {
    bool operator()(const J::Object& a, const J::Object& b) const { return !(b <= a); }
  };

  J::EntityFactory* factory_ = nullptr;
  std::vector<Shown> shown_;
  // The objects the factory was asked for, each once.
  std::set<J::Object, Before> asked_;
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<EntityServiceObject>> registrar(kEntityServiceClassId);

}  // namespace

}  // namespace GameDev
