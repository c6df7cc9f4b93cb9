/*
 * Gives the handle kinds their classType, cast and find from one macro, so that each kind takes a
 * single line pairing it with its kernel class. classType turns the kernel class's name into a
 * brand through the kind table. cast and find pass that brand to the shared lookups, which test an
 * object's type against it or search for a name under its kernel class.
 */
#include "jserver/kinds.h"

#include "jkworld/mover.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/font.h"
#include "jserver/imesh.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "kind_lookup.h"
#include "kind_table.h"

namespace J {

namespace {

// Gives 0 when the table has no row of that name. isKindOf is false for class type 0, so the cast
// of such a kind gives an empty handle.
unsigned int classTypeOf(const char* kernelClass) {
  const KindRow* kind = kindOfKernelClass(kernelClass);
  return kind ? kind->classType : 0;
}

}  // namespace

// #kernelClass makes the name a string, which the compiler does not check: it has to match the
// table's text letter for letter. The static searches the table once for each kind, on the first
// call, and later calls return the kept brand.
#define J_KIND_DEFINITIONS(Kind, kernelClass)                                                               \
  unsigned int Kind::classType() {                                                                         \
    static const unsigned int type = classTypeOf(#kernelClass);                                            \
    return type;                                                                                           \
  }                                                                                                        \
  Kind Kind::cast(const ObjectBase& object) { return castTo<Kind>(object); }                               \
  Kind Kind::find(const char* name, const Database& database) { return findOf<Kind>(name, database); }

// For example, Zone pairs with JtCell: Zone::classType() looks up "JtCell" and returns
// JtCell::mybrand(), and Zone::cast accepts objects whose type is a multiple of it.
J_KIND_DEFINITIONS(Font, JtFont)
J_KIND_DEFINITIONS(FxClassSequence, JtFxClassSequence)
J_KIND_DEFINITIONS(FxClassParticle, JtFxClassParticle)
J_KIND_DEFINITIONS(Clip, JtClip)
J_KIND_DEFINITIONS(Bitmap, JtBitmap)
J_KIND_DEFINITIONS(Environment, JtEnvironment)
J_KIND_DEFINITIONS(Zone, JtCell)
J_KIND_DEFINITIONS(LodHolder, JtLodHolder)
J_KIND_DEFINITIONS(Transition, JtTransition)
J_KIND_DEFINITIONS(Mesh, JtMesh)
J_KIND_DEFINITIONS(Skin, JtSkin)
J_KIND_DEFINITIONS(Sound, JtSound)
J_KIND_DEFINITIONS(Cluster, JtCluster)
J_KIND_DEFINITIONS(Texture, JtTexture)
J_KIND_DEFINITIONS(FrameTexture, JtFrameTexture)
J_KIND_DEFINITIONS(CameraTexture, JtCameraTexture)
J_KIND_DEFINITIONS(Shader, JtSurface)
J_KIND_DEFINITIONS(Instance, JtBody)
J_KIND_DEFINITIONS(Group, JtMover)
J_KIND_DEFINITIONS(FxSourceCuboid, JtFxSourceCuboid)
J_KIND_DEFINITIONS(FxInstance, JtFxInstance)
J_KIND_DEFINITIONS(Camera, JtCameraInstance)
J_KIND_DEFINITIONS(Microphone, JtMicrophone)
J_KIND_DEFINITIONS(Light, JtLight)
J_KIND_DEFINITIONS(ClusterInstance, JtClusterInstance)
J_KIND_DEFINITIONS(TransitionInstance, JtTransitionInstance)
J_KIND_DEFINITIONS(SoundInstance, JtSoundInstance)
J_KIND_DEFINITIONS(Portal, JtPortal)
J_KIND_DEFINITIONS(PortalInstance, JtPortalInstance)
J_KIND_DEFINITIONS(Region, JtRegion)
J_KIND_DEFINITIONS(Animation, JtAnimation)
J_KIND_DEFINITIONS(AnimationBundle, JtAnimationBundle)
J_KIND_DEFINITIONS(SimpleSound, JtSimpleSound)
J_KIND_DEFINITIONS(AudioEffect, JtAudioEffect)
J_KIND_DEFINITIONS(IntersectionMesh, JtIntersectionMesh)
J_KIND_DEFINITIONS(Geom, JtGeom)
J_KIND_DEFINITIONS(TextureEffect, JtTextureEffect)
J_KIND_DEFINITIONS(FxClass, JtFxClass)
J_KIND_DEFINITIONS(FxSource, JtFxSource)
J_KIND_DEFINITIONS(Scope, JtScope)
J_KIND_DEFINITIONS(Playback, JtPlayback)

}  // namespace J
