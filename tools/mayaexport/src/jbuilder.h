// The scene builder: the settings of one export, and the export pass over the open Maya scene; with the
// builder's conversions of Maya transforms into engine positions, rotations, scales and matrices, and its
// questions about the scene's nodes and names.
#pragma once

#include <vector>

#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/group.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MDistance.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MFnIkHandle.h"
#include "mayaapi/MFnSkinCluster.h"
#include "mayaapi/MPlug.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/MStringArray.h"
#include "mayaapi/MTime.h"
#include "mayaapi/MTransformationMatrix.h"

namespace HostCommon {
class ProgressBar;
}

// The log level of the category "exporter" when the program started, up to which transform dumps print.
int transformDumpThreshold();
void readTransformDumpThreshold();

class JBuilder {
 public:
  // What a level-of-detail name is: a mesh level, a skin level or neither.
  enum LodKind { kLodMesh = 0, kLodSkin = 1, kLodNone = 2 };

  // Keeps the name and splits it into the scene's folder (with its separator) and base name.
  void setMayaFile(const MString& name);
  void setAnimationQuality(int quality, bool frameSampling);
  void setTextureDirectories(const MStringArray& directories) { textureDirectories = directories; }

  // The export pass: success, or failure (1).
  MStatus exportScene();

  // Transforms.
  MTransformationMatrix worldTransform(const MDagPath& path, bool keepScale, bool convert) const;
  MDagPath parentTransformPath(const MDagPath& path) const;
  bool isTopLevel(const MDagPath& path) const;
  MTransformationMatrix localTransform(const MDagPath& path) const;
  Maths::Vec3<float> localPosition(const MDagPath& path) const;
  Maths::Quat4f localRotation(const MDagPath& path) const;
  Maths::Vec3<float> localScale(const MDagPath& path) const;
  Maths::Vec3<float> transformPosition(const MTransformationMatrix& transform) const;
  Maths::Quat4f transformRotation(const MTransformationMatrix& transform) const;
  Maths::Vec3<float> transformScale(const MTransformationMatrix& transform) const;
  MTransformationMatrix skinTransforms(const MDagPath& skin, const MDagPath& reference, Maths::Matrix4f& normal,
                                       Maths::Matrix4f& vertex) const;
  void groupMatrices(const J::Group& group, const J::Group& reference, Maths::Matrix4f& rotation,
                     Maths::Matrix4f& full) const;
  void dumpMatrix(int level, const char* title, const Maths::Matrix4f& matrix, bool rows) const;

  // Scene queries.
  bool isVisible(const MDagPath& path) const;
  MPlugArray sourcePlugs(const MFnDependencyNode& node, const MString& plug) const;
  MObject sourceNode(const MFnDependencyNode& node, const MString& plug) const;
  // The skin cluster that deforms the mesh; without object when there is none.
  MFnSkinCluster findSkinCluster(const MObject& mesh) const;
  LodKind parseLodName(const MString& name, MString& holder, int& level, bool& shape) const;
  bool isLodShape(const MString& name, LodKind kind, MString& holder, int& level) const;
  bool isCollideBoxName(const MString& name) const;
  // Whether a translate or rotate channel of the path's transform is driven, or an IK handle moves it.
  bool isAnimated(const MDagPath& path) const;
  bool isIkControlled(const MDagPath& path) const;
  bool isInIkChain(const MFnIkHandle& handle, const MDagPath& path) const;
  // The key times of the animation curves that drive the translate or rotate channels.
  void collectTranslateKeyTimes(const MFnDependencyNode& transform, std::vector<MTime>& times) const;
  void collectRotateKeyTimes(const MFnDependencyNode& transform, std::vector<MTime>& times) const;
  // Keeps the times ascending and unique; negative times are left out.
  void insertKeyTime(const MTime& time, std::vector<MTime>& times) const;
  bool findHeartText(const MString& name, int& position) const;
  bool isHeartName(const MString& name, bool& relative) const;

  bool convertCoordinates = true;
  bool buildJointBones = false;
  int jointsPerVertex = 4;
  MDistance::Unit distanceUnit = MDistance::kMeters;
  MString mayaFile;
  MString outputFile;
  MString workingDirectory;
  MString sceneDirectory;
  MString sceneBaseName;
  MString zoneName;
  bool exportCameras = true;
  bool exportLights = true;
  bool noTextures = false;
  int jointsPerSkin = -1;
  int animationQuality = 2;
  bool frameSampling = false;
  MStringArray textureDirectories;
  // Shows the walk's progress when set; the caller's.
  HostCommon::ProgressBar* progressBar = nullptr;

 private:
  float toDistanceUnit(double centimetres) const;
  // Negates z of the translation and z and w of the rotation.
  void convert(MTransformationMatrix& transform) const;
  bool anyDriven(const MFnDependencyNode& transform, const char* const channels[3]) const;
  void collectKeyTimes(const MFnDependencyNode& transform, const char* const channels[3],
                       std::vector<MTime>& times) const;
};
