// Definitions, visuals and their parts hold a copy of the type they show; the parts find the engine objects
// that it names when they are asked for them.
#include "entity_definition.h"

#include "engine_objects.h"
#include "jcom/com_object.h"

namespace GameDev {

namespace {

constexpr Com::Result kNone = static_cast<Com::Result>(0x80000000u);

// The values are copied in, and the getters return pointers to members, which are good only while
// this object lives.
class TransformObject : public Com::ComObject<Transform> {
 public:
  explicit TransformObject(const EntityType& type)
      : identity_(!type.hasTransform),
        position_(type.position[0], type.position[1], type.position[2]),
        scale_(type.scale[0], type.scale[1], type.scale[2]) {
    // The quaternion's order in the type is x, y, z, w.
    orientation_.x = type.orientation[0];
    orientation_.y = type.orientation[1];
    orientation_.z = type.orientation[2];
    orientation_.w = type.orientation[3];
  }

  const Maths::Quat4f* orientation() override { return &orientation_; }
  const Maths::Vec3<float>* position() override { return &position_; }
  const Maths::Vec3<float>* scale() override { return &scale_; }
  // Tells whether the type lacks a transform, without comparing numbers: a type with hasTransform
  // set gives false even if its values amount to no change.
  bool isIdentity() override { return identity_; }

 private:
  bool identity_;
  Maths::Vec3<float> position_;
  Maths::Quat4f orientation_;
  Maths::Vec3<float> scale_;
};

// Keeps just the name. Each call of geom() searches again, so the answer can change as databases
// are opened or closed.
class GeometryPartObject : public Com::ComObject<GeometryPart> {
 public:
  explicit GeometryPartObject(const EntityType& type) : geometry_(type.geometry) {}

  J::Object geom() override { return namedGeom(geometry_); }

 private:
  std::string geometry_;
};

// Each of the three names is looked up on its own, so one can be found while another comes back
// invalid.
class AnimationPartObject : public Com::ComObject<AnimationPart> {
 public:
  explicit AnimationPartObject(const EntityType& type)
      : animated_(type.animated), animation_(type.animation), clip_(type.clip), segment_(type.segment) {}

  J::Object animated() override { return namedAnimated(animated_); }
  J::Object animation() override { return namedAnimation(animation_); }
  J::Clip clip() override { return namedClip(clip_); }
  // Points into this part, so the caller must hold the part while reading it.
  const unsigned int* segment() override { return &segment_; }

 private:
  std::string animated_;
  std::string animation_;
  std::string clip_;
  unsigned int segment_;
};

// Asked for a part's interface, the visual gives a new part object, when the type has that part.
class VisualObject : public Com::ComObject<Visual> {
 public:
  explicit VisualObject(const EntityType& type) : type_(type) {}

  Com::Result queryInterface(const Com::UUID& interfaceId, void** out) override {
    // A name in the type is enough for the part to exist. If no open database has that geom, the
    // part is still given and its geom() is invalid.
    if (interfaceId == GeometryPart::iid) return part<GeometryPartObject, GeometryPart>(!type_.geometry.empty(), out);
    // The animated object's name alone decides. A type with an animation or clip but no animated
    // name has no such part.
    if (interfaceId == AnimationPart::iid) {
      return part<AnimationPartObject, AnimationPart>(!type_.animated.empty(), out);
    }
    return ComObject<Visual>::queryInterface(interfaceId, out);
  }

  Com::Result transform(Transform** transform) override {
    *transform = new TransformObject(type_);
    // Succeeds for types without a transform too; callers learn that from isIdentity().
    return Com::kOk;
  }

 private:
  // The cast to Interface comes before the pointer is stored as void*, since the caller will read
  // it back as an Interface pointer and a base may lie at another address than the whole object.
  // An absent part sets out to null.
  template <class Part, class Interface>
  Com::Result part(bool present, void** out) {
    *out = present ? static_cast<Interface*>(new Part(type_)) : nullptr;
    return present ? Com::kOk : Com::kNoInterface;
  }

  EntityType type_;
};

class DefinitionObject : public Com::ComObject<EntityDefinition> {
 public:
  explicit DefinitionObject(const EntityType& type) : type_(type) {}

  Utils::String name() override { return Utils::String(type_.name.c_str()); }

  Com::Result visual(int kind, Visual** visual) override {
    *visual = kind == kSceneVisual ? new VisualObject(type_) : nullptr;
    // Any kind but the scene visual gives null and the failure code. The visual has its own copy
    // of the type, so it does not need the definition to stay alive.
    return *visual ? Com::kOk : kNone;
  }

 private:
  EntityType type_;
};

}  // namespace

EntityDefinition* newEntityDefinition(const EntityType& type) { return new DefinitionObject(type); }

}  // namespace GameDev
