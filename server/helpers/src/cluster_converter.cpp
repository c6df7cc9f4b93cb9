/*
 * Flattens a tree of groups into one cluster: the tree is walked for groups and instances, each
 * group found becomes a transform, and each instance's geometry is added to the transform of its
 * group. The group-to-index map filled on the way is what animation conversion and index queries
 * read, so the cluster has to be converted first. The persistence filter chosen by the conversion
 * also governs the later removal of the converted objects. The visible box is computed from a
 * cluster alone and uses none of this state.
 */
#include "jserverhelpers/cluster_converter.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "handle_order.h"
#include "jmaths/matrix4f.h"
#include "jserver/concept.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "jserver/list.h"
#include "jutils/log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/clusterconverter";
const char kDesignAttribute[] = "_Tools_DesignAttribute";
const char kIndexRelationPrefix[] = "_Tools_ClusterIdx_";

int clusterLogCategory() {
  static const int category = Utils::Log::theLog()->getCategory("clusterConvert");
  return category;
}

// Registers the category while the library loads.
[[maybe_unused]] const int registered = clusterLogCategory();

}  // namespace

class ClusterConverterImpl : public ClusterConverter {
 public:
  explicit ClusterConverterImpl(const J::Group& root) : root_(root) {}

  J::Group root() const override { return root_; }
  // Only groups matter here: a group in this set gets a transform even when nothing below it is
  // convertible. False means the object was already included.
  bool include(const J::Object& object) override { return included_.insert(object).second; }
  J::Cluster convert(const char* name) override;
  J::Animation convertAnimation(const char* name, const J::Animation& source,
                                const J::AnimationBundle& bundle) override;
  int transformIndex(const J::Object& object) const override;
  void removeConverted() override;

 private:
  bool takesPart(const J::Group& group) const { return group.valid() && (!persistentOnly_ || group.isPersistent()); }
  bool convertible(const J::Object& object) const;
  bool collect(const J::Group& group, std::vector<J::Group>& groups, std::vector<J::Instance>& instances) const;
  void addTransforms(J::Cluster& cluster, const std::vector<J::Group>& groups);
  void tag(const J::Cluster& cluster, const J::Group& group, int index);
  J::Concept designAttribute(const char* name);
  void removeBelow(const J::Group& group);

  J::Group root_;
  std::set<J::Object, HandleOrder> included_;
  // The transform index of each converted group, written by addTransforms and read through
  // transformIndex.
  std::map<J::Group, int, HandleOrder> transforms_;
  // Set by each convert call and read again by removeConverted, so that removal applies the same
  // filter.
  bool persistentOnly_ = false;
  J::Concept designAttributeKind_;
};

Utils::Ref<ClusterConverter> ClusterConverter::create(const J::Group& root) {
  if (!root.valid()) return Utils::Ref<ClusterConverter>();
  return new ClusterConverterImpl(root);
}

// A plain instance (no camera or other kind of instance) with a geometry other than a light, which a cluster
// does not take; persistent when that is asked.
bool ClusterConverterImpl::convertible(const J::Object& object) const {
  const J::Instance instance = J::Instance::cast(object);
  if (!instance.valid() || (persistentOnly_ && !instance.isPersistent())) return false;
  const J::Geom geom = instance.geom();
  return instance.type() == J::Instance::classType() && geom.valid() && !J::Light::cast(geom).valid();
}

// Appends the group's convertible instances and, after its descendants, the group itself when it takes part.
bool ClusterConverterImpl::collect(const J::Group& group, std::vector<J::Group>& groups,
                                   std::vector<J::Instance>& instances) const {
  // A group that takes no part cuts off its whole subtree, even if groups further down would pass.
  if (!takesPart(group)) return false;
  bool part = false;
  const J::List own = group.instances();
  for (unsigned int i = 0; i < own.size(); ++i) {
    if (!convertible(own.at(i))) continue;
    instances.push_back(J::Instance::cast(own.at(i)));
    part = true;
  }
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) {
    // The recursive call must run for every child, so its result is not short-circuited by an
    // earlier hit. One hit marks all ancestors up to the root, which guarantees that a collected
    // group's parent is collected too.
    if (collect(J::Group::cast(children.at(i)), groups, instances)) part = true;
  }
  if (!part && included_.count(group) == 0) return false;
  groups.push_back(group);
  return true;
}

