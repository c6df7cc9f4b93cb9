/*
 * Finds, creates and replaces objects in the J database, and works out heart boxes and clusters
 * from them. The createFresh overloads share replaceNamed, which destroys the namesake first;
 * groups, in contrast, are not replaced. New geometry, groups and instances are tagged through
 * tagCreator with the concepts that setUpCreatorConcepts stores, so that has to run first. Failure
 * is signalled by the top bit of the status, and the object itself comes back through a reference
 * parameter. createHeartCluster decides whether later heart steps work on a cluster or on the
 * plain group.
 */
#include <math.h>

#include "jbuilder.h"
#include "jserverhelpers/cluster_converter.h"
#include "maya_log.h"

namespace {

constexpr unsigned int kFailure = 0x80000000u;
constexpr float kBoneRadius = 0.003f;
// Half an edge: the marker cube spans -0.01 to 0.01, so it is 0.02 wide.
constexpr float kMarkerHalfEdge = 0.01f;

// The cube of the joint markers, one for the process; made again in each database (a handle turns invalid
// when its database closes).
J::Mesh& defaultCube() {
  static J::Mesh cube;
  return cube;
}

// Replaces the object of the kind and name with one that `make` creates; tags it.
template <class Kind, class Make>
unsigned int replaceNamed(JBuilder& builder, const char* name, Kind& out, Make make) {
  Kind found = Kind::find(name);
  // The old object goes before `make` runs, so the name is free; if creation then fails, neither
  // old nor new is left.
  if (found.valid()) found.destroy();
  out = make();
  if (!out.valid()) return kFailure;
  builder.tagCreator(out);
  return 0;
}

}  // namespace

J::Concept JBuilder::findOrCreateConcept(const char* name) {
  // Constructing by name looks the concept up; it is created only if that gives an invalid handle.
  // A failure is logged and returned as an invalid concept, so callers that care test valid().
  J::Concept concept(name);
  if (!concept.valid()) concept = J::Concept::create(name, J::Concept(), J::Database());
  if (!concept.valid()) MAYA_ERROR("Can't create concept '%s'", name);
  return concept;
}

MStatus JBuilder::setUpCreatorConcepts() {
  const J::Concept designAttribute = findOrCreateConcept("_Tools_DesignAttribute");
  creatorPackageConcept = findOrCreateConcept("_Tools_CreatorPackage");
  exporterConcept = findOrCreateConcept("JMayaExporter");
  // Checked after all three calls, so each one that fails is logged, not just the first.
  const bool all = designAttribute.valid() && creatorPackageConcept.valid() && exporterConcept.valid();
  return all ? MStatus::kSuccess : MStatus::kFailure;
}

void JBuilder::tagCreator(const J::Object& object) {
  // An object that gives no valid concept is left untagged without an error.
  J::Concept concept(object);
  if (concept.valid()) concept.let(creatorPackageConcept, J::ConceptValue(exporterConcept));
}

void JBuilder::objectCreated(const J::Object& object) { tagCreator(object); }

