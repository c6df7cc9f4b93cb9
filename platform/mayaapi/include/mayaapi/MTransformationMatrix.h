// A transformation taken apart into scale, rotation and translation (in that order), read and written by part.
// Without pivots every space gives the same parts.
#pragma once

#include "mayaapi/MMatrix.h"
#include "mayaapi/MSpace.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MVector.h"
#include "mayaapi/export.h"

class MAYAAPI_API MTransformationMatrix {
 public:
  MTransformationMatrix() = default;
  MTransformationMatrix(const MMatrix& matrix);

  MMatrix asMatrix() const;
  MMatrix asMatrixInverse() const;
  MVector getTranslation(MSpace::Space space, MStatus* status = nullptr) const;
  MStatus setTranslation(const MVector& translation, MSpace::Space space);
  // The rotation as a unit quaternion (x, y, z, w).
  MStatus getRotationQuaternion(double& x, double& y, double& z, double& w,
                                MSpace::Space space = MSpace::kTransform) const;
  MStatus setRotationQuaternion(double x, double y, double z, double w, MSpace::Space space = MSpace::kTransform);
  MStatus getScale(double scale[3], MSpace::Space space) const;
  MStatus setScale(const double scale[3], MSpace::Space space);

 private:
  MVector translation_;
  double rotation_[4] = {0.0, 0.0, 0.0, 1.0};
  double scale_[3] = {1.0, 1.0, 1.0};
};
