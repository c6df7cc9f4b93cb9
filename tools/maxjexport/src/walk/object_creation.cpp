/*
 * Creates the engine objects for scene nodes and prepares the geometry they are made from. Groups
 * and instances are looked up by name first and reused with a warning, so a name stands for one
 * object. Evaluation, conversion and node transforms are taken at time 0. Failures are logged and
 * come back as null pointers or invalid handles, which callers must test.
 */
#include "walk/object_creation.h"

#include <math.h>

#include "export_options.h"
#include "exporter_log.h"
#include "jexport.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "maxsdk/inode.h"
#include "meshes/mesh_lod.h"
#include "property_keys.h"
#include "value_readers.h"
#if JEXPORT_SKINS
#include "skins/skin_mgr.h"
#endif
#include "walk/node_kinds.h"

// A concept that already exists is reused without a message. The result can still be invalid when
// creation fails.
J::Concept findOrCreateConcept(const char* name) {
  J::Concept concept(name);
  if (!concept.valid()) concept = J::Concept::create(name);
  if (!concept.valid()) EXPORTER_ERROR("Can't create concept '%s'", name);
  return concept;
}

// Sets mustDelete when the conversion made a new object, which the caller must then delete. When
// the object is returned as its own conversion, it still belongs to the scene and must not be
// deleted.
TriObject* toTriObject(Object* object, bool& mustDelete) {
  mustDelete = false;
  if (!object || !object->CanConvertToType(TRIOBJ_CLASS_ID)) return nullptr;
  Object* converted = object->ConvertToType(0, TRIOBJ_CLASS_ID);
  TriObject* triangles = dynamic_cast<TriObject*>(converted);
  mustDelete = converted && converted != object;
  // A new object of the wrong type is deleted here, because returning null would leave the caller
  // nothing to free.
  if (!triangles && mustDelete) {
    converted->DeleteMe();
    mustDelete = false;
  }
  return triangles;
}

// The returned mesh lives inside the triangle object, so the caller must keep made alive as long
// as it uses the mesh.
Mesh* evaluatedMesh(INode* node, const char* what, Object*& evaluated, MadeTriObject& made) {
  evaluated = node->EvalWorldState(0, TRUE).obj;
  if (!evaluated) {
    EXPORTER_ERROR("Can't EvalWorldState for node '%s'", node->GetName());
    return nullptr;
  }
  bool mustDelete = false;
  TriObject* triangles = toTriObject(evaluated, mustDelete);
  // Ownership passes to made before the early returns below, so a converted object with 0 faces is
  // still freed.
  if (mustDelete) made.reset(triangles);
  if (!triangles) {
    EXPORTER_WARNING("Unable to convert GeomObject to tri object for node '%s'", node->GetName());
    return nullptr;
  }
  Mesh& mesh = triangles->GetMesh();
  if (mesh.getNumFaces() == 0) {
    EXPORTER_WARNING("Not exporting Max %s with 0 faces '%s'", what, node->GetName());
    return nullptr;
  }
  return &mesh;
}

// Picks the normal of a face's corner. An explicitly specified normal wins; a face without
// smoothing groups, or a vertex without stored normals, gets the flat face normal.
Point3 vertexNormal(Mesh& mesh, int face, int vertex) {
  RVertex* render = mesh.getRVertPtr(vertex);
  if (render->rFlags & SPECIFIED_NORMAL) return render->rn.getNormal();
  const unsigned count = render->rFlags & NORCT_MASK;
  const DWORD groups = mesh.faces[static_cast<size_t>(face)].smGroup;
  if (count > 0 && groups != 0) {
    // A single normal is stored in rn itself; several are in the ern array, which is searched by
    // smoothing group.
    if (count == 1) return render->rn.getNormal();
    Point3 normal = mesh.getFaceNormal(face);
    for (const RNormal& candidate : render->ern) {
      // One shared group bit is enough: a face with groups 5 matches a candidate with group 4. If
      // several match, the last one wins, and with no match the face normal stays.
      if (candidate.getSmGroup() & groups) normal = candidate.getNormal();
    }
    return normal;
  }
  return mesh.getFaceNormal(face);
}

