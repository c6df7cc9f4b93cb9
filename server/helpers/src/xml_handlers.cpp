// The handler singletons, built while the library loads in the order in which they register: Zone, Instance,
// Camera, FxInstance, Geom, Light, Group, FxClass, FxClassParticle, FxSource, FxSourceCuboid,
// FxClassSequence, Environment, LodHolder, Clip, FrameTexture, Texture, Region, Shader, Mesh,
// IntersectionMesh, SoundInstance, Sound, Microphone, AudioEffect, SimpleSound, ClusterInstance, Portal,
// PortalInstance. Each registers itself from its constructor with the registry, which is made on first use.
#include "xml_audio.h"
#include "xml_fx.h"
#include "xml_geom.h"
#include "xml_media.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

ZoneHandler zoneHandler;
InstanceHandler instanceHandler;
CameraHandler cameraHandler;
FxInstanceHandler fxInstanceHandler;
GeomHandler geomHandler;
LightHandler lightHandler;
GroupHandler groupHandler;
FxClassHandler fxClassHandler;
FxClassParticleHandler fxClassParticleHandler;
FxSourceHandler fxSourceHandler;
FxSourceCuboidHandler fxSourceCuboidHandler;
FxClassSequenceHandler fxClassSequenceHandler;
EnvironmentHandler environmentHandler;
LodholderHandler lodholderHandler;
ClipHandler clipHandler;
FrameTextureHandler frameTextureHandler;
TextureHandler textureHandler;
RegionHandler regionHandler;
ShaderHandler shaderHandler;
MeshHandler meshHandler;
IMeshHandler iMeshHandler;
SoundInstanceHandler soundInstanceHandler;
SoundHandler soundHandler;
MicrophoneHandler microphoneHandler;
AudioEffectHandler audioEffectHandler;
SimpleSoundHandler simpleSoundHandler;
ClusterInstanceHandler clusterInstanceHandler;
PortalHandler portalHandler;
PortalInstanceHandler portalInstanceHandler;

}  // namespace

}  // namespace JServerHelpers
