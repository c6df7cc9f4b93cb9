/*
 * Carries transforms, points, normals, rotations and scalings from a file's axes and unit into the
 * model's. The constructor derives the inverse, the normal matrix, the unit scale and the axis
 * mapping once from a single matrix, and the conversions only read them. For FBX, fbxFileToModel
 * builds that matrix from the file's metadata.
 */
#include "frame_change.h"

#include <cmath>
#include <string>

namespace HostScene {

namespace {

// Without a translation, points and offsets between nodes convert by the same matrix.
aiMatrix4x4 linearPart(const aiMatrix4x4& matrix) {
  aiMatrix4x4 linear = matrix;
  linear.a4 = linear.b4 = linear.c4 = 0.0f;
  linear.d1 = linear.d2 = linear.d3 = 0.0f;
  linear.d4 = 1.0f;
  return linear;
}

int metadataInteger(const aiMetadata* metadata, const char* key, int fallback) {
  int32_t value = fallback;
  if (metadata && metadata->Get(key, value)) return value;
  return fallback;
}

double metadataReal(const aiMetadata* metadata, const char* key, double fallback) {
  float single = 0.0f;
  double twice = 0.0;
  if (metadata && metadata->Get(key, single)) return single;
  if (metadata && metadata->Get(key, twice)) return twice;
  return fallback;
}

}  // namespace

FrameChange::FrameChange(const aiMatrix4x4& fileToModel) : toModel_(linearPart(fileToModel)) {
  toFile_ = toModel_;
  toFile_.Inverse();
  normals_ = toFile_;
  normals_.Transpose();
  scale_ = static_cast<float>(std::cbrt(std::fabs(toModel_.Determinant())));
  for (unsigned int row = 0; row < 3; ++row) {
    float largest = -1.0f;
    for (unsigned int column = 0; column < 3; ++column) {
      float size = std::fabs(toModel_[row][column]);
      if (size > largest) largest = size, fileAxisOf_[row] = column;
    }
  }
}

// Goes from model to file, applies the transform and comes back. Neighbouring inverses cancel in a
// product, so converted placements still combine from parent to child.
aiMatrix4x4 FrameChange::transformMatrix(const aiMatrix4x4& fileTransform) const {
  return toModel_ * fileTransform * toFile_;
}

Transform FrameChange::transform(const aiMatrix4x4& fileTransform) const {
  return toTransform(transformMatrix(fileTransform));
}

// Only the outer side changes axes; the object's own axes, such as a camera's -Z, stay as they
// are. The unit matrix cancels the scale: 0.01 times 100 leaves 1.
Transform FrameChange::ownFrame(const aiMatrix4x4& fileTransform) const {
  aiMatrix4x4 unit;
  aiMatrix4x4::Scaling(aiVector3D(1.0f / scale_), unit);
  return toTransform(toModel_ * fileTransform * unit);
}

Vec3 FrameChange::point(const aiVector3D& filePoint) const {
  aiVector3D p = toModel_ * filePoint;
  return {p.x, p.y, p.z};
}

Vec3 FrameChange::normal(const aiVector3D& fileNormal) const {
  aiVector3D n = normals_ * fileNormal;
  float length = n.Length();
  // A zero normal stays zero instead of being divided by zero.
  if (length > 0.0f) n /= length;
  return {n.x, n.y, n.z};
}

Rotation FrameChange::rotation(const aiQuaternion& fileRotation) const {
  aiMatrix4x4 turned = transformMatrix(aiMatrix4x4(fileRotation.GetMatrix()));
  return toTransform(turned).rotation;
}

// Factors have no unit or sign to convert, only an axis: with Z up and Y front in the file, (1, 2,
// 3) becomes (1, 3, 2).
Vec3 FrameChange::scaling(const aiVector3D& fileScaling) const {
  return {fileScaling[fileAxisOf_[0]], fileScaling[fileAxisOf_[1]], fileScaling[fileAxisOf_[2]]};
}

Transform toTransform(const aiMatrix4x4& matrix) {
  aiVector3D scaling, position;
  aiQuaternion rotation;
  matrix.Decompose(scaling, rotation, position);
  Transform transform;
  transform.position = {position.x, position.y, position.z};
  transform.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
  transform.scale = {scaling.x, scaling.y, scaling.z};
  return transform;
}

aiMatrix4x4 fbxFileToModel(const aiMetadata* metadata, std::vector<std::string>& warnings) {
  int up = metadataInteger(metadata, "UpAxis", 1), upSign = metadataInteger(metadata, "UpAxisSign", 1);
  int front = metadataInteger(metadata, "FrontAxis", 2), frontSign = metadataInteger(metadata, "FrontAxisSign", 1);
  int coord = metadataInteger(metadata, "CoordAxis", 0), coordSign = metadataInteger(metadata, "CoordAxisSign", 1);
  bool usable = up >= 0 && up < 3 && front >= 0 && front < 3 && coord >= 0 && coord < 3 && up != front && up != coord &&
                front != coord;
  if (!usable) {
    warnings.push_back("The file's axes (up " + std::to_string(up) + ", front " + std::to_string(front) + ", side " +
                       std::to_string(coord) + ") are not three distinct axes: Y up is assumed");
    up = 1, front = 2, coord = 0, upSign = frontSign = coordSign = 1;
  }
  float metres = static_cast<float>(metadataReal(metadata, "UnitScaleFactor", 1.0) * 0.01);
  // The negated comparison also catches NaN.
  if (!(metres > 0.0f) || !std::isfinite(metres)) {
    warnings.push_back("The file's unit is not a positive length: centimetres are assumed");
    metres = 0.01f;
  }
  aiMatrix4x4 axes;
  // A new aiMatrix4x4 is the identity, so its diagonal must be cleared or swapped axes would keep
  // stray ones.
  for (unsigned int row = 0; row < 3; ++row) axes[row][row] = 0.0f;
  axes[0][coord] = coordSign < 0 ? -metres : metres;
  axes[1][up] = upSign < 0 ? -metres : metres;
  axes[2][front] = frontSign < 0 ? -metres : metres;
  return axes;
}

}  // namespace HostScene
