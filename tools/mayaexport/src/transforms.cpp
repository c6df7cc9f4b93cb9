/*
 * Reads Maya transforms and turns them into the engine's positions, rotations, scales and
 * matrices. worldTransform is the common source: it drops the scale and mirrors the z axis on
 * request, and localTransform and skinTransforms combine two of its results into a relative one.
 * Lengths pass through toDistanceUnit only when a position is taken out, so the matrices in
 * between stay in Maya's centimetres. The mirroring is split in two: convert handles translation
 * and rotation, transformScale the sign of the z scale.
 */
#include <stdio.h>

#include "jbuilder.h"
#include "maya_log.h"
#include "mayaapi/MFn.h"
#include "mayaapi/MMatrix.h"

namespace {

// Rows from rowCount on keep the identity, so three rows give a matrix without translation.
Maths::Matrix4f matrixRows(const MMatrix& source, int rowCount) {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < 4; ++c) matrix[r][c] = static_cast<float>(source[r][c]);
  }
  return matrix;
}

}  // namespace

// With metres as the unit, 250 comes out as 2.5.
float JBuilder::toDistanceUnit(double centimetres) const {
  return static_cast<float>(MDistance(centimetres, MDistance::kCentimeters).as(distanceUnit));
}

void JBuilder::convert(MTransformationMatrix& transform) const {
  MVector translation = transform.getTranslation(MSpace::kWorld);
  translation.z = -translation.z;
  transform.setTranslation(translation, MSpace::kWorld);
  double x = 0, y = 0, z = 0, w = 1;
  transform.getRotationQuaternion(x, y, z, w, MSpace::kWorld);
  // Mirroring in z keeps a turn about z and reverses turns about x and y. The quaternion (x, y,
  // -z, -w) says the same as (-x, -y, z, w), since a quaternion and its negative are one rotation.
  transform.setRotationQuaternion(x, y, -z, -w, MSpace::kWorld);
}

MTransformationMatrix JBuilder::worldTransform(const MDagPath& path, bool keepScale, bool convertIt) const {
  MTransformationMatrix transform(path.inclusiveMatrix());
  if (!keepScale) {
    const double unit[3] = {1.0, 1.0, 1.0};
    transform.setScale(unit, MSpace::kWorld);
  }
  if (convertIt) convert(transform);
  return transform;
}

// Climbs to the nearest transform, which may be the node itself, and then one step further. For
// the shape in body|arm|armShape that is arm first, then body.
MDagPath JBuilder::parentTransformPath(const MDagPath& path) const {
  MDagPath parent = path;
  while (parent.length() > 0 && !parent.node().hasFn(MFn::kTransform)) parent.pop();
  if (parent.length() > 0) parent.pop();
  return parent;
}

bool JBuilder::isTopLevel(const MDagPath& path) const {
  const MDagPath parent = parentTransformPath(path);
  return parent.length() == 0 || parent.transform().isNull();
}

MTransformationMatrix JBuilder::localTransform(const MDagPath& path) const {
  const MTransformationMatrix own = worldTransform(path, true, convertCoordinates);
  if (isTopLevel(path)) return own;
  // The parent's scale is left out, so its effect stays in the child's position: a child at 3
  // under an unmoved parent scaled by 2 has the local position 6.
  const MTransformationMatrix parent = worldTransform(parentTransformPath(path), false, convertCoordinates);
  // Maya multiplies row vectors from the left, so the node's own matrix comes first and the
  // parent's inverse second.
  return MTransformationMatrix(own.asMatrix() * parent.asMatrixInverse());
}

Maths::Vec3<float> JBuilder::transformPosition(const MTransformationMatrix& transform) const {
  const MVector translation = transform.getTranslation(MSpace::kTransform);
  return Maths::Vec3<float>(toDistanceUnit(translation.x), toDistanceUnit(translation.y),
                            toDistanceUnit(translation.z));
}

