// The geometry switches that nodes set with their user-defined properties (visible, lightable, collider,
// collidee, intersectable, bounds event, potentially visible, vertex colours), for every geometry kind or for
// meshes, regions or skins only, and for the node alone or its descendants too. The manager keeps them on a
// stack that follows the scene walk, answers which value applies to a node and a geometry kind, and sets the
// switches of created engine geometries.
#pragma once

#include <stdint.h>

#include "jserver/geom.h"
#include "jutils/object.h"
#include "jutils/string.h"
#include "jutils/vector.h"

class INode;

enum GeomConfigBit : uint32_t {
  kGeomVisible = 1,
  kGeomLightable = 2,
  kGeomCollider = 4,
  kGeomCollidee = 8,
  kGeomIntersectable = 16,
  kGeomBoundsEvent = 32,
  kGeomVertexColorsAmbient = 64,
  kGeomVertexColorsDiffuse = 128,
  kGeomPotentiallyVisible = 256,
};

class GeomConfig : public Utils::Object {
 public:
  GeomConfig(INode* madeBy, unsigned int kind) : node(madeBy), classType(kind) {}

  void set(uint32_t bit, bool value, bool affectChildNodes);

  INode* node;
  // 0 for every kind, else the class type of J::Mesh, J::Region or J::Skin.
  unsigned int classType;
  uint32_t mask = 0;
  uint32_t values = 0;
  uint32_t affectChildNodes = 0;
};

class GeomConfigMgr : public Utils::Object {
 public:
  // Pushes the configs that the node's properties make, when the walk enters the node.
  void pushNode(INode* node);
  // Pops the node's configs from the top, when the walk leaves it.
  void popNode(INode* node);
  // The value of the switch for the node and the geometry kind (0: any); false when no config applies.
  bool lookup(INode* node, unsigned int classType, uint32_t bit, bool& value) const;
  // Sets the switches of a geometry made for the node that its type takes and a config gives.
  void applyTo(INode* node, const J::Geom& geometry) const;
  // The node is invisible, intersectable and not potentially visible: its mesh is an intersection mesh.
  bool wantsIntersectionMesh(INode* node) const;
  // The two vertex-colour switches; true only when both have a value.
  bool vertexColors(INode* node, bool& ambient, bool& diffuse) const;

 private:
  // The value, or the default when no config applies.
  bool resolve(INode* node, unsigned int classType, uint32_t bit, bool fallback) const;

  Utils::Vector<Utils::Ref<GeomConfig>> stack_;
};
