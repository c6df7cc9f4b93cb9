/*
 * Collects geometry switches from node properties and answers which value applies where. On
 * entering a node, pushNode parses its properties into up to four configs and stacks those that
 * set something; popNode removes them on leaving. In between, lookup searches from the top, so a
 * nearer node wins over its ancestors. The walk has to pair the two calls, or a node's settings
 * would reach nodes outside its subtree. applyTo, wantsIntersectionMesh and vertexColors are all
 * built on lookup.
 */
#include "geom_config.h"

#include "exporter_log.h"
#include "jexport.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "maxsdk/inode.h"
#include "property_keys.h"
#include "user_props.h"
#include "value_readers.h"

namespace {

struct FlagKey {
  PropertyKey key;
  uint32_t bits;
};

// One key may stand for several bits: the collideable key sets collider and collidee together, 4 |
// 8 = 12.
const FlagKey kFlagKeys[] = {
    {kKeyVisible, kGeomVisible},
    {kKeyLightable, kGeomLightable},
    {kKeyCollider, kGeomCollider},
    {kKeyCollidee, kGeomCollidee},
    {kKeyCollideable, kGeomCollider | kGeomCollidee},
    {kKeyIntersectable, kGeomIntersectable},
    {kKeyBoundsEvent, kGeomBoundsEvent},
    {kKeyPotentiallyVisible, kGeomPotentiallyVisible},
};

// The configs one node makes: for every kind, for meshes, regions and skins, in the order they are pushed.
enum ConfigKind { kEveryKind, kMeshKind, kRegionKind, kSkinKind, kKindCount };

// The bits of the flag key, or 0 when the key is none of them.
uint32_t flagBits(const char* key) {
  for (const FlagKey& flag : kFlagKeys) {
    if (keyIs(flag.key, key)) return flag.bits;
  }
  return 0;
}

// Gathers one node's switches while its properties are read. All four configs are made up front,
// and pushNode later keeps only those with a bit in their mask. A malformed entry logs a warning
// and changes nothing.
class NodeConfigs {
 public:
  explicit NodeConfigs(INode* node) : name_(node->GetName()) {
    // Indexed by ConfigKind; class type 0 marks the config that fits every kind.
    const unsigned int classTypes[kKindCount] = {0, J::Mesh::classType(), J::Region::classType(),
                                                 J::Skin::classType()};
    for (int kind = 0; kind < kKindCount; ++kind) configs_[kind] = new GeomConfig(node, classTypes[kind]);
  }

  const Utils::Ref<GeomConfig>& config(int kind) const { return configs_[kind]; }

  // Takes one to three words. All of them are checked before any config is touched, so an entry is
  // applied whole or not at all.
  void flag(const char* key, const char* value, uint32_t bits) {
    const Utils::Vector<Utils::String> items = splitValue(value);
    if (items.count() == 0 || items.count() > 3) {
      EXPORTER_WARNING(
          "Incorrect flag '%s' config for node '%s' - expect '%s= <value> (<affectChildNodes>) ([mesh|region|skin])'",
          key, name_, key);
      return;
    }
    bool on = false;
    if (!parseBool(items[0], on)) {
      EXPORTER_WARNING("Incorrect '%s' config for node '%s' - not a bool value.", key, name_);
      return;
    }
    bool affectChildNodes = false;
    if (items.count() > 1 && !parseBool(items[1], affectChildNodes)) {
      EXPORTER_WARNING("Incorrect '%s' config for node '%s' - not a bool affectChildren value.", key, name_);
      return;
    }
    int kind = kEveryKind;
    // The kind word is consulted only when affectChildNodes is true: "true true mesh" goes to the
    // mesh config, while "true false mesh" goes to the one for every kind.
    if (affectChildNodes && items.count() > 2 && !kindOf(items[2], kind)) {
      EXPORTER_WARNING("Incorrect geom type for node '%s' expect '[mesh|region|skin]'", name_);
      return;
    }
    // Visits the powers of two up to `bits`. For 12 it tries 1, 2, 4 and 8, sets 4 and 8, and
    // stops at 16.
    for (uint32_t bit = 1; bit <= bits; bit <<= 1) {
      if (bits & bit) configs_[kind]->set(bit, on, affectChildNodes);
    }
  }