J::Cluster ClusterConverterImpl::convert(const char* name) {
  // A named cluster is built from persistent groups and instances only; without a name all of them
  // count.
  persistentOnly_ = name != nullptr;
  std::vector<J::Group> groups;
  std::vector<J::Instance> instances;
  collect(root_, groups, instances);
  if (groups.empty() && instances.empty()) {
    Utils::Log::theLog()->print(Utils::MessageClass::Debug, clusterLogCategory(), -1, kSourceFile, __LINE__,
                                "Nothing to convert for cluster");
    return J::Cluster();
  }
  J::Cluster cluster = J::Cluster::create(name, J::Database());
  if (!cluster.valid()) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, clusterLogCategory(), -3, kSourceFile, __LINE__,
                                "Can't create cluster '%s'", name ? name : "");
    return cluster;
  }
  // Must come before the loop over the instances, which looks up the index of each instance's
  // group.
  addTransforms(cluster, groups);
  J::TransformIterator transforms = cluster.transforms();
  for (const J::Instance& instance : instances) {
    transforms.index(static_cast<unsigned int>(transformIndex(instance.group())));
    transforms.add(instance.geom());
  }
  return cluster;
}

// Parents first: the groups come in post-order, so they are added from the last.
void ClusterConverterImpl::addTransforms(J::Cluster& cluster, const std::vector<J::Group>& groups) {
  J::TransformIterator transforms = cluster.transforms();
  // For a root R with children A and B, and C below A, the list is C, A, B, R and the transforms
  // are added as R, B, A, C.
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    unsigned int index;
    // The root is measured against itself and gets no parent index, so a parent it may have
    // outside the tree is never looked up.
    if (*group == root_) {
      index = transforms.add(root_.position(root_), root_.scaleVec(), root_.orientation(root_));
    } else {
      const int parent = transformIndex(group->parent());
      index = transforms.add(group->position(), group->scaleVec(), group->orientation(),
                             static_cast<unsigned int>(parent));
    }
    const int recorded = transforms_.emplace(*group, static_cast<int>(index)).first->second;
    tag(cluster, *group, recorded);
  }
}

// The fact "<cluster> _Tools_ClusterIdx_<index> <group's name>" of the knowledge base.
void ClusterConverterImpl::tag(const J::Cluster& cluster, const J::Group& group, int index) {
  // The fact is written only when both sides are persistent.
  if (!cluster.valid() || !group.valid() || !cluster.isPersistent() || !group.isPersistent()) return;
  const J::Concept value = designAttribute(group.name());
  const J::Concept relation = designAttribute((kIndexRelationPrefix + std::to_string(index)).c_str());
  if (value.valid() && relation.valid()) J::Concept(cluster).let(relation, value);
}

J::Concept ClusterConverterImpl::designAttribute(const char* name) {
  // The kind is looked up or created on first use and then kept for later calls.
  if (!designAttributeKind_.valid()) {
    designAttributeKind_ = J::Concept(kDesignAttribute);
    if (!designAttributeKind_.valid()) designAttributeKind_ = J::Concept::create(kDesignAttribute);
  }
  const J::Concept found(name);
  // An existing concept of that name is reused whatever its kind; only a new one is created under
  // the design attribute.
  return found.valid() ? found : J::Concept::create(name, designAttributeKind_);
}

int ClusterConverterImpl::transformIndex(const J::Object& object) const {
  // Gives -1 for an invalid object, for one that is not a group and for a group that was not
  // converted.
  if (!object.valid()) return -1;
  const auto found = transforms_.find(J::Group::cast(object));
  return found == transforms_.end() ? -1 : found->second;
}

