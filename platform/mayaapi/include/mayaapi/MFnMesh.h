// The function set of a polygon mesh: its polygons, and the shading sets that hold them with the polygons each
// set holds of it.
#pragma once

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MObjectArray.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnMesh : public MFnDagNode {
 public:
  MFnMesh() = default;
  explicit MFnMesh(const MObject& object, MStatus* status = nullptr);
  explicit MFnMesh(const MDagPath& path, MStatus* status = nullptr);

  int numPolygons(MStatus* status = nullptr) const;
  int numVertices(MStatus* status = nullptr) const;
  // The sets of the instance and, in parallel, the polygon component that each holds of it; shading sets
  // only when renderableSetsOnly.
  MStatus getConnectedSetsAndMembers(unsigned int instanceNumber, MObjectArray& sets, MObjectArray& comps,
                                     bool renderableSetsOnly) const;
};
