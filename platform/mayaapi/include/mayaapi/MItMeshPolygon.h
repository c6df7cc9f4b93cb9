// An iterator over the polygons of a mesh, all of them or those of a component, with each polygon's vertices:
// points (centimetres), normals and texture coordinates, by the vertex's index within the polygon.
#pragma once

#include <vector>

#include "mayaapi/MDagPath.h"
#include "mayaapi/MObject.h"
#include "mayaapi/MPoint.h"
#include "mayaapi/MSpace.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/MVector.h"
#include "mayaapi/export.h"

namespace HostScene {
struct Mesh;
}

typedef float float2[2];

class MAYAAPI_API MItMeshPolygon {
 public:
  // Over the mesh at the end of the path; over the polygons of the component when one is given.
  explicit MItMeshPolygon(const MDagPath& path, const MObject& component = MObject::kNullObj,
                          MStatus* status = nullptr);

  bool isDone(MStatus* status = nullptr) const;
  MStatus next();
  MStatus reset();
  unsigned int index(MStatus* status = nullptr) const;
  unsigned int polygonVertexCount(MStatus* status = nullptr) const;
  // The polygon's vertex of that local index; the object space and the transform's space are the same here.
  MPoint point(int index, MSpace::Space space = MSpace::kObject, MStatus* status = nullptr) const;
  MStatus getNormal(int index, MVector& normal, MSpace::Space space = MSpace::kObject) const;
  MStatus getUV(int index, float2& uv, const MString* uvSet = nullptr) const;
  // The mesh's index of the polygon's vertex of that local index.
  int vertexIndex(int index, MStatus* status = nullptr) const;

 private:
  bool vertexOk(int index) const;
  unsigned int corner(int index) const;

  const HostScene::Mesh* mesh_ = nullptr;
  std::vector<unsigned int> polygons_;
  unsigned int position_ = 0;
};