  void vertexColors(const char* value) {
    const Utils::Vector<Utils::String> items = splitValue(value);
    if (items.count() < 2 || items.count() > 3) {
      EXPORTER_WARNING(
          "Incorrect vertexColors config for node '%s' - expect 'vertexColors= <ambient> <diffuse> "
          "(<affectChildNodes>)'",
          name_);
      return;
    }
    bool ambient = false, diffuse = false, affectChildNodes = false;
    if (!parseBool(items[0], ambient)) {
      EXPORTER_WARNING("Incorrect vertexColors config for node '%s' - not a bool <ambient> value.", name_);
      return;
    }
    if (!parseBool(items[1], diffuse)) {
      EXPORTER_WARNING("Incorrect vertexColors config for node '%s' - not a bool <diffuse> value.", name_);
      return;
    }
    if (items.count() > 2 && !parseBool(items[2], affectChildNodes)) {
      EXPORTER_WARNING("Incorrect vertexColors config for node '%s' - not a bool <affectChildNodes> value.", name_);
      return;
    }
    // Vertex colours have no kind word, so both switches go to the config for every kind.
    configs_[kEveryKind]->set(kGeomVertexColorsAmbient, ambient, affectChildNodes);
    configs_[kEveryKind]->set(kGeomVertexColorsDiffuse, diffuse, affectChildNodes);
  }

 private:
  static bool kindOf(const char* word, int& kind) {
    // Indexed by ConfigKind. The null in slot 0 is never compared, as the search starts at
    // kMeshKind.
    static const char* const kWords[kKindCount] = {nullptr, "mesh", "region", "skin"};
    for (int candidate = kMeshKind; candidate < kKindCount; ++candidate) {
      if (sameIgnoringCase(word, kWords[candidate])) {
        kind = candidate;
        return true;
      }
    }
    return false;
  }

  // Borrowed from the node; this object lives only for the duration of pushNode.
  const char* name_;
  Utils::Ref<GeomConfig> configs_[kKindCount];
};

// The switches a geometry of the type takes.
uint32_t bitsTakenBy(unsigned int type) {
  // These are the bits 1 to 32, together 63. A region keeps 60 of them, an intersection mesh 44,
  // and lights and portals none.
  const uint32_t all = kGeomVisible | kGeomLightable | kGeomCollider | kGeomCollidee | kGeomIntersectable |
                       kGeomBoundsEvent;
  if (type == J::Region::classType()) return all & ~(kGeomVisible | kGeomLightable);
  if (type == J::IntersectionMesh::classType()) return all & ~(kGeomVisible | kGeomLightable | kGeomIntersectable);
  if (type == J::Light::classType() || type == J::Portal::classType()) return 0;
  return all;
}

}  // namespace

// The mask records that a bit was given, so "set to false" differs from "not set". A repeated key
// overrides the earlier one, including its reach: set(4, true, true) followed by set(4, false,
// false) leaves mask 4, values 0 and affectChildNodes 0.
void GeomConfig::set(uint32_t bit, bool value, bool affect) {
  mask |= bit;
  values = value ? values | bit : values & ~bit;
  affectChildNodes = affect ? affectChildNodes | bit : affectChildNodes & ~bit;
}

