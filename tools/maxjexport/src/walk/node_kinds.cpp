/*
 * Decides what a scene node is and remembers the answer. classifyNode looks at the object's class
 * for cameras and lights, then at the name, and falls back to the class for the rest. nodeKind
 * puts a cache keyed by node pointer in front of it, so clearKindCache must run before a later run
 * meets renamed nodes or reused pointers.
 */
#include "walk/node_kinds.h"

#include <ctype.h>
#include <string.h>

#include "jutils/avl_tree.h"
#include "maxsdk/connector.h"
#include "maxsdk/inode.h"
#include "maxsdk/lights_cameras.h"
#include "host_release.h"
#include "property_keys.h"
#if JEXPORT_SKINS
#include "skins/skin_lookup.h"
#endif

const char kSceneRootName[] = "Scene Root";

namespace {

// Indexed by NodeKind, so the order must follow the enum.
const char* const kKindNames[kNodeKindCount] = {
    "zone",  "portal", "start_pos",   "camera", "heart", "trigger_volume", "light",     "spotlight", "text",
    "undefined object", "fx", "ignore", "placeholder", "link", "mesh", "skin", "connector", "collidebox", "bone"};

const Class_ID kIgnoredGeometry(0x1020, 0);
#if JEXPORT_SKINS
const Class_ID kBoneGeometry(0x28BF6E8D, 0x2ECCA840);
#endif
const Class_ID kPointHelper(0x2013, 0);
const Class_ID kConnectorHelpers[] = {STANDARD_CONNECTOR_CLASS_ID, LEGO_CONNECTOR_CLASS_ID};

struct NamePrefix {
  const char* prefix;
  int kind;
};

// In the order they are tried.
const NamePrefix kPrefixes[] = {
    {"PORTAL_", kKindPortal},   {"TG_", kKindTriggerVolume}, {"COLLIDEBOX_", kKindCollideBox},
    {"ZONE_", kKindZone},       {"START_POS_", kKindStartPos}, {"SP_", kKindStartPos},
};
// Tried after the heart shape, so "FX_HEART" is a heart, whereas "ZONE_HEART" stays a zone.
const NamePrefix kLaterPrefixes[] = {{"FX_", kKindFx}, {"TEXT_", kKindText}, {"TXT_", kKindText}, {"LINK_", kKindLink}};

int kindOfLight(Object* object) {
  LightObject* light = dynamic_cast<LightObject*>(object);
  if (!light) return kKindIgnore;
  LightState state;
  Interval valid(TIME_NegInfinity, TIME_PosInfinity);
  light->EvalLightState(0, valid, &state);
  // Light types other than spot and omni are ignored, as is an object that turns out not to be a
  // LightObject.
  if (state.type == SPOT_LGT) return kKindSpotlight;
  if (state.type == OMNI_LGT) return kKindLight;
  return kKindIgnore;
}

// Returns -1 when the name decides nothing; 0 would not do, since that is the zone kind.
int kindOfName(const char* name) {
  for (const NamePrefix& entry : kPrefixes) {
    if (beginsIgnoringCase(name, entry.prefix)) return entry.kind;
  }
  if (hasHeartShape(name)) return kKindHeart;
  for (const NamePrefix& entry : kLaterPrefixes) {
    if (beginsIgnoringCase(name, entry.prefix)) return entry.kind;
  }
  return -1;
}

int kindOfGeometry(INode* node, Object* object) {
  const Class_ID id = object->ClassID();
  if (id == kIgnoredGeometry) return kKindIgnore;
#if JEXPORT_SKINS
  // Bones are recognised before the skin test, so bone geometry that carries a skin modifier is
  // still a bone.
  if (id == kBoneGeometry) return kKindBone;
  if (hasSkinModifier(node)) return kKindSkin;
#else
  (void)node;
#endif
  return kKindMesh;
}

int kindOfHelper(Object* object) {
  const Class_ID id = object->ClassID();
  if (id == DUMMY_CLASS_ID || id == kPointHelper) return kKindPlaceholder;
  for (const Class_ID& connector : kConnectorHelpers) {
    if (id == connector) return kKindConnector;
  }
  return kKindIgnore;
}

Utils::AVLTree<INode*, int>& kindCache() {
  static Utils::AVLTree<INode*, int> cache;
  return cache;
}

}  // namespace

const char* kindName(int kind) { return kind >= 0 && kind < kNodeKindCount ? kKindNames[kind] : "unknown"; }

bool endsIgnoringCase(const char* text, const char* suffix) {
  const size_t length = strlen(text), suffixLength = strlen(suffix);
  // The length test comes first so that the pointer cannot fall before the start of the text. For
  // "MyHeart" and "HEART" the comparison starts at index 2.
  return length >= suffixLength && sameIgnoringCase(text + length - suffixLength, suffix);
}

bool hasHeartShape(const char* name) {
  return beginsIgnoringCase(name, "HEART_") || beginsIgnoringCase(name, "HEARTREL_") ||
         endsIgnoringCase(name, "HEART") || endsIgnoringCase(name, "HEARTREL");
}

// A node without an object is ignored whatever its name.
int classifyNode(INode* node) {
  Object* object = node->EvalWorldState(0, TRUE).obj;
  if (!object) return kKindIgnore;
  const SClass_ID superClass = object->SuperClassID();
  if (superClass == CAMERA_CLASS_ID) return kKindCamera;
  if (superClass == LIGHT_CLASS_ID) return kindOfLight(object);
  // Cameras and lights have already returned, so a light named "ZONE_1" stays a light. For other
  // objects the name outranks the class: geometry named "TG_Door" is a trigger volume, not a mesh.
  const int named = kindOfName(node->GetName());
  if (named >= 0) return named;
  if (superClass == GEOMOBJECT_CLASS_ID) return kindOfGeometry(node, object);
  if (superClass == HELPER_CLASS_ID) return kindOfHelper(object);
  if (superClass == SHAPE_CLASS_ID) return kKindIgnore;
  return kKindUndefined;
}

int nodeKind(INode* node) {
  if (const int* known = kindCache().find(node)) return *known;
  const int kind = classifyNode(node);
  kindCache().insert(node, kind);
  return kind;
}

void clearKindCache() { kindCache().clear(); }