J::Animation ClusterConverterImpl::convertAnimation(const char* name, const J::Animation& source,
                                                    const J::AnimationBundle& bundle) {
  if (!source.valid() || !bundle.valid()) return J::Animation();
  std::map<unsigned int, unsigned int> tracks;
  for (unsigned int entry = 0; entry < bundle.entryCount(); ++entry) {
    J::Group group;
    unsigned int first = 0;
    if (bundle.getEntry(entry, group, first) != 0) continue;
    const int k = transformIndex(group);
    // Entries for groups outside the cluster are dropped, and their keys with them.
    if (k < 0) continue;
    for (unsigned int component = 0; component < 3; ++component) {
      // Each group owns three consecutive tracks. With first 12 and transform index 2, source
      // tracks 12, 13 and 14 go to 6, 7 and 8.
      tracks[first + component] = 3 * static_cast<unsigned int>(k) + component;
    }
  }
  J::Animation animation = J::Animation::create(name, J::Database());
  animation.open();
  for (unsigned int segment = 0; segment < source.segmentCount(); ++segment) {
    J::Text segmentName;
    float start = 0.0f, end = 0.0f;
    if (source.getSegment(segment, segmentName, start, end) == 0) animation.addSegment(segmentName, start, end);
  }
  for (const auto& [from, to] : tracks) {
    J::Animation::KeyType type;
    float time;
    Maths::Vec4<float> value;
    // Keys are read by rising number until getKey reports that there is none.
    for (unsigned int key = 0; source.getKey(from, key, type, time, value); ++key) animation.addKey(to, type, time, value);
  }
  animation.close();
  return animation;
}

void ClusterConverterImpl::removeConverted() {
  if (root_.valid()) removeBelow(root_);
}

// Destroys what lies below the group but never the group itself, so the root survives.
void ClusterConverterImpl::removeBelow(const J::Group& group) {
  if (persistentOnly_ && !group.isPersistent()) return;
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) {
    J::Group child = J::Group::cast(children.at(i));
    if (!child.valid()) continue;
    // Children are emptied before they are tested, so a chain of groups that held only converted
    // instances disappears from the bottom up. A child that still holds a light, for example,
    // stays.
    removeBelow(child);
    if (child.children(0).size() == 0 && child.instances().size() == 0) child.destroy();
  }
  const J::List instances = group.instances();
  for (unsigned int i = 0; i < instances.size(); ++i) {
    J::Object instance = instances.at(i);
    // The same test as in collect, so instances that the cluster could not take are kept.
    if (convertible(instance)) instance.destroy();
  }
}

Maths::Box3f ClusterConverter::visibleBox(const J::Cluster& cluster) {
  Maths::Box3f box;
  // Starts invalid so that the box covers only what is added; it stays invalid when no geometry is
  // visible.
  box.invalidate();
  std::vector<Maths::Matrix4f> worlds;
  for (J::TransformIterator transform = cluster.transforms(); transform.valid(); transform.next()) {
    Maths::Matrix4f own;
    own.setIdentity();
    own.setRotation(transform.orientation());
    own.scale(transform.scale());
    own.position(transform.position());
    unsigned int parent;
    Maths::Matrix4f world = own;
    // The parent's world matrix is ready because parents come before their children in the
    // cluster. A transform without a parent among the earlier ones keeps its own matrix.
    if (transform.getParent(parent) && parent < worlds.size()) world.product(own, worlds[parent]);
    // Pushed for every transform, even one without geometries, so that positions in the vector
    // match transform indices.
    worlds.push_back(world);
    const J::List geoms = transform.geoms();
    for (unsigned int i = 0; i < geoms.size(); ++i) {
      const J::Geom geom = J::Geom::cast(geoms.at(i));
      if (geom.visible()) box.add(geom.box().transform(world));
    }
  }
  return box;
}

}  // namespace JServerHelpers
