// The function set of a light: its colour and intensity.
#pragma once

#include "mayaapi/MColor.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnLight : public MFnDagNode {
 public:
  MFnLight() = default;
  explicit MFnLight(const MObject& object, MStatus* status = nullptr);
  explicit MFnLight(const MDagPath& path, MStatus* status = nullptr);

  MColor color(MStatus* status = nullptr) const;
  float intensity(MStatus* status = nullptr) const;
};
