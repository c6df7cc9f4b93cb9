// A handle on a node of the scene (or on a plug-in): null, or the node, whose kind it answers.
#pragma once

#include "mayaapi/MFn.h"
#include "mayaapi/export.h"

namespace MayaHost {
struct NodeRecord;
}

class MAYAAPI_API MObject {
 public:
  MObject() = default;
  explicit MObject(MayaHost::NodeRecord* node) : node_(node) {}

  static const MObject kNullObj;

  bool isNull() const { return node_ == nullptr; }
  MFn::Type apiType() const;
  bool hasFn(MFn::Type type) const;
  bool operator==(const MObject& other) const { return node_ == other.node_; }
  bool operator!=(const MObject& other) const { return node_ != other.node_; }

  MayaHost::NodeRecord* record() const { return node_; }

 private:
  MayaHost::NodeRecord* node_ = nullptr;
};
