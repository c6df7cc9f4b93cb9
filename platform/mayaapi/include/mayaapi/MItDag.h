// Walks every path of the DAG below the world, depth first: a node's parents before it, children in order; an
// instanced node is met once for each of its paths.
#pragma once

#include <vector>

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFn.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MItDag {
 public:
  enum TraversalType { kInvalidType = 0, kDepthFirst = 1, kBreadthFirst = 2 };

  // Only depth first is walked here; a filter other than kInvalid keeps the paths whose node has that kind.
  explicit MItDag(TraversalType type = kDepthFirst, MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);

  bool isDone(MStatus* = nullptr) const { return at_ >= paths_.size(); }
  MStatus next();
  MStatus reset();
  MStatus getPath(MDagPath& path) const;
  MObject currentItem(MStatus* status = nullptr) const;
  MString fullPathName(MStatus* status = nullptr) const;
  unsigned int depth(MStatus* status = nullptr) const;

 private:
  std::vector<MDagPath> paths_;
  size_t at_ = 0;
};
