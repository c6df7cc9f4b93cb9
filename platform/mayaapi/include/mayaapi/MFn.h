// The kinds of node and of function set, by the numbers of this API version: an object answers hasFn for its
// own kind and for every kind it derives from.
#pragma once

class MFn {
 public:
  enum Type {
    kInvalid = 0,
    kBase = 1,
    kNamedObject = 2,
    kDependencyNode = 4,
    kAnimCurve = 7,
    kBlendColors = 31,
    kWorld = 105,
    kDagNode = 107,
    kTransform = 109,
    kIkEffector = 118,
    kIkHandle = 119,
    kJoint = 120,
    kPlugin = 140,
    kCamera = 244,
    kMesh = 290,
    kLight = 296,
    kAmbientLight = 303,
    kDirectionalLight = 308,
    kPointLight = 309,
    kSpotLight = 310,
    kGeometryFilter = 343,
    kWeightGeometryFilter = 370,
    kPolyModifier = 386,
    kPolyTweak = 397,
    kPolyTriangulate = 408,
    kPolyNormal = 413,
    kShadingEngine = 320,
    kPhong = 360,
    kLambert = 362,
    kPluginDependNode = 442,
    kSet = 459,
    kFileTexture = 483,
    kMeshPolygonComponent = 548,
    kSkinClusterFilter = 665,
    kPolyMesh = 686
  };
};
