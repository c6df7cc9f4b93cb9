// The function set of a skin cluster: the deformer that binds a mesh to its joints.
#pragma once

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnSkinCluster : public MFnDependencyNode {
 public:
  MFnSkinCluster() = default;
  // kInvalidParameter, and no object, for a node that is no skin cluster.
  explicit MFnSkinCluster(const MObject& object, MStatus* status = nullptr);

  // The joints that drive the "matrix" elements, in the elements' order: how many.
  unsigned int influenceObjects(MDagPathArray& paths, MStatus* status = nullptr) const;
};
