// A path from the world down to one node of the DAG: each instance of a node has a path of its own.
#pragma once

#include <vector>

#include "mayaapi/MArray.h"
#include "mayaapi/MMatrix.h"
#include "mayaapi/MObject.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/export.h"

class MAYAAPI_API MDagPath {
 public:
  MDagPath() = default;

  // A path to the node: its first parent's first path, up to the world.
  static MStatus getAPathTo(const MObject& node, MDagPath& path);

  bool isValid(MStatus* = nullptr) const { return !nodes_.empty(); }
  // The nodes below the world on the path.
  unsigned int length(MStatus* = nullptr) const { return static_cast<unsigned int>(nodes_.size()); }
  // The last node; the world for an empty path.
  MObject node(MStatus* status = nullptr) const;
  // The last transform of the path: the node itself when it is one, else its parent; null for an empty path.
  MObject transform(MStatus* status = nullptr) const;
  MFn::Type apiType(MStatus* = nullptr) const { return node().apiType(); }
  bool hasFn(MFn::Type type, MStatus* = nullptr) const { return node().hasFn(type); }
  unsigned int childCount(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
  // Extends the path by a child of its last node.
  MStatus push(const MObject& child);
  // Takes `count` nodes off the end.
  MStatus pop(unsigned int count = 1);
  // Which of its node's paths this is, counted from 0.
  unsigned int instanceNumber(MStatus* status = nullptr) const;

  // "|a|b|c"; empty for the world.
  MString fullPathName(MStatus* status = nullptr) const;
  // The node's name when no other node has it, else the full path name.
  MString partialPathName(MStatus* status = nullptr) const;
  // The local matrices of the path's transforms, the node's own included, carried into the world.
  MMatrix inclusiveMatrix(MStatus* status = nullptr) const;
  // The same without the last node's own.
  MMatrix exclusiveMatrix(MStatus* status = nullptr) const;

  bool operator==(const MDagPath& other) const { return nodes_ == other.nodes_; }
  bool operator!=(const MDagPath& other) const { return nodes_ != other.nodes_; }

 private:
  std::vector<MObject> nodes_;
};

// Paths in order.
class MDagPathArray : public MArray<MDagPath> {};
