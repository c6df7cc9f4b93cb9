// The function set of any node: its name, kind and plugs.
#pragma once

#include "mayaapi/MObject.h"
#include "mayaapi/MPlug.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MPxNode.h"
#include "mayaapi/MString.h"
#include "mayaapi/MTypeId.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnDependencyNode {
 public:
  MFnDependencyNode() = default;
  explicit MFnDependencyNode(const MObject& object, MStatus* status = nullptr);
  virtual ~MFnDependencyNode();

  MStatus setObject(const MObject& object);
  MObject object(MStatus* = nullptr) const { return object_; }
  MString name(MStatus* status = nullptr) const;
  MString setName(const MString& name, MStatus* status = nullptr);
  // The node kind's name ("transform", "mesh", ...).
  MString typeName(MStatus* status = nullptr) const;
  // The plug of the attribute, a null plug (kInvalidParameter) when the node has none of that name.
  MPlug findPlug(const MString& attribute, MStatus* status = nullptr) const;
  bool hasAttribute(const MString& attribute, MStatus* status = nullptr) const;
  // The attribute of that name as an object, for the children of compound array elements (MPlug::child).
  MObject attribute(const MString& name, MStatus* status = nullptr) const;
  // A plug-in node's registered type id and its plug-in part; id 0 and null for the built-in kinds.
  MTypeId typeId(MStatus* status = nullptr) const;
  MPxNode* userNode(MStatus* status = nullptr) const;

 protected:
  MObject object_;
};
