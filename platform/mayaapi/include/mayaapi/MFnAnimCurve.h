// The function set of an animation curve: its keys, each a time and a value, in time order.
#pragma once

#include <vector>

#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MTime.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnAnimCurve : public MFnDependencyNode {
 public:
  MFnAnimCurve() = default;
  // kInvalidParameter for a node that is no animation curve.
  explicit MFnAnimCurve(const MObject& object, MStatus* status = nullptr);

  unsigned int numKeys(MStatus* status = nullptr) const;
  MTime time(unsigned int index, MStatus* status = nullptr) const;
  double value(unsigned int index, MStatus* status = nullptr) const;
  // A key at a time that has one replaces its value.
  MStatus addKey(const MTime& time, double value);
};
