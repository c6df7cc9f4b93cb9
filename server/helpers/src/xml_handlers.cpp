// The handler singletons, built while the library loads in the order in which they register: Zone, Instance,
// Camera, FxInstance, Geom, Light, Group, FxClass, FxClassParticle, FxSource, FxSourceCuboid,
// FxClassSequence, Environment, LodHolder, Clip, FrameTexture, Texture, Region, Shader, Mesh,
// IntersectionMesh, SoundInstance, Sound, Microphone, AudioEffect, SimpleSound, ClusterInstance, Portal,
// PortalInstance. Each registers itself from its constructor with the registry, which is made on first use.
#include "xml_geom.h"
#include "xml_media.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

ZoneHandler zoneHandler;
InstanceHandler instanceHandler;
CameraHandler cameraHandler;
GeomHandler geomHandler;
LightHandler lightHandler;
GroupHandler groupHandler;
LodholderHandler lodholderHandler;
ClipHandler clipHandler;
FrameTextureHandler frameTextureHandler;
TextureHandler textureHandler;
RegionHandler regionHandler;
ShaderHandler shaderHandler;
MeshHandler meshHandler;
IMeshHandler iMeshHandler;
ClusterInstanceHandler clusterInstanceHandler;
PortalHandler portalHandler;
PortalInstanceHandler portalInstanceHandler;

}  // namespace

}  // namespace JServerHelpers