Maths::Quat4f JBuilder::transformRotation(const MTransformationMatrix& transform) const {
  double x = 0, y = 0, z = 0, w = 1;
  transform.getRotationQuaternion(x, y, z, w);
  return Maths::Quat4f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w));
}

Maths::Vec3<float> JBuilder::transformScale(const MTransformationMatrix& transform) const {
  double scale[3];
  transform.getScale(scale, MSpace::kTransform);
  // convert leaves the scale alone, so the z mirroring shows up here as a negative sign, which
  // exportSkin counts when it decides on the winding.
  return Maths::Vec3<float>(static_cast<float>(scale[0]), static_cast<float>(scale[1]),
                            static_cast<float>(convertCoordinates ? -scale[2] : scale[2]));
}

Maths::Vec3<float> JBuilder::localPosition(const MDagPath& path) const { return transformPosition(localTransform(path)); }
Maths::Quat4f JBuilder::localRotation(const MDagPath& path) const { return transformRotation(localTransform(path)); }
Maths::Vec3<float> JBuilder::localScale(const MDagPath& path) const { return transformScale(localTransform(path)); }

// Both matrices lead from the skin's space to the reference's and carry no scale. The normal one
// has no translation either, as directions must not be moved.
MTransformationMatrix JBuilder::skinTransforms(const MDagPath& skin, const MDagPath& reference,
                                               Maths::Matrix4f& normal, Maths::Matrix4f& vertex) const {
  const MMatrix relative = worldTransform(skin, false, convertCoordinates).asMatrix() *
                           worldTransform(reference, false, convertCoordinates).asMatrixInverse();
  normal = matrixRows(relative, 3);
  normal.buildFlags(0.0f);
  vertex = normal;
  // Row 3 holds the translation, the only part of the matrix that depends on the distance unit.
  vertex[3] = Maths::Vec4<float>(toDistanceUnit(relative[3][0]), toDistanceUnit(relative[3][1]),
                                 toDistanceUnit(relative[3][2]), static_cast<float>(relative[3][3]));
  vertex.buildFlags(0.0f);
  dumpMatrix(2, "Vertex Transform", vertex, false);
  dumpMatrix(2, "Normal Transform", normal, true);
  return MTransformationMatrix(relative);
}

void JBuilder::groupMatrices(const J::Group& group, const J::Group& reference, Maths::Matrix4f& rotation,
                             Maths::Matrix4f& full) const {
  rotation.setIdentity();
  rotation.setRotation(group.orientation(reference));
  // Copied before the position is set, so that rotation stays free of translation.
  full = rotation;
  full.position(group.position(reference));
}

void JBuilder::dumpMatrix(int level, const char* title, const Maths::Matrix4f& matrix, bool rows) const {
  // A higher level needs a higher threshold: the level 2 dumps of skinTransforms appear from
  // threshold 2 on.
  if (transformDumpThreshold() < level) return;
  MAYA_INFO("Jmatrix dump(%u): '%s' ", static_cast<unsigned>(level), title);
  MAYA_INFO("\tPosition (J coords): x:%f,y:%f, z:%f", matrix[3].x, matrix[3].y, matrix[3].z);
  const Maths::Quat4f quaternion(matrix, false);
  MAYA_INFO("\tQuat: x:%f, y:%f, z:%f, w:%f", quaternion.x, quaternion.y, quaternion.z, quaternion.w);
  MAYA_INFO("\tDirection: x:%f, y:%f, z:%f", matrix[2].x, matrix[2].y, matrix[2].z);
  MAYA_INFO("\tUp: x:%f, y:%f, z:%f", matrix[1].x, matrix[1].y, matrix[1].z);
  if (!rows) return;
  for (int r = 0; r < 4; ++r) MAYA_INFO("\t[%f, %f, %f, %f]", matrix[r].x, matrix[r].y, matrix[r].z, matrix[r].w);
}
