/*
 * Looks a name up among several engine kinds through one template whose argument list is the order
 * of precedence. The functions differ in the kinds they pass to it, and the lookup for entity
 * types falls back on the one for geoms. Nothing is kept between calls, and a miss comes back as
 * an invalid object.
 */
#include "engine_objects.h"

#include "jserver/imesh.h"
#include "jserver/mesh.h"

namespace GameDev {

namespace {

// The object of the first kind that has one of that name.
template <class... Kinds>
J::Object firstNamed(const std::string& name) {
  // Starts invalid. Once a find succeeds, the || skips the lookups of the kinds that follow; a
  // miss lets the next kind try.
  J::Object found;
  ((found.valid() || (found = Kinds::find(name.c_str()), true)), ...);
  return found;
}

}  // namespace

J::Object namedGeom(const std::string& name) {
  return firstNamed<J::Mesh, J::Skin, J::Cluster, J::LodHolder, J::Transition, J::Light, J::Sound, J::Portal,
                    J::Region, J::IntersectionMesh, J::FxSourceCuboid>(name);
}

J::Object namedEngineObject(const std::string& name) {
  J::Object found = firstNamed<J::Group, J::Zone, J::Instance, J::Camera, J::ClusterInstance, J::FxInstance,
                               J::SoundInstance, J::PortalInstance, J::TransitionInstance, J::Microphone>(name);
  // Geoms come last, so a group and a mesh of one name give the group.
  return found.valid() ? found : namedGeom(name);
}

J::Object namedAnimated(const std::string& name) { return firstNamed<J::AnimationBundle, J::Cluster>(name); }

J::Object namedAnimation(const std::string& name) { return firstNamed<J::Animation>(name); }

J::Clip namedClip(const std::string& name) { return J::Clip::find(name.c_str()); }

J::Object groupOf(const J::Object& object) {
  return J::Group::cast(object);
}

}  // namespace GameDev
