/*
 * Makes an entity visible in the scene by its type's visual, and removes it again. Showing picks
 * the group to stand in, then puts an instance of the geometry and an animated copy there, each
 * only when the visual has that part; hiding destroys what showing made. The factory creates a
 * marker for an object that has a stored visual, and the registration hands that factory to the
 * entity service. A marker holds a reference to its visual for its whole life.
 */
#include "jview/entity_marker.h"

#include "jgamedev/library.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/playback.h"
#include "jview/entity_types.h"
#include "loaded_components.h"

namespace JServerHelpers {

namespace {

constexpr Com::Result kNoEntity = static_cast<Com::Result>(0x80000000u);

// The visual's part of that interface, or null.
template <class Part>
Part* partOf(GameDev::Visual& visual) {
  Part* part = nullptr;
  // The pointer stays null when the visual lacks the interface. Otherwise the query has added a
  // reference, which the caller must release.
  visual.queryInterface(Part::iid, reinterpret_cast<void**>(&part));
  return part;
}

// What the marker animates: a copy of the bundle, or a new instance of the cluster in the group.
J::Object animatedCopy(const J::Object& animated, const J::Group& group) {
  const J::AnimationBundle bundle = J::AnimationBundle::cast(animated);
  // The marker needs an object of its own, because hiding destroys it; destroying the type's
  // bundle would take it from the other markers of that type.
  if (bundle.valid()) return bundle.copy();
  const J::Cluster cluster = J::Cluster::cast(animated);
  if (cluster.valid()) return J::ClusterInstance::create(nullptr, cluster, group);
  return J::Object();
}

}  // namespace

EntityMarker::EntityMarker(GameDev::Visual* visual) : visual_(visual) { visual_->addRef(); }

EntityMarker::~EntityMarker() {
  // Only references are let go here; destroying the scene objects is the work of hide.
  releaseAnimationTarget();
  visual_->release();
}

bool EntityMarker::show(GameDev::EntityInstance* instance) {
  const J::Group group = standingGroup(instance);
  showGeometry(group);
  showAnimation(group);
  return true;
}

// The entity's own group, or a new group under it with the type's transform when it has one of its own.
J::Group EntityMarker::standingGroup(GameDev::EntityInstance* instance) {
  J::Object entityGroup;
  instance->group(entityGroup);
  GameDev::Transform* transform = nullptr;
  visual_->transform(&transform);
  // With no transform, or one that changes nothing, the entity's own group serves. It is not
  // stored in the member, so hide does not destroy a group that the marker did not make.
  if (!transform || transform->isIdentity()) {
    if (transform) transform->release();
    return J::Group::cast(entityGroup);
  }
  J::Group group = J::Group::create(nullptr, J::Group::cast(entityGroup));
  group.setPosition(*transform->position());
  group.setOrientation(*transform->orientation());
  group.setScale(*transform->scale());
  transform->release();
  // Remembered because this group belongs to the marker and hide has to destroy it.
  group_ = group;
  return group;
}

void EntityMarker::showGeometry(const J::Group& group) {
  GameDev::GeometryPart* part = partOf<GameDev::GeometryPart>(*visual_);
  if (!part) return;
  instance_ = J::Instance::create(nullptr, J::Geom::cast(part->geom()), group);
  part->release();
}

void EntityMarker::showAnimation(const J::Group& group) {
  GameDev::AnimationPart* part = partOf<GameDev::AnimationPart>(*visual_);
  if (!part) return;
  const J::Object animated = part->animated();
  if (animated.valid()) {
    GameDev::MarkerAnimationTarget* target =
        createComponent<GameDev::MarkerAnimationTarget>(GameDev::kMarkerAnimationTargetClassId, GameDev::kLibraryName);
    if (target) {
      // The target is set up before it replaces the old one and before the segment is played,
      // since playing needs the animated object and its animation.
      target->setUp(animatedCopy(animated, group), part->animation(), part->clip());
      releaseAnimationTarget();
      // The member takes over the reference that came with the creation, so no further one is
      // added; the old target was released just before, while its pointer was still at hand.
      animationTarget_ = target;
      target->playSegment(*part->segment());
    }
  }
  part->release();
}

void EntityMarker::hide(GameDev::EntityInstance*) {
  // The animated object is reached through the target, so it has to be fetched and destroyed
  // before the target is released.
  if (animationTarget_) {
    J::Object animated;
    animationTarget_->animated(animated);
    if (animated.valid()) animated.destroy();
    releaseAnimationTarget();
  }
  if (instance_.valid()) {
    instance_.destroy();
    // Emptying the handle makes a second hide without a show in between do nothing.
    instance_ = J::Object();
  }
  // The group goes last, after the instance and the animated object that may stand in it.
  if (group_.valid()) {
    group_.destroy();
    group_ = J::Object();
  }
}

void EntityMarker::releaseAnimationTarget() {
  if (animationTarget_) animationTarget_->release();
  animationTarget_ = nullptr;
}

Com::Result MyEntityFactory::createEntity(const J::Object& object, J::Entity** entity) {
  // The visual is borrowed from the map of entity types; the marker adds its own reference.
  GameDev::Visual* visual = entityVisual(object);
  if (!visual) {
    *entity = nullptr;
    return kNoEntity;
  }
  *entity = new EntityMarker(visual);
  return Com::kOk;
}

EntityFactoryRegistration::EntityFactoryRegistration()
    : service_(createComponent<GameDev::EntityService>(GameDev::kEntityServiceClassId, GameDev::kLibraryName)) {
  // Without the service no factory is made either, and both pointers stay null, which the
  // destructor allows for.
  if (!service_) return;
  factory_ = new MyEntityFactory;
  service_->setEntityFactory(factory_);
}

EntityFactoryRegistration::~EntityFactoryRegistration() {
  if (service_) service_->release();
  if (factory_) factory_->release();
}

}  // namespace JServerHelpers
