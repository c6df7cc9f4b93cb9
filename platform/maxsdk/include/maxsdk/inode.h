// A node of the host's scene: its name, its place in the hierarchy under the scene root, its transforms at a
// time and what drives them, the object it holds and its user-defined property text.
#pragma once

#include <string>

#include "maxsdk/control.h"
#include "maxsdk/export.h"
#include "maxsdk/material.h"
#include "maxsdk/matrix3.h"
#include "maxsdk/max_types.h"
#include "maxsdk/object.h"

// The host's text.
typedef std::string TSTR;

class MAXSDK_API INode {
 public:
  virtual ~INode();
  virtual const char* GetName() = 0;
  virtual int IsRootNode() = 0;
  // Null for the scene root.
  virtual INode* GetParentNode() = 0;
  virtual int NumberOfChildren() = 0;
  virtual INode* GetChildNode(int i) = 0;
  // The node's world transform at the time.
  virtual Matrix3 GetNodeTM(TimeValue time, Interval* valid = nullptr) = 0;
  // The world transform of the node's object: its offset from the node, then the node's transform.
  virtual Matrix3 GetObjTMAfterWSM(TimeValue time, Interval* valid = nullptr) = 0;
  // The object at the time; hidden nodes are evaluated too.
  virtual const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) = 0;
  virtual Object* GetObjectRef() = 0;
  virtual void GetUserPropBuffer(TSTR& buffer) = 0;
  // The node's material, or null.
  virtual Mtl* GetMtl() = 0;
  // The controller of the node's transform, or null.
  virtual Control* GetTMController() { return nullptr; }
  // The node a camera or light looks at, or null.
  virtual INode* GetTarget() { return nullptr; }
  // The span of the node's animation: its transform controller's, and its children's with TIMERANGE_CHILDNODES.
  virtual Interval GetTimeRange(DWORD /*flags*/) { return NEVER; }
};
