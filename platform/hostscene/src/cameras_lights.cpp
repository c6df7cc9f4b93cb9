// Cameras and lights, placed on the nodes of their names: the frame a file's camera looks along or a light
// shines along joins the node's object offset, so that the model's look down the object's -Z with +Y up.
#include <assimp/camera.h>
#include <assimp/light.h>

#include <cmath>

#include "conversion.h"

namespace HostScene {

namespace {

aiVector3D unitOr(const aiVector3D& vector, const aiVector3D& fallback) {
  float length = vector.Length();
  return length > 0.0f && std::isfinite(length) ? vector / length : fallback;
}

// The frame at `position` whose -Z is `direction` and whose +Y is as near `up` as it can be.
aiMatrix4x4 lookingFrame(const aiVector3D& position, const aiVector3D& direction, const aiVector3D& up) {
  aiVector3D z = -unitOr(direction, aiVector3D(0, 0, -1));
  aiVector3D y = up - z * (up * z);
  if (!(y.Length() > 1e-6f)) y = std::fabs(z.y) < 0.9f ? aiVector3D(0, 1, 0) - z * z.y : aiVector3D(1, 0, 0) - z * z.x;
  y = unitOr(y, aiVector3D(0, 1, 0));
  aiVector3D x = y ^ z;
  return aiMatrix4x4(x.x, y.x, z.x, position.x, x.y, y.y, z.y, position.y, x.z, y.z, z.z, position.z, 0, 0, 0, 1);
}

// The node the camera or light of that name stands on, given the frame it looks along; -1 with a warning when
// there is none.
int place(Conversion& conversion, const std::string& what, const std::string& name, const aiMatrix4x4& frame) {
  int node = findNode(conversion.scene, name);
  if (node < 0) {
    conversion.scene.warnings.push_back("The " + what + " '" + name + "' stands on no node");
    return -1;
  }
  conversion.scene.nodes[node].objectOffset = conversion.frame.ownFrame(conversion.fileOffsets[node] * frame);
  return node;
}

// The camera's own position on its node. assimp's glTF reader copies the node's translation into it, though a
// glTF camera stands at its node's origin: the node already carries it.
aiVector3D ownPosition(const Conversion& conversion, const aiCamera& camera) {
  return conversion.format == FileFormat::Gltf ? aiVector3D(0, 0, 0) : camera.mPosition;
}

float horizontalAngle(const Conversion& conversion, const aiCamera& camera, unsigned int index) {
  if (conversion.format != FileFormat::Gltf) return camera.mHorizontalFOV;
  // assimp gives a glTF camera's vertical angle times its aspect.
  float vertical = camera.mAspect > 0.0f ? camera.mHorizontalFOV / camera.mAspect : camera.mHorizontalFOV;
  const std::vector<float>& own = conversion.gltf.cameraVerticalAngles;
  if (index < own.size() && own[index] > 0.0f) vertical = own[index];
  if (!(camera.mAspect > 0.0f)) return vertical;
  return 2.0f * std::atan(camera.mAspect * std::tan(vertical / 2.0f));
}

float rangeOf(const Conversion& conversion, int node) {
  if (node < 0 || conversion.format != FileFormat::Gltf) return 0.0f;
  const aiMetadata* metadata = conversion.sources[node].node->mMetaData;
  float single = 0.0f;
  double twice = 0.0;
  if (metadata && metadata->Get("PBR_LightRange", single)) return conversion.frame.distance(single);
  if (metadata && metadata->Get("PBR_LightRange", twice)) return conversion.frame.distance(static_cast<float>(twice));
  return 0.0f;
}

bool kindOf(aiLightSourceType type, Light::Kind& kind) {
  switch (type) {
    case aiLightSource_POINT:
      kind = Light::Kind::Point;
      return true;
    case aiLightSource_SPOT:
      kind = Light::Kind::Spot;
      return true;
    case aiLightSource_DIRECTIONAL:
      kind = Light::Kind::Directional;
      return true;
    case aiLightSource_AMBIENT:
      kind = Light::Kind::Ambient;
      return true;
    default:
      return false;
  }
}

// assimp gives the colour times the intensity: the intensity is taken as the brightest component above 1.
void splitColour(const aiColor3D& given, Light& light) {
  float brightest = std::fmax(given.r, std::fmax(given.g, given.b));
  light.intensity = brightest > 1.0f ? brightest : 1.0f;
  light.colour = {given.r / light.intensity, given.g / light.intensity, given.b / light.intensity, 1.0f};
}

}  // namespace

void convertCameras(Conversion& conversion) {
  const aiScene& source = conversion.source;
  for (unsigned int i = 0; i < source.mNumCameras; ++i) {
    const aiCamera& from = *source.mCameras[i];
    Camera camera;
    camera.name = from.mName.C_Str();
    camera.horizontalAngle = horizontalAngle(conversion, from, i);
    camera.nearClip = conversion.frame.distance(from.mClipPlaneNear);
    camera.farClip = conversion.frame.distance(from.mClipPlaneFar);
    camera.aspect = from.mAspect;
    camera.orthographic = from.mOrthographicWidth > 0.0f;
    conversion.scene.cameras.push_back(camera);
    aiMatrix4x4 frame = lookingFrame(ownPosition(conversion, from), from.mLookAt, from.mUp);
    int node = place(conversion, "camera", camera.name, frame);
    if (node >= 0) conversion.scene.nodes[node].camera = static_cast<int>(i);
  }
}

void convertLights(Conversion& conversion) {
  const aiScene& source = conversion.source;
  for (unsigned int i = 0; i < source.mNumLights; ++i) {
    const aiLight& from = *source.mLights[i];
    Light light;
    light.name = from.mName.C_Str();
    if (!kindOf(from.mType, light.kind)) {
      conversion.scene.warnings.push_back("The light '" + light.name + "' is of a kind the hosts have not: not read");
      continue;
    }
    const std::vector<GltfLight>& own = conversion.gltf.lights;
    if (conversion.format == FileFormat::Gltf && i < own.size()) {
      light.colour = own[i].colour;
      light.intensity = own[i].intensity;
      if (light.kind == Light::Kind::Spot) {
        light.innerCone = own[i].innerCone;
        light.outerCone = own[i].outerCone;
      }
    } else {
      splitColour(from.mColorDiffuse, light);
      if (light.kind == Light::Kind::Spot) {
        light.innerCone = from.mAngleInnerCone;
        light.outerCone = from.mAngleOuterCone;
      }
    }
    int node = place(conversion, "light", light.name, lookingFrame(from.mPosition, from.mDirection, from.mUp));
    light.range = rangeOf(conversion, node);
    conversion.scene.lights.push_back(light);
    if (node >= 0) conversion.scene.nodes[node].light = static_cast<int>(conversion.scene.lights.size()) - 1;
  }
}

}  // namespace HostScene
