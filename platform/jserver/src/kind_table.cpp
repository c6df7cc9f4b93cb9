/*
 * Holds one static table that ties each handle type to its kernel class and brand, and searches it
 * from either side. A lookup by name goes from the class type to the kernel class; a loaded object
 * goes from its class name to the class type. Both searches are linear and return pointers into
 * the table, which stay good until the program ends. An object whose class has no row gets class
 * type 0, which recordOfKind refuses.
 */
#include "kind_table.h"

#include <cstring>

#include "jkfs/clip.h"
#include "jkkb/concept.h"
#include "jkkb/kb_slice.h"
#include "jkworld/body.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/geom.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/scope.h"

namespace J {

namespace {

// The brands come from calls, so the rows are a function's static: they are filled at the first
// lookup, not in an unspecified order among other files' statics.
const KindRow* table(unsigned int& count) {
  // Neither name can be worked out from the other: Zone is JtCell, Shader is JtSurface and Group
  // is JtMover.
  static const KindRow rows[] = {
    {"Concept", "JtConcept", JtConcept::mybrand()},
    {"Font", "JtFont", JtFont::mybrand()},
    {"FxClassSequence", "JtFxClassSequence", JtFxClassSequence::mybrand()},
    {"FxClassParticle", "JtFxClassParticle", JtFxClassParticle::mybrand()},
    {"Clip", "JtClip", JtClip::mybrand()},
    {"Bitmap", "JtBitmap", JtBitmap::mybrand()},
    {"Environment", "JtEnvironment", JtEnvironment::mybrand()},
    {"Zone", "JtCell", JtCell::mybrand()},
    {"LodHolder", "JtLodHolder", JtLodHolder::mybrand()},
    {"Transition", "JtTransition", JtTransition::mybrand()},
    {"Mesh", "JtMesh", JtMesh::mybrand()},
    {"Skin", "JtSkin", JtSkin::mybrand()},
    {"Sound", "JtSound", JtSound::mybrand()},
    {"Cluster", "JtCluster", JtCluster::mybrand()},
    {"Texture", "JtTexture", JtTexture::mybrand()},
    {"FrameTexture", "JtFrameTexture", JtFrameTexture::mybrand()},
    {"CameraTexture", "JtCameraTexture", JtCameraTexture::mybrand()},
    {"Shader", "JtSurface", JtSurface::mybrand()},
    {"Instance", "JtBody", JtBody::mybrand()},
    {"Group", "JtMover", JtMover::mybrand()},
    {"FxSourceCuboid", "JtFxSourceCuboid", JtFxSourceCuboid::mybrand()},
    {"FxInstance", "JtFxInstance", JtFxInstance::mybrand()},
    {"Camera", "JtCameraInstance", JtCameraInstance::mybrand()},
    {"Microphone", "JtMicrophone", JtMicrophone::mybrand()},
    {"Light", "JtLight", JtLight::mybrand()},
    {"ClusterInstance", "JtClusterInstance", JtClusterInstance::mybrand()},
    {"TransitionInstance", "JtTransitionInstance", JtTransitionInstance::mybrand()},
    {"SoundInstance", "JtSoundInstance", JtSoundInstance::mybrand()},
    {"Portal", "JtPortal", JtPortal::mybrand()},
    {"PortalInstance", "JtPortalInstance", JtPortalInstance::mybrand()},
    {"Region", "JtRegion", JtRegion::mybrand()},
    {"Animation", "JtAnimation", JtAnimation::mybrand()},
    {"AnimationBundle", "JtAnimationBundle", JtAnimationBundle::mybrand()},
    {"SimpleSound", "JtSimpleSound", JtSimpleSound::mybrand()},
    {"AudioEffect", "JtAudioEffect", JtAudioEffect::mybrand()},
    {"IntersectionMesh", "JtIntersectionMesh", JtIntersectionMesh::mybrand()},
    {"Geom", "JtGeom", JtGeom::mybrand()},
    {"TextureEffect", "JtTextureEffect", JtTextureEffect::mybrand()},
    {"FxClass", "JtFxClass", JtFxClass::mybrand()},
    {"FxSource", "JtFxSource", JtFxSource::mybrand()},
    {"Scope", "JtScope", JtScope::mybrand()},
    {"Playback", "JtPlayback", JtPlayback::mybrand()},
    {"Clump", "JtClump", JtClump::mybrand()},
    {"KnowledgeSlice", "JtKBSlice", JtKBSlice::mybrand()},
  };
  // Taken from the array itself, so a new row needs no count to be changed.
  count = sizeof(rows) / sizeof(rows[0]);
  return rows;
}

}  // namespace

// Matches the brand exactly. A class type that is a multiple of a row's brand, and so a kind below
// it, finds nothing unless it has a row of its own.
const KindRow* kindOfClassType(unsigned int classType) {
  unsigned int count = 0;
  const KindRow* rows = table(count);
  for (unsigned int i = 0; i < count; ++i) {
    if (rows[i].classType == classType) return &rows[i];
  }
  return nullptr;
}

// Compares whole names: "JtMesh" finds the Mesh row and "Mesh" finds none. A null name ends the
// loop before its first step, so strcmp is not given it.
const KindRow* kindOfKernelClass(const char* kernelClass) {
  unsigned int count = 0;
  const KindRow* rows = table(count);
  for (unsigned int i = 0; kernelClass && i < count; ++i) {
    if (std::strcmp(rows[i].kernelClass, kernelClass) == 0) return &rows[i];
  }
  return nullptr;
}

}  // namespace J
