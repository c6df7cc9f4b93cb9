// Entity markers: what the viewer shows for an entity of a game schema's type. Shown, a marker stands in the
// entity's group, or in a group of its own when the type has a transform, with an instance of the type's
// geometry and its animation on a copy of the bundle or a new instance of the cluster; hidden, it destroys
// what it made. The factory makes one for every engine object that the entity-type map knows.
#pragma once

#include "jcom/com_object.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/entity_service.h"
#include "jgamedev/schema.h"
#include "jgamedev/tool_interfaces.h"

namespace J {
class Group;
}

namespace JServerHelpers {

class EntityMarker : public Com::ComObject<J::Entity> {
 public:
  // Keeps a reference to the visual.
  explicit EntityMarker(GameDev::Visual* visual);
  ~EntityMarker() override;

  void attach(GameDev::EntityInstance*) override {}
  bool show(GameDev::EntityInstance* instance) override;
  void hide(GameDev::EntityInstance* instance) override;
  void move(GameDev::EntityInstance*, const Maths::Vec3<float>&, const Maths::Quat4f&) override {}
  void propertyChanged(GameDev::EntityInstance*, const char*, const char*) override {}

  // What showing made, for the tests: the group of its own, the geometry's instance and the animation target.
  J::Object group() const { return group_; }
  J::Object instance() const { return instance_; }
  GameDev::MarkerAnimationTarget* animationTarget() const { return animationTarget_; }

 private:
  J::Group standingGroup(GameDev::EntityInstance* instance);
  void showGeometry(const J::Group& group);
  void showAnimation(const J::Group& group);
  void releaseAnimationTarget();

  GameDev::Visual* visual_;
  GameDev::MarkerAnimationTarget* animationTarget_ = nullptr;
  J::Object instance_;
  J::Object group_;
};

class MyEntityFactory : public Com::ComObject<J::EntityFactory> {
 public:
  // 0 and a new marker of the object's visual, or 0x80000000 and null when the map has none for it.
  Com::Result createEntity(const J::Object& object, J::Entity** entity) override;
  Com::Result entityDropped(const J::Object&) override { return Com::kOk; }
};

// The factory given to jgamedev's entity service, held with the service until the end of the program: the
// service hides its entities when it is released.
class EntityFactoryRegistration {
 public:
  // Nothing is registered when the service cannot be made.
  EntityFactoryRegistration();
  ~EntityFactoryRegistration();
  EntityFactoryRegistration(const EntityFactoryRegistration&) = delete;
  EntityFactoryRegistration& operator=(const EntityFactoryRegistration&) = delete;

  bool registered() const { return service_ != nullptr; }

 private:
  GameDev::EntityService* service_ = nullptr;
  MyEntityFactory* factory_ = nullptr;
};

}  // namespace JServerHelpers
