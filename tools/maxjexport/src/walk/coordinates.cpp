/*
 * Converts points and node transforms from the host's axes to the engine's.
 * newCoordinateConversion selects the convention: the new one scales by exportScale, the old one
 * by the shared axisFactors, which must therefore be set before anything is converted the old way.
 */
#include "walk/coordinates.h"

#include "export_options.h"
#include "jexport.h"
#include "jmaths/matrix4f.h"
#include "maxsdk/inode.h"
#include "walk/node_kinds.h"

namespace {

const float kQuarterTurn = 1.5707964f;

// Exchanges y and z.
const Matrix3 kSwap(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, 1, 0), Point3());
// The axes of the old convention.
const Matrix3 kOldAxes(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), Point3());

float axisFactors[3] = {1, 1, -1};

bool looksLikeCamera(int kind) { return kind == kKindCamera || kind == kKindSpotlight; }

// The node's matrix and mean scale in the old convention.
void oldConventionMatrix(INode* node, TimeValue time, Maths::Matrix4f& matrix, float& meanScale) {
  AffineParts parts;
  decomp_affine(node->GetNodeTM(time) * kOldAxes, &parts);
  // The old convention carries one uniform scale, the average of the three axes; a scale of (1, 2,
  // 3) becomes 2.
  meanScale = (parts.k.x + parts.k.y + parts.k.z) * 0.33333334f;
  matrix.setIdentity();
  matrix.position(Maths::Vec3<float>(parts.t.x * axisFactors[0], parts.t.y * axisFactors[1],
                                     parts.t.z * axisFactors[2]));
  matrix.setRotation(Maths::Quat4f(parts.q.x, parts.q.y, -parts.q.z, parts.q.w));
}

}  // namespace

void setOldAxisFactors(float scale) {
  axisFactors[0] = scale;
  axisFactors[1] = scale;
  axisFactors[2] = -scale;
}

void objectOffsetMatrix(INode* node, Matrix3& full, Matrix3& rotation) {
  // With row vectors the object's world matrix is offset times node matrix, so multiplying by the
  // node's inverse on the right leaves the offset.
  full = node->GetObjTMAfterWSM(0) * Inverse(node->GetNodeTM(0));
  rotation = full;
  rotation.NoTrans();
}

// With a scale of 2, the point (1, 2, 3) becomes (2, 6, 4) in the new convention and (2, 4, -6) in
// the old.
void JExport::convertPoint(const Point3& point, Maths::Vec3<float>& converted) const {
  if (newCoordinateConversion) {
    converted = Maths::Vec3<float>(exportScale * point.x, exportScale * point.z, exportScale * point.y);
  } else {
    converted = Maths::Vec3<float>(axisFactors[0] * point.x, axisFactors[1] * point.y, axisFactors[2] * point.z);
  }
}

void JExport::nodeTransform(INode* node, Maths::Vec3<float>& position, Maths::Quat4f& orientation,
                            Maths::Vec3<float>& scale, TimeValue time) {
  INode* parent = node->GetParentNode();
  // A node directly under a zone, or without a parent, keeps its world transform; others are
  // expressed relative to their parent.
  const bool relative = parent && nodeKind(parent) != kKindZone;
  if (!newCoordinateConversion) {
    Maths::Matrix4f matrix;
    float meanScale = 1;
    oldConventionMatrix(node, time, matrix, meanScale);
    if (relative) {
      Maths::Matrix4f parentMatrix;
      float parentScale = 1;
      oldConventionMatrix(parent, time, parentMatrix, parentScale);
      matrix = matrix.inverseProduct(parentMatrix);
      meanScale /= parentScale;
    }
    position = matrix.position();
    orientation = Maths::Quat4f(matrix, true);
    scale = Maths::Vec3<float>(meanScale, meanScale, meanScale);
    return;
  }
  Matrix3 m = node->GetNodeTM(time);
  // The parent is removed while both matrices are still in the host's axes; the swap and the
  // camera turns come afterwards.
  if (relative) m = m * Inverse(parent->GetNodeTM(time));
  Matrix3 c = XFormMat(kSwap, m);
  // Cameras and spotlights get an extra quarter turn about their own x axis. Their children take
  // it back on the parent's side, or they would be swung round with it.
  if (looksLikeCamera(nodeKind(node))) c.PreRotateX(kQuarterTurn);
  if (parent && looksLikeCamera(nodeKind(parent))) c.RotateX(-kQuarterTurn);
  AffineParts parts;
  decomp_affine(c, &parts);
  position = Maths::Vec3<float>(parts.t.x * exportScale, parts.t.y * exportScale, parts.t.z * exportScale);
  orientation = Maths::Quat4f(-parts.q.x, -parts.q.y, -parts.q.z, parts.q.w);
  // Scale within 0.001 of 1 on all three axes is rounding noise and becomes exactly 1. If one axis
  // is outside, as in (1.0005, 1, 2), the three are kept as they are.
  auto nearOne = [](float k) { return k >= 1.0f - 0.001f && k <= 1.0f + 0.001f; };
  scale = nearOne(parts.k.x) && nearOne(parts.k.y) && nearOne(parts.k.z) ? Maths::Vec3<float>(1, 1, 1)
                                                                           : Maths::Vec3<float>(parts.k.x, parts.k.y, parts.k.z);
}
