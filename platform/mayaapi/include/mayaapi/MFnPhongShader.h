// The function set of a Phong material: the cosine power of its highlight.
#pragma once

#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnPhongShader : public MFnDependencyNode {
 public:
  MFnPhongShader() = default;
  explicit MFnPhongShader(const MObject& object, MStatus* status = nullptr);

  float cosPower(MStatus* status = nullptr) const;
};
