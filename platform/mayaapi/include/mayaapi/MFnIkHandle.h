// The function set of an inverse-kinematics handle: the joint its chain starts at and its end effector, which
// the handle's plugs "startJoint" and "endEffector" are connected from.
#pragma once

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnIkHandle : public MFnDependencyNode {
 public:
  MFnIkHandle() = default;
  // kInvalidParameter for a node that is no IK handle.
  explicit MFnIkHandle(const MObject& object, MStatus* status = nullptr);

  // kNotFound when the plug has no source.
  MStatus getStartJoint(MDagPath& joint) const;
  MStatus getEffector(MDagPath& effector) const;
};
