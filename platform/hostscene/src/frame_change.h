// The change of frame from a file's axes and unit to the model's (Y up, right-handed, metres), applied to every
// transform, key, vertex and normal, so that no node carries a unit's scale.
#pragma once

#include <assimp/scene.h>

#include <string>
#include <vector>

#include "hostscene/scene.h"

namespace HostScene {

class FrameChange {
 public:
  FrameChange() = default;
  // From the linear part of a matrix that takes the file's points to the model's.
  explicit FrameChange(const aiMatrix4x4& fileToModel);

  aiMatrix4x4 transformMatrix(const aiMatrix4x4& fileTransform) const;
  Transform transform(const aiMatrix4x4& fileTransform) const;
  // From an object space laid out as the model's (metres, a camera looking down -Z with +Y up) into a file
  // node's, given as the matrix from that object space to the file node's: the file's axes and unit change on
  // the node's side only.
  Transform ownFrame(const aiMatrix4x4& fileTransform) const;
  Vec3 point(const aiVector3D& filePoint) const;
  Vec3 normal(const aiVector3D& fileNormal) const;
  Rotation rotation(const aiQuaternion& fileRotation) const;
  Vec3 scaling(const aiVector3D& fileScaling) const;
  float distance(float fileDistance) const { return fileDistance * scale_; }

 private:
  aiMatrix4x4 toModel_;
  aiMatrix4x4 toFile_;
  aiMatrix4x4 normals_;
  float scale_ = 1.0f;
  unsigned int fileAxisOf_[3] = {0, 1, 2};
};

// The axes and unit an FBX file declares in its metadata, as a matrix from its points to the model's; warns
// in `warnings` of axes or a unit it cannot use.
aiMatrix4x4 fbxFileToModel(const aiMetadata* metadata, std::vector<std::string>& warnings);

Transform toTransform(const aiMatrix4x4& matrix);

}  // namespace HostScene
