/*
 * Makes the cluster in the order its parts depend on each other: transforms first, since the
 * meshes, the fact and the markups address them by index, and the instance last, once the cluster
 * is complete. Building stops at the first refusal and leaves what was already made, so after a
 * false result the scene is only partly set up. The two lookups find their object by name at each
 * call and keep no handle.
 */
#include "cluster_fixture.h"

#include "common/anim_target.h"
#include "jmaths/quat4f.h"
#include "jserver/concept.h"
#include "jserver/group.h"
#include "jserver/mesh.h"

namespace JDataTest {

namespace {

unsigned int addTransform(J::TransformIterator& at, float x, unsigned int parent) {
  return at.add(Maths::Vec3<float>(x, 0.0f, 0.0f), Maths::Vec3<float>(1.0f, 1.0f, 1.0f),
                Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f), parent);
}

// A mesh that already bears the name is used as it stands; only otherwise is a box with edges of 1
// round the origin made.
J::Mesh meshOf(const char* name, const J::Database& database) {
  const J::Mesh found = J::Mesh::find(name);
  if (found.valid()) return found;
  J::Mesh made = J::Mesh::create(name, database);
  made.addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), J::Shader());
  return made;
}

bool attach(J::Cluster& cluster, unsigned int index, const J::Mesh& mesh) {
  J::TransformIterator at = cluster.transforms();
  return at.index(index) && at.add(mesh) == 0;
}

}  // namespace

bool ClusterFixture::build(const J::Database& database) {
  J::Cluster cluster = J::Cluster::create("frame", database);
  if (!cluster.valid()) return false;
  J::TransformIterator at = cluster.transforms();
  // Each index is checked because the later steps rely on it: the second transform names 0 as its
  // parent.
  if (addTransform(at, 0.0f, J::TransformIterator::kNoParent) != 0 || addTransform(at, 1.0f, 0) != 1 ||
      addTransform(at, -2.0f, J::TransformIterator::kNoParent) != 2) {
    return false;
  }
  const J::Mesh crate = meshOf("CRATE", database);
  if (!attach(cluster, 0, crate) || !attach(cluster, 0, meshOf("rail", database)) ||
      !attach(cluster, 1, meshOf("bolt", database)) || !attach(cluster, 2, crate)) {
    return false;
  }
  J::Concept subject(cluster);
  const J::Concept relation = J::Concept::create("_Tools_ClusterIdx_0", J::Concept(), database);
  const J::Concept name = J::Concept::create("wheel", J::Concept(), database);
  if (subject.let(relation, J::ConceptValue(name)) != 0) return false;
  const JEditor::AnimTarget target = JEditor::createAnimTarget(J::AnimationBundle(), cluster);
  if (!target || target->addMarkup("front", 0) != Com::kOk || target->addMarkup("rear", 0) != Com::kOk) return false;
  return J::ClusterInstance::create("rig", cluster, J::Group::find("plinth"), database).valid();
}

J::Cluster ClusterFixture::frame() { return J::Cluster::find("frame"); }
J::ClusterInstance ClusterFixture::rig() { return J::ClusterInstance::find("rig"); }

}  // namespace JDataTest
