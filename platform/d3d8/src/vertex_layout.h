// Where a vertex format code puts each component of a vertex, in the platform's order: position (with its
// reciprocal w or blend values), normal, point size, diffuse, specular, texture coordinates.
#pragma once

#include "d3d8/d3d8types.h"

namespace D3D8Layer {

struct VertexLayout {
  static constexpr int kAbsent = -1;

  explicit VertexLayout(DWORD fvf);

  bool valid;
  bool pretransformed;
  UINT blendValues;
  int normal;
  int pointSize;
  int diffuse;
  int specular;
  UINT textureSets;
  int texture[8];
  int textureSize[8];
  UINT size;
};

// Indices that primitiveCount primitives of the type take; 0 for an unknown type.
UINT indexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

}  // namespace D3D8Layer