void checkLodHolderCentring(const J::LodHolder& holder) {
  if (!holder.valid()) return;
  const float range = holder.lodRange();
  const Maths::Vec3<float> origin(0, 0, 0);
  for (unsigned int level = 0; level < holder.lodCount(); ++level) {
    const J::Geom geom = holder.lod(level);
    const Maths::Box3f box = geom.box();
    if (!box.contains(origin)) {
      EXPORTER_WARNING("LodHolder '%s' geom '%s': geom box doesn't contain the origin - level of detail may depend on "
                       "the viewing direction.",
                       static_cast<const char*>(holder.name()), static_cast<const char*>(geom.name()));
      continue;
    }
    const Maths::Vec3<float> centre = box.centre();
    for (const float coordinate : {centre.x, centre.y, centre.z}) {
      // With a range of 50, a centre at x = 6 gives 0.12 and is reported, while x = 4 gives 0.08
      // and passes. The break limits this to one warning per geom.
      if (fabsf(coordinate) * (1.0f / range) > 0.1f) {
        EXPORTER_WARNING("LodHolder '%s' geom '%s': geom box center is off-center by more than 10%% of the LOD "
                         "range -  level of detail may depend on the viewing direction.",
                         static_cast<const char*>(holder.name()), static_cast<const char*>(geom.name()));
        break;
      }
    }
  }
}

// Gives the name under which a node is created and searched for in the engine. Both start position
// prefixes are replaced, so "SP_Gate" and "START_POS_Gate" become "startpos_Gate". A null node
// gives an empty name.
Utils::String JExport::engineName(INode* node) {
  if (!node) return Utils::String();
  const char* name = node->GetName();
  if (nodeKind(node) == kKindMesh) return meshLodNodeName(node);
#if JEXPORT_SKINS
  if (nodeKind(node) == kKindSkin) return skinLodNodeName(node);
#endif
  if (nodeKind(node) != kKindStartPos) return Utils::String(name);
  const Utils::String full(name);
  const unsigned prefix = beginsIgnoringCase(name, "SP_") ? 3 : 10;
  return Utils::String("startpos_") + (full.size() > prefix ? full.textAt(prefix) : "");
}

J::Group JExport::createGroup(INode* node, const J::Group& parent) {
  const Utils::String name = engineName(node);
  J::Group found = J::Group::find(name);
  // The existing group is returned as it is: neither its parent nor its transform is updated from
  // this node.
  if (found.valid()) {
    EXPORTER_WARNING("Group '%s' already exists", static_cast<const char*>(name));
    return found;
  }
  J::Group group = J::Group::create(name, parent, J::Database());
  tagCreated(group);
  if (!group.valid()) {
    EXPORTER_ERROR("Can't create Group '%s'", static_cast<const char*>(name));
    return group;
  }
  Maths::Vec3<float> position, scale;
  Maths::Quat4f orientation;
  nodeTransform(node, position, orientation, scale, 0);
  group.setPosition(position, J::Group());
  group.setOrientation(orientation, J::Group());
  // The old convention reduces scale to a single mean, which is not applied to the group.
  if (newCoordinateConversion) group.setScale(scale);
  return group;
}

J::Instance JExport::createInstance(const char* name, const J::Geom& geom, const J::Group& parent) {
  // A reused instance keeps the geometry and parent it already has; the arguments passed here are
  // ignored.
  J::Instance found = J::Instance::find(name);
  if (found.valid()) {
    EXPORTER_WARNING("Instance '%s' already exists", name);
    return found;
  }
  J::Instance instance = J::Instance::create(name, geom, parent, J::Database());
  tagCreated(instance);
  if (!instance.valid()) EXPORTER_ERROR("Can't create Instance '%s'", name);
  return instance;
}

void JExport::applyLodInfo(INode* node, J::LodHolder& holder) {
  // The defaults go in first, so they remain when there is no property manager, no lodinfo entry
  // or a malformed one.
  holder.setLodRange(exportScale * 5.0f);
  holder.setLodTransitionTime(0);
  if (!userPropMgr) return;
  const Utils::Ref<UDPBuffer> properties = userPropMgr->buffer(node);
  for (uint32_t i = 0; i < properties->count(); ++i) {
    if (!keyIs(kKeyLodInfo, properties->key(i))) continue;
    const Utils::Vector<Utils::String> items = splitValue(properties->value(i));
    float range = 0, time = 0;
    if (items.count() < 2) {
      EXPORTER_WARNING("Incorrect lodinfo config for node '%s' - expect 'lodinfo= <range> <time>'", node->GetName());
      return;
    }
    if (!parseFloat(items[0], range)) {
      EXPORTER_WARNING("Incorrect lodinfo config for node '%s' - not a float <range> value.", node->GetName());
      return;
    }
    // Both numbers are read before either is set, so a bad time does not leave a new range behind.
    if (!parseFloat(items[1], time)) {
      EXPORTER_WARNING("Incorrect lodinfo config for node '%s' - not a float <time> value.", node->GetName());
      return;
    }
    // The range is a length and is scaled, the time is not: "40 2" with an export scale of 0.1
    // gives a range of 4 and a time of 2. The loop goes on, so a later valid entry overrides this
    // one.
    holder.setLodRange(exportScale * range);
    holder.setLodTransitionTime(time);
  }
}
