// The default collide box that a node's "defbbox" property asks for after its children: a region around the
// visible instances below the node's group (or around a heart's cluster), with the four flags the property
// gives; and the cluster instance of a heart.
#include "exporter_log.h"
#include "jexport.h"
#include "jmaths/matrix4f.h"
#include "jserver/list.h"
#include "jserver/region.h"
#include "maxsdk/inode.h"
#include "property_keys.h"
#include "value_readers.h"

// Only the first defbbox entry counts. The result is false when there is none, when it is empty,
// or when its first item does not read as true. The flags start as true, so an entry that is in
// use and turns off only its second item gives false, true, true, true.
bool JExport::readDefBBox(INode* node, bool& intersectable, bool& collidee, bool& collider, bool& boundsEvent) {
  intersectable = collidee = collider = boundsEvent = true;
  const Utils::Ref<UDPBuffer> properties = userPropMgr->buffer(node);
  for (uint32_t i = 0; i < properties->count(); ++i) {
    if (!keyIs(kKeyDefBBox, properties->key(i))) continue;
    const Utils::Vector<Utils::String> items = splitValue(properties->value(i));
    if (items.count() == 0) {
      EXPORTER_WARNING("Incorrect defbbox config for node '%s' - expect defbbox <use> (<intersectable> <collidee> "
                       "<collider> <boundsEvent>",
                       node->GetName());
      return false;
    }
    bool use = false;
    if (!parseBool(items[0], use) || !use) return false;
    bool* flags[] = {&intersectable, &collidee, &collider, &boundsEvent};
    // Items 1 to 4 go to flags[0] to flags[3] and further items are ignored. An item that does not
    // read as a bool leaves its flag true.
    for (uint32_t item = 1; item < items.count() && item <= 4; ++item) {
      bool value = true;
      if (parseBool(items[item], value)) *flags[item - 1] = value;
    }
    return true;
  }
  return false;
}

void JExport::exportDefaultBox(INode* node, const J::Group& group) {
  bool intersectable = true, collidee = true, collider = true, boundsEvent = true;
  if (readDefBBox(node, intersectable, collidee, collider, boundsEvent)) {
    createDefaultBox(node, group, intersectable, collidee, collider, boundsEvent);
  }
}

void JExport::createDefaultBox(INode* node, const J::Group& group, bool intersectable, bool collidee, bool collider,
                               bool boundsEvent) {
  if (!group.valid()) return;
  Utils::Ref<HeartInfo> heart = animMgr->currentHeart();
  // The current heart can be a different node from this one; its cluster is used only when this
  // node is the heart itself, and otherwise the box is gathered from the group's instances.
  if (heart && heart->node != node) heart = nullptr;
  const bool clustered = heart && heart->cluster.valid();
  Maths::Box3f box;
  if (clustered) {
    addClusterBox(heart->cluster, box);
  } else {
    addVisibleInstanceBoxes(group, group, box);
  }
  // With nothing visible to enclose the box is still invalid, so a zero box at the origin stands
  // in and the region is made all the same.
  if (!box.valid()) box = Maths::Box3f(0, 0, 0, 0, 0, 0);
  const Utils::String name = Utils::String(node->GetName()) + "_collidebox";
  J::Region region = J::Region::find(name);
  // A region already there under this name keeps its box; the four flags below are set on it
  // either way.
  if (!region.valid()) {
    region = J::Region::create(name, box, J::Database());
    tagCreated(region);
  }
  region.setIntersectable(intersectable);
  region.setCollidee(collidee);
  region.setCollider(collider);
  region.setBoundsEvent(boundsEvent);
  if (!clustered) {
    createInstance(name, region, group);
    return;
  }
  // A heart's box goes into its cluster instead of an instance in the group. The iterator must
  // stand at the transform of the heart's group before the add, as that position decides which
  // transform takes the region.
  J::TransformIterator transforms = heart->cluster.transforms();
  transforms.index(static_cast<unsigned int>(heart->converter->transformIndex(heart->group)));
  transforms.add(region);
}

// Works down the group tree while `top` stays the same, so each placement is measured from `top`
// and all boxes add up in its frame. For an unrotated group 5 along x from `top`, an instance box
// from -1 to 1 is added as 4 to 6.
void JExport::addVisibleInstanceBoxes(const J::Group& top, const J::Group& group, Maths::Box3f& box) {
  const J::List instances = group.instances();
  if (instances.size() > 0) {
    Maths::Matrix4f placement;
    placement.setIdentity();
    placement.setRotation(group.orientation(top));
    placement.position(group.position(top));
    for (unsigned int i = 0; i < instances.size(); ++i) {
      const J::Instance instance = J::Instance::cast(instances.at(i));
      if (!instance.valid() || !instance.visible()) continue;
      const Maths::Box3f placed = instance.box().transform(placement);
      const Maths::Vec3<float> size = placed.dimensions();
      // A box of size zero, such as a marker's, would stretch the result to the marker's position
      // although there is nothing to enclose.
      if (size.x == 0 && size.y == 0 && size.z == 0) continue;
      box.add(placed);
    }
  }
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) addVisibleInstanceBoxes(top, J::Group::cast(children.at(i)), box);
}

void JExport::addClusterBox(const J::Cluster& cluster, Maths::Box3f& box) {
  const Maths::Box3f visible = JServerHelpers::ClusterConverter::visibleBox(cluster);
  // An invalid box is not added, so the caller's box stays invalid and its zero box fallback
  // applies.
  if (visible.valid()) box.add(visible);
}

// The instance bears the cluster's name, which is how a second call finds the first one's instance
// instead of making another. The result is invalid when the heart has no cluster, without an
// error, or when creation fails, after one, so callers must test it.
J::ClusterInstance JExport::createClusterInstance(const Utils::Ref<HeartInfo>& heart) {
  if (!heart->cluster.valid()) return J::ClusterInstance();
  const J::Text name = heart->cluster.name();
  J::ClusterInstance instance = J::ClusterInstance::find(name);
  if (instance.valid()) return instance;
  instance = J::ClusterInstance::create(name, heart->cluster, heart->group, J::Database());
  if (instance.valid()) {
    tagCreated(instance);
  } else {
    EXPORTER_ERROR("Failed to create cluster instance %s", static_cast<const char*>(name));
  }
  return instance;
}
