// The function set of a camera: its projection, clipping planes (centimetres) and field of view.
#pragma once

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MAYAAPI_API MFnCamera : public MFnDagNode {
 public:
  MFnCamera() = default;
  explicit MFnCamera(const MObject& object, MStatus* status = nullptr);
  explicit MFnCamera(const MDagPath& path, MStatus* status = nullptr);

  bool isOrtho(MStatus* status = nullptr) const;
  double nearClippingPlane(MStatus* status = nullptr) const;
  double farClippingPlane(MStatus* status = nullptr) const;
  // Radians, from the focal length (mm) and the horizontal film aperture (inches).
  double horizontalFieldOfView(MStatus* status = nullptr) const;
};
