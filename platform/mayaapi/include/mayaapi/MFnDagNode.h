// The function set of a node of the DAG: its parents and children, its paths and whether it is an intermediate
// object of a construction history.
#pragma once

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnDagNode : public MFnDependencyNode {
 public:
  MFnDagNode() = default;
  explicit MFnDagNode(const MObject& object, MStatus* status = nullptr);
  explicit MFnDagNode(const MDagPath& path, MStatus* status = nullptr);

  unsigned int parentCount(MStatus* status = nullptr) const;
  MObject parent(unsigned int index, MStatus* status = nullptr) const;
  unsigned int childCount(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
  // Shared by more than one parent.
  bool isInstanced(bool indirect = true, MStatus* status = nullptr) const;
  bool isIntermediateObject(MStatus* status = nullptr) const;
  MStatus setIntermediateObject(bool intermediate);
  // The path the function set was made with, else the node's first path.
  MStatus getPath(MDagPath& path) const;
  MDagPath dagPath(MStatus* status = nullptr) const;
  MString fullPathName(MStatus* = nullptr) const { return dagPath().fullPathName(); }
  MString partialPathName(MStatus* = nullptr) const { return dagPath().partialPathName(); }

 private:
  MDagPath path_;
};
