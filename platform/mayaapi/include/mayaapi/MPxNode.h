// The plug-in's own part of a node of a kind that a plug-in registers: what kind of node it is.
#pragma once

#include "mayaapi/export.h"

class MAYAAPI_API MPxNode {
 public:
  enum Type { kDependNode = 0, kLocatorNode = 1 };
  explicit MPxNode(Type type) : type_(type) {}
  virtual ~MPxNode() = default;
  virtual Type type() const { return type_; }

 private:
  Type type_;
};
