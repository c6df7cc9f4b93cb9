/*
 * Answers, from a fixed table of class types, whether an instance of one class may show a geometry
 * of another. The table is built on the first call, not at program start, and is only read
 * afterwards.
 */
#include "geom/instance_classes.h"

#include <vector>

#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"

namespace JEditor {

namespace {

// One geometry class with the instance classes accepted for it; an empty list means that no
// instance shows it.
struct Shown {
  unsigned int geom;
  std::vector<unsigned int> instances;
};

const std::vector<Shown>& table() {
  static const std::vector<Shown> shown = {
      {J::Cluster::classType(), {J::ClusterInstance::classType(), J::Instance::classType()}},
      {J::Sound::classType(), {J::SoundInstance::classType()}},
      {J::Skin::classType(), {}},
      {J::Region::classType(), {J::Instance::classType()}},
      {J::Portal::classType(), {J::PortalInstance::classType()}},
      {J::Mesh::classType(), {J::Instance::classType()}},
      {J::LodHolder::classType(), {J::Instance::classType()}},
      {J::Transition::classType(), {J::TransitionInstance::classType()}},
      {J::Light::classType(), {J::Instance::classType()}},
      {J::IntersectionMesh::classType(), {J::Instance::classType()}},
      {J::FxSourceCuboid::classType(), {J::FxInstance::classType(), J::Instance::classType()}},
  };
  return shown;
}

}  // namespace

bool instanceClassShows(unsigned int geomClassType, unsigned int instanceClassType) {
  for (const Shown& entry : table()) {
    if (entry.geom != geomClassType) continue;
    for (unsigned int accepted : entry.instances) {
      // Types are compared for equality, so a mesh accepts Instance while a sound accepts
      // SoundInstance but not Instance.
      if (accepted == instanceClassType) return true;
    }
    return false;
  }
  return false;
}

}  // namespace JEditor