// Only an object of the same kind is looked up and destroyed, here and in the overloads below.
unsigned int JBuilder::createFresh(const char* name, J::Mesh& mesh) {
  return replaceNamed(*this, name, mesh, [name] { return J::Mesh::create(name, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, J::AnimationBundle& bundle) {
  return replaceNamed(*this, name, bundle, [name] { return J::AnimationBundle::create(name, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, J::Skin& skin) {
  return replaceNamed(*this, name, skin, [name] { return J::Skin::create(name, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, J::LodHolder& holder) {
  return replaceNamed(*this, name, holder, [name] { return J::LodHolder::create(name, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, J::Animation& animation) {
  return replaceNamed(*this, name, animation, [name] { return J::Animation::create(name, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, J::Light& light) {
  return replaceNamed(*this, name, light, [name] { return J::Light::create(name, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, const Maths::Box3f& box, J::Region& region) {
  return replaceNamed(*this, name, region, [name, &box] { return J::Region::create(name, box, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, const J::Group& parent, J::Camera& camera) {
  return replaceNamed(*this, name, camera, [name, &parent] { return J::Camera::create(name, parent, J::Database()); });
}

unsigned int JBuilder::createFresh(const char* name, const J::Geom& geom, const J::Group& group,
                                   J::Instance& instance) {
  return replaceNamed(*this, name, instance,
                      [&] { return J::Instance::create(name, geom, group, J::Database()); });
}

unsigned int JBuilder::createGroup(const char* name, const J::Group& parent, const MDagPath& path,
                                   J::Group& group) {
  const J::Group existing = J::Group::find(name);
  // Maya lets two nodes under different parents share a name, whereas groups are looked up by name
  // alone: the second 'knee' fails here, and the caller gets the first one back with the failure
  // code.
  if (existing.valid()) {
    MAYA_ERROR("Duplicate Group name '%s' - can't export joint/transform.", name);
    group = existing;
    return kFailure;
  }
  MAYA_INFO("Creating Group '%s'", name);
  group = J::Group::create(name, parent, J::Database());
  if (!group.valid()) return kFailure;
  tagCreator(group);
  // Local placement only; no scale is set here, and buildCollideRegion multiplies the scale into
  // its points instead.
  group.setPosition(localPosition(path), J::Group());
  group.setOrientation(localRotation(path), J::Group());
  return 0;
}

J::Shader JBuilder::nipShader() {
  J::Shader nip = J::Shader::find("nip");
  // One shader serves the rods and boxes made here; it is created on first use.
  if (nip.valid()) return nip;
  nip = J::Shader::create("nip", J::TextureEffect(), J::Database());
  tagCreator(nip);
  return nip;
}

unsigned int JBuilder::createRodMesh(const char* name, const Maths::Vec3<float>& from,
                                     const Maths::Vec3<float>& to, J::Mesh& mesh) {
  mesh = J::Mesh::create(name, J::Database());
  if (!mesh.valid()) return kFailure;
  tagCreator(mesh);
  return mesh.addRod(from, to, kBoneRadius, nipShader());
}

unsigned int JBuilder::createBoxMesh(const char* name, J::Mesh& mesh) {
  mesh = J::Mesh::create(name, J::Database());
  if (!mesh.valid()) return kFailure;
  tagCreator(mesh);
  const Maths::Box3f box(-kMarkerHalfEdge, -kMarkerHalfEdge, -kMarkerHalfEdge, kMarkerHalfEdge, kMarkerHalfEdge,
                         kMarkerHalfEdge);
  return mesh.addBox(box, nipShader());
}

unsigned int JBuilder::createCubeInstance(const char* name, const J::Group& group, J::Instance& instance) {
  J::Mesh& cube = defaultCube();
  // The mesh is made on first use and again once its handle has turned invalid; in between, the
  // cube instances share it.
  if (!cube.valid()) {
    const unsigned int made = createBoxMesh("vesk_cube", cube);
    if (made & kFailure) return made;
  }
  instance = J::Instance::create(name, cube, group, J::Database());
  if (!instance.valid()) return kFailure;
  tagCreator(instance);
  return 0;
}

unsigned int JBuilder::createRodInstance(const char* name, const J::Group& group, const Maths::Vec3<float>& from,
                                         const Maths::Vec3<float>& to, J::Instance& instance) {
  J::Mesh rod;
  // Each rod needs a mesh of its own, since its end points are built into it; mesh and instance
  // share the name.
  const unsigned int made = createRodMesh(name, from, to, rod);
  if (made & kFailure) return made;
  instance = J::Instance::create(name, rod, group, J::Database());
  if (!instance.valid()) return kFailure;
  tagCreator(instance);
  return 0;
}

unsigned int JBuilder::createClusterInstance(const HeartRecord& heart, J::ClusterInstance& instance) {
  instance = J::ClusterInstance();
  // No cluster is not an error: 0 comes back with an invalid instance, so the caller has to test
  // the instance as well as the code.
  if (!heart.cluster.valid()) return 0;
  const J::Text name = heart.cluster.name();
  // An instance of the cluster's name is reused, so a second call makes no duplicate.
  instance = J::ClusterInstance::find(name);
  if (instance.valid()) return 0;
  instance = J::ClusterInstance::create(name, heart.cluster, heart.group, J::Database());
  if (!instance.valid()) return kFailure;
  tagCreator(instance);
  return 0;
}

void JBuilder::addHeartAsset(const HeartRecord& heart, const J::Object& asset) {
  J::Object owner = heart.cluster.valid() ? J::Object(heart.cluster) : J::Object(heart.group);
  owner.addAsset(asset);
}

J::Group firstChildGroup(const J::Group& group) {
  const J::List children = group.children();
  return children.size() ? J::Group::cast(children.at(0)) : J::Group();
}

void JBuilder::createHeartCluster(HeartRecord& heart) {
  heart.converter = JServerHelpers::ClusterConverter::create(heart.group);
  // Without a converter the cluster field stays as it was; where it is invalid, the other heart
  // methods fall back to the group.
  if (!heart.converter) return;
  // The groups have to be included before convert() builds the cluster.
  for (const J::Group& group : heart.groups) heart.converter->include(group);
  heart.cluster = heart.converter->convert(heart.group.name());
}

void JBuilder::addRegionBoxes(const J::Group& reference, const J::Group& group, Maths::Box3f& box) {
  const J::List instances = group.instances();
  if (instances.size() > 0) {
    Maths::Matrix4f matrix;
    matrix.setIdentity();
    // Placement is taken relative to the fixed reference group, not to the parent, so the
    // recursion passes no accumulated matrix.
    matrix.setRotation(group.orientation(reference));
    matrix.scale(group.scaleVec());
    matrix.position(group.position(reference));
    for (unsigned int i = 0; i < instances.size(); ++i) {
      const J::Instance instance = J::Instance::cast(instances.at(i));
      if (!instance.visible()) continue;
      const Maths::Box3f placed = instance.box().transform(matrix);
      const Maths::Vec3<float> extent = placed.max - placed.min;
      // A zero box would still stretch the result to its position: a point at x = 5 joined to a
      // box from -1 to 1 would make it -1 to 5. A box flat on one or two axes is kept.
      if (extent.x != 0.0f || extent.y != 0.0f || extent.z != 0.0f) {
        MAYA_INFO("\tAdding bounding box for '%s'", static_cast<const char*>(instance.name()));
        box.add(placed);
      } else {
        MAYA_INFO("\tSkipping bounding box for empty region '%s'", static_cast<const char*>(instance.name()));
      }
    }
  }
  const J::List children = group.children();
  for (unsigned int c = 0; c < children.size(); ++c) addRegionBoxes(reference, J::Group::cast(children.at(c)), box);
}

void JBuilder::addClusterBox(const J::Cluster& cluster, Maths::Box3f& box) {
  box.add(JServerHelpers::ClusterConverter::visibleBox(cluster));
}

void JBuilder::checkLodPlacement(const J::LodHolder& holder) {
  if (!holder.valid()) return;
  const float range = holder.lodRange();
  for (unsigned int level = 0; level < holder.lodCount(); ++level) {
    const J::Geom geom = holder.lod(level);
    const Maths::Box3f box = geom.box();
    const J::Text holderText = holder.name(), geomText = geom.name();
    const char* holderName = holderText;
    const char* geomName = geomText;
    if (!box.contains(Maths::Vec3<float>(0.0f, 0.0f, 0.0f))) {
      MAYA_WARNING("LodHolder '%s' geom '%s': geom box doesn't contain the origin - level of detail may depend on "
                   "the viewing direction.", holderName, geomName);
      continue;
    }
    const Maths::Vec3<float> centre = box.centre();
    const float axes[3] = {centre.x, centre.y, centre.z};
    // Each axis is compared alone: with a range of 20, a centre at x = 3 gives 0.15 and warns, x =
    // 1 gives 0.05 and does not.
    const auto offCentre = [range](float coordinate) { return fabsf(coordinate) / range > 0.1f; };
    if (offCentre(axes[0]) || offCentre(axes[1]) || offCentre(axes[2])) {
      MAYA_WARNING("LodHolder '%s' geom '%s': geom box center is off-center by more than 10%% of the LOD range -  "
                   "level of detail may depend on the viewing direction.", holderName, geomName);
    }
  }
}
