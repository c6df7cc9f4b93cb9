// Portals: the polygon of a portal node's mesh as the portal of its zone A, an instance of it named zone A
// in a group of the node's own, paired with the instance of zone B when that exists; and the check after the
// walk that every portal instance found its neighbour.
#include "structure/portals.h"

#include <vector>

#include "exporter_log.h"
#include "jexport.h"
#include "jmaths/scalar.h"
#include "jserver/object_iterator.h"
#include "maxsdk/inode.h"
#include "property_keys.h"
#include "walk/coordinates.h"
#include "walk/object_creation.h"

namespace {

// The length of "PORTAL_", so zone A starts at index 7. The prefix itself is not compared here.
const unsigned kPrefixLength = 7;

// A set top bit marks a failure; any other code, zero or not, counts as success.
bool failed(unsigned int code) { return (code & 0x80000000u) != 0; }

// The polygon and its normal in the engine's frame; false when the mesh has no face.
bool portalPolygon(JExport& run, INode* node, Mesh& mesh, std::vector<Maths::Vec3<float>>& points,
                   Maths::Vec3<float>& normal) {
  Matrix3 full, rotation;
  objectOffsetMatrix(node, full, rotation);
  mesh.buildNormals();
  // The polygon takes the vertices in the mesh's own numbering, not in the order of a face, so
  // that numbering decides the outline.
  for (int i = 0; i < mesh.getNumVerts(); ++i) {
    Maths::Vec3<float> point;
    run.convertPoint(mesh.getVert(i) * full, point);
    points.push_back(point);
  }
  if (mesh.getNumFaces() == 0) return false;
  // The normal at one corner of the first face stands for the whole polygon, which suits a flat
  // mesh.
  const Point3 faceNormal = vertexNormal(mesh, 0, static_cast<int>(mesh.faces[0].v[0]));
  // A direction must not pick up the offset, so it goes through the rotation only. It is then
  // scaled to length 1: (0, 0, 2) has a squared length of 4 and is multiplied by 0.5.
  run.convertPoint(VectorTransform(rotation, faceNormal), normal);
  normal = normal * Maths::invSqrtf(normal.modulusSquared());
  return true;
}

// Instances are named after their zone A, so the other side is looked up by zone B. If
// PORTAL_hall_yard comes first, there is no "yard" yet and only the name is noted; when
// PORTAL_yard_hall follows, it finds "hall" and links both directions.
void pair(J::PortalInstance& instance, const Utils::String& zoneB, const Utils::String& name) {
  J::PortalInstance neighbour = J::PortalInstance::find(zoneB);
  if (!neighbour.valid()) {
    instance.setNeighbourName(zoneB);
    return;
  }
  unsigned int result = instance.setNeighbour(neighbour);
  // The way back is linked only when the first link succeeded; a failure of either ends in the
  // same error.
  if (!failed(result)) result = neighbour.setNeighbour(instance);
  if (failed(result)) EXPORTER_ERROR("Can't pair portal - not found error for '%s'", static_cast<const char*>(name));
}

}  // namespace

// For PORTAL_hall_yard the search from index 7 finds the "_" at 11, giving "hall" (4 characters)
// and "yard". Any further "_" belongs to zone B, and a name that ends at the separator gives an
// empty zone B. Names of 7 characters or fewer are refused without a search.
void splitPortalName(const Utils::String& name, Utils::String& zoneA, Utils::String& zoneB) {
  const unsigned separator = name.size() > kPrefixLength ? name.index('_', kPrefixLength) : name.size();
  if (separator >= name.size()) {
    EXPORTER_ERROR("Invalid portal name '%s' - name must contain two underscores.", static_cast<const char*>(name));
    return;
  }
  zoneA = Utils::String(name(kPrefixLength, separator - kPrefixLength));
  zoneB = separator + 1 < name.size() ? Utils::String(name.textAt(separator + 1)) : Utils::String();
}

J::Object JExport::exportPortal(INode* node, const J::Group& parent) {
  const Utils::String name = engineName(node);
  if (node->NumberOfChildren() != 0) {
    EXPORTER_ERROR("Portal '%s' has children - not allowed.", static_cast<const char*>(name));
    return J::Object();
  }
  Utils::String zoneA, zoneB;
  splitPortalName(name, zoneA, zoneB);
  // The portal of a zone takes the polygon of one portal node of the run; a second one would overwrite it.
  if (const Utils::String* first = portalNodes_.find(zoneA)) {
    EXPORTER_ERROR("Portal '%s': zone '%s' already has a portal from node '%s'", static_cast<const char*>(name),
                   static_cast<const char*>(zoneA), static_cast<const char*>(*first));
    return J::Object();
  }
  J::Portal portal = J::Portal::find(zoneA);
  if (!portal.valid()) {
    portal = J::Portal::create(zoneA, J::Database());
    if (!portal.valid()) {
      EXPORTER_ERROR("Can't create J Portal object '%s' on node '%s'", static_cast<const char*>(zoneA),
                     static_cast<const char*>(name));
      return J::Object();
    }
    tagCreated(portal);
  }
  bool mustDelete = false;
  TriObject* triangles = toTriObject(node->EvalWorldState(0, TRUE).obj, mustDelete);
  if (!triangles) {
    EXPORTER_ERROR("Can't convert portal node '%s' into a tri object.", static_cast<const char*>(name));
    return J::Object();
  }
  std::vector<Maths::Vec3<float>> points;
  Maths::Vec3<float> normal;
  const bool shaped = portalPolygon(*this, node, triangles->GetMesh(), points, normal);
  // The points are copied out by now, so the converted object is released before the result is
  // tested and the error return below cannot leak it.
  if (mustDelete) triangles->DeleteMe();
  if (!shaped || failed(portal.setPolygon(static_cast<unsigned int>(points.size()), points.data(), normal))) {
    EXPORTER_ERROR("Can't create portal polygon on '%s'", static_cast<const char*>(name));
    return J::Object();
  }
  // Recorded only once the polygon is set, so a node that failed does not block another node for
  // the same zone.
  portalNodes_.insert(zoneA, name);
  const J::Group group = createGroup(node, parent);
  J::PortalInstance instance = J::PortalInstance::create(zoneA, portal, group, J::Database());
  tagCreated(instance);
  applyPortalFlags(node, instance);
  pair(instance, zoneB, name);
  return group;
}

// Every matching pair is applied in turn, so the last readable one wins; a value that does not
// read as a bool leaves the instance as it is.
void JExport::applyPortalFlags(INode* node, J::PortalInstance& instance) {
  const Utils::Ref<UDPBuffer> properties = userPropMgr->buffer(node);
  for (uint32_t i = 0; i < properties->count(); ++i) {
    bool value = false;
    if (keyIs(kKeyActivePortal, properties->key(i)) && properties->boolValue(i, value)) instance.setActive(value);
    if (keyIs(kKeyLoadThroughPortal, properties->key(i)) && properties->boolValue(i, value)) {
      instance.setLoadThrough(value);
    }
  }
}

// Needs the walk to be finished, because a portal exported before its partner gets its link only
// when the partner is exported. It goes through the portal instances of the database without
// asking which of them this run made, and a missing neighbour is only a warning.
void JExport::checkPortalNeighbours() {
  for (J::ObjectIterator at = J::ObjectIterator::create(J::PortalInstance::classType(), J::Database()); at.valid();
       at.next()) {
    const J::PortalInstance instance = J::PortalInstance::cast(at.current());
    if (!instance.neighbour().valid()) {
      EXPORTER_WARNING("Portal '%s' has no neighbour", static_cast<const char*>(instance.name()));
    }
  }
}
