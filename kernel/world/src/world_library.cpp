// The start-up unit of the world library. Objects of one unit are made in the order they are defined here and
// destroyed in the reverse order, which is the order the library's load and unload follow: the store's
// container instances the library uses (whose registrations are the store's own, one per process), the log
// categories, the list of active path seeds, the world, the meta-record containers and the registrations of
// the world classes.
#include "jkworld/world_library.h"

#include "jkstore/btree.h"
#include "jkstore/btree_node.h"
#include "jkstore/class_factory.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_pointer.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/volume_root_entry.h"
#include "jkworld/body.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "jutils/log.h"

namespace {

JtWorldLibraryObserver observer = nullptr;

std::vector<std::string>& record() {
  static std::vector<std::string> steps;
  return steps;
}

// A store container instance that the library uses, named by its name accessor, which computes and keeps
// the registered name; the registration itself is the store's, one per process.
template <class T>
class Instance {
 public:
  Instance() : name_(T::thisClassName()) { jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "container", name_); }
  ~Instance() { jtWorldLibraryEvent(JtWorldLibraryEvent::kUnmade, "container", name_); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

 private:
  String name_;
};

int fetchCategory(const char* name) {
  const int index = Utils::Log::theLog()->getCategory(name);
  jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "category", String(name));
  return index;
}

class PathSeedList {
 public:
  PathSeedList() { jtWorldLibraryEvent(JtWorldLibraryEvent::kMade, "list", String("active path seeds")); }
  ~PathSeedList() {
    jtWorldLibraryEvent(JtWorldLibraryEvent::kUnmade, "list", String("active path seeds"));
    seeds.purge();
  }
  PathSeedList(const PathSeedList&) = delete;
  PathSeedList& operator=(const PathSeedList&) = delete;

  Utils::Vector<JtActivePathSeed*> seeds;
};

typedef BTreeNode<OID, JtOIDiRef, 0> IndexNode;

// 1. The store's container instances.
const Instance<SIntervalSet<unsigned int>> kIntervalSet;
const Instance<StreamableOrderedVector<VolumeRootEntry>> kRootEntries;
const Instance<StreamableOrderedVector<OID>> kOrderedOids;
const Instance<StreamableVector<JtOIDiRef>> kIndexedRefs;
const Instance<StreamableVector<JtOIDRef<IndexNode>>> kNodeRefs;
const Instance<IndexNode> kIndexNode;
const Instance<BTree<OID, JtOIDiRef, 0>> kIndexTree;
const Instance<StreamableOrderedVector<JtOIDiRef>> kOrderedIndexedRefs;

// 2. The "sound" categories of the sound instances, the simple sounds and the sound cache.
const int kSoundInstancesCategory = fetchCategory("sound");
const int kSimpleSoundsCategory = fetchCategory("sound");
const int kSoundCacheCategory = fetchCategory("sound");

// 3. The active path seeds.
PathSeedList pathSeeds;

// 4. The category shared by the library's messages.
const int kWorldCategory = fetchCategory("world");

}  // namespace

// 5. The world.
JtWorld JtWorld::theWorld_;

namespace {

// 6. The meta-record containers.
const Instance<StreamableOrderedVector<POS<WNMInfo>>> kMetaRecords;
const Instance<PS<WNMInfo>> kMetaRecordPointer;
const Instance<POS<WNMInfo>> kMetaRecordOrderedPointer;

}  // namespace

// 7. The world classes.
JT_WORLD_REGISTRATION(JtTransition)
JT_WORLD_REGISTRATION(JtTransitionInstance)
JT_WORLD_REGISTRATION(JtEnvironment)
JT_WORLD_REGISTRATION(JtTexture)
JT_WORLD_REGISTRATION(JtFrameTexture)
JT_WORLD_REGISTRATION(JtCameraTexture)
JT_WORLD_REGISTRATION(JtSurface)
JT_WORLD_REGISTRATION(JtSkin)
JT_WORLD_REGISTRATION(JtScope)
JT_WORLD_REGISTRATION(JtRegion)
JT_WORLD_REGISTRATION(JtPortal)
JT_WORLD_REGISTRATION(JtPortalInstance)
JT_WORLD_REGISTRATION(JtMover)
JT_WORLD_REGISTRATION(JtMesh)
JT_WORLD_REGISTRATION(JtCluster)
JT_WORLD_REGISTRATION(JtLodHolder)
JT_WORLD_REGISTRATION(JtLight)
JT_WORLD_REGISTRATION(JtFxSourceCuboid)
JT_WORLD_REGISTRATION(JtFxInstance)
JT_WORLD_REGISTRATION(JtFxClassParticle)
JT_WORLD_REGISTRATION(JtFxClassSequence)
JT_WORLD_REGISTRATION(JtCell)
JT_WORLD_REGISTRATION(JtCameraInstance)
JT_WORLD_REGISTRATION(JtBody)
JT_WORLD_REGISTRATION(JtBitmap)
JT_WORLD_REGISTRATION(JtFont)
JT_WORLD_REGISTRATION(JtClusterInstance)
JT_WORLD_REGISTRATION(JtAnimation)
JT_WORLD_REGISTRATION(JtPlayback)
JT_WORLD_REGISTRATION(JtAnimationBundle)
JT_WORLD_REGISTRATION(JtSampleIterator)
JT_WORLD_REGISTRATION(JtSound)
JT_WORLD_REGISTRATION(JtSoundInstance)
JT_WORLD_REGISTRATION(JtMicrophone)
JT_WORLD_REGISTRATION(JtClump)
JT_WORLD_REGISTRATION(JtClumpTree)
JT_WORLD_REGISTRATION(JtSimpleSound)
JT_WORLD_REGISTRATION(JtAudioEffect)
JT_WORLD_REGISTRATION(JtIntersectionMesh)

int jtWorldLogCategory() { return kWorldCategory; }

int jtSoundLogCategory(JtSoundUnit unit) {
  switch (unit) {
    case JtSoundUnit::kSoundInstances:
      return kSoundInstancesCategory;
    case JtSoundUnit::kSimpleSounds:
      return kSimpleSoundsCategory;
    case JtSoundUnit::kSoundCache:
      return kSoundCacheCategory;
  }
  return kSoundInstancesCategory;
}

Utils::Vector<JtActivePathSeed*>& jtActivePathSeeds() { return pathSeeds.seeds; }

void jtWorldLibraryEvent(JtWorldLibraryEvent event, const char* kind, const String& name) {
  std::string step(event == JtWorldLibraryEvent::kMade ? "+" : "-");
  step += kind;
  step += ' ';
  step += static_cast<const char*>(name);
  record().push_back(step);
  if (observer) observer(step.c_str());
}

const std::vector<std::string>& jtWorldLibraryRecord() { return record(); }

void jtWorldLibraryObserver(JtWorldLibraryObserver told) { observer = told; }