void GeomConfigMgr::pushNode(INode* node) {
  if (!node || !theExporter || !theExporter->userPropMgr) return;
  const Utils::Ref<UDPBuffer> properties = theExporter->userPropMgr->buffer(node);
  if (properties->count() == 0) return;
  NodeConfigs configs(node);
  for (uint32_t i = 0; i < properties->count(); ++i) {
    const char* key = properties->key(i);
    if (keyIs(kKeyVertexColors, key)) {
      configs.vertexColors(properties->value(i));
    } else if (const uint32_t bits = flagBits(key)) {
      configs.flag(key, properties->value(i), bits);
    }
  }
  // The config for every kind is pushed first, so the node's mesh, region or skin config lies
  // above it and is found first.
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (configs.config(kind)->mask != 0) stack_.add(configs.config(kind));
  }
}

// Needs no count of what was pushed: it removes entries while the top belongs to the node, and
// does nothing if the node pushed none.
void GeomConfigMgr::popNode(INode* node) {
  while (stack_.count() > 0 && stack_[stack_.count() - 1]->node == node) stack_.removeAt(stack_.count() - 1);
}

bool GeomConfigMgr::lookup(INode* node, unsigned int classType, uint32_t bit, bool& value) const {
  // Counts down from the top of the stack; the decrement inside the condition keeps the unsigned
  // index from wrapping on an empty stack.
  for (uint32_t i = stack_.count(); i-- > 0;) {
    const GeomConfig& config = *stack_[i];
    if (!(config.mask & bit)) continue;
    // An ancestor's config counts only if this very bit was given for its child nodes.
    if (config.node != node && !(config.affectChildNodes & bit)) continue;
    // A mismatch needs two specific, different kinds; a 0 on either side fits anything.
    if (classType != 0 && config.classType != classType && config.classType != 0) continue;
    value = (config.values & bit) != 0;
    return true;
  }
  return false;
}

bool GeomConfigMgr::resolve(INode* node, unsigned int classType, uint32_t bit, bool fallback) const {
  bool value = fallback;
  // On failure lookup leaves `value` alone, so the fallback survives.
  lookup(node, classType, bit, value);
  return value;
}

void GeomConfigMgr::applyTo(INode* node, const J::Geom& geometry) const {
  const unsigned int type = geometry.type();
  // Properties know only mesh, region and skin, so an intersection mesh follows the mesh settings.
  const unsigned int kind = type == J::IntersectionMesh::classType() ? J::Mesh::classType() : type;
  const uint32_t taken = bitsTakenBy(type);
  J::Geom geom = geometry;
  // The order must match GeomConfigBit from kGeomVisible to kGeomBoundsEvent, since the loop below
  // shifts the bit by one for each setter.
  unsigned int (J::Geom::*const setters[])(bool) = {&J::Geom::setVisible,  &J::Geom::setLightable,
                                                    &J::Geom::setCollider, &J::Geom::setCollidee,
                                                    &J::Geom::setIntersectable, &J::Geom::setBoundsEvent};
  uint32_t bit = kGeomVisible;
  for (auto setter : setters) {
    bool value = false;
    // Without a config the setter is not called, and the geometry keeps the state it had.
    if ((taken & bit) && lookup(node, kind, bit, value)) (geom.*setter)(value);
    bit <<= 1;
  }
}

bool GeomConfigMgr::wantsIntersectionMesh(INode* node) const {
  const unsigned int mesh = J::Mesh::classType();
  // With no configs the answer is false, because visible defaults to true. Turning visible off is
  // enough to make it true, since the other two defaults already fit.
  return resolve(node, mesh, kGeomIntersectable, true) && !resolve(node, mesh, kGeomVisible, true) &&
         !resolve(node, mesh, kGeomPotentiallyVisible, false);
}

// The outputs are written only when both switches are found, so on false the caller's values are
// unchanged.
bool GeomConfigMgr::vertexColors(INode* node, bool& ambient, bool& diffuse) const {
  bool ambientValue = false, diffuseValue = false;
  if (!lookup(node, 0, kGeomVertexColorsAmbient, ambientValue) ||
      !lookup(node, 0, kGeomVertexColorsDiffuse, diffuseValue)) {
    return false;
  }
  ambient = ambientValue;
  diffuse = diffuseValue;
  return true;
}
