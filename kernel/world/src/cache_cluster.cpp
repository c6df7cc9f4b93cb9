/*
 * Draws geoms attached to the numbered items of a cluster, each under its item's matrix.
 * ClusterDrawList turns a geom map into drawable entries and keeps their holders; CacheCluster
 * draws the cluster's own map and owns the matrices its joints need, while CacheClusterInstance
 * adds the attachments of one instance after the base class has drawn the body. Matrices travel as
 * handles into the engine's pool. The lists are built on construction and again from render, when
 * the cluster is marked changed or the instance's attachment counter has moved.
 */
#include "jkworld/cache_cluster.h"

#include "jdraw/driver_types.h"
#include "jdraw/renderer.h"
#include "jkworld/cluster.h"
#include "jkworld/skin.h"
#include "jkworld/transition.h"
#include "jmaths/maths_manager.h"
#include "jutils/log.h"

namespace {

// Clusters that attach clusters build their renderables inside one another; a chain this deep is a cycle.
const unsigned int kMostNesting = 16;
// Shared by all lists and raised only while renderables are created, because creating one for an
// attached cluster enters ClusterDrawList::build again. It has no lock, so lists must be built by
// one thread at a time.
unsigned int nesting = 0;
// The renderer's palette.
const unsigned int kMostJoints = 256;

JFastMaths::MathsManager* engine() { return JFastMaths::MathsManager::theMathsManager(); }

// A slot of the engine's pool; the handle that stands for none stays taken, unused.
uint16_t takeMatrix() {
  const JFastMaths::MatrixHandle handle = engine()->allocMatrix();
  return handle != CacheCluster::kNone ? handle : engine()->allocMatrix();
}

// The handle is reset so that freeing it twice does nothing the second time.
void freeMatrix(uint16_t& handle) {
  if (handle != CacheCluster::kNone) engine()->freeMatrix(handle);
  handle = CacheCluster::kNone;
}

void logError(int line, const char* format, unsigned int value) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line, format, value);
}

}  // namespace

unsigned int jtJointCount(const JtGeom& geom) {
  if (jtIsKindOf<JtSkin>(geom)) return static_cast<const JtSkin&>(geom).jointCount();
  if (jtIsExactly<JtTransition>(geom) || jtIsExactly<JtLodHolder>(geom)) {
    return static_cast<const JtTransition&>(geom).jointCount();
  }
  return 0;
}

// ClusterDrawList ----------------------------------------------------------------------------------------

void ClusterDrawList::build(JtGeomCache* cache, const JtGeomMap& map, unsigned int itemCount) {
  // Clearing comes before the depth test, so a refused build leaves an empty list, which draws
  // nothing.
  clear();
  if (nesting >= kMostNesting) {
    logError(__LINE__, "cluster not drawn: clusters nest deeper than %u", kMostNesting);
    return;
  }
  ++nesting;
  Utils::Vector<unsigned int> joints;
  for (unsigned int i = 0; i < map.geomCount(); ++i) {
    const JtProtector<JtGeom> geom(map.geom(i).demand());
    const bool visible = geom.valid() && (geom->caps() & JtGeomCaps::kVisible) != 0;
    GeomHolder* holder = visible ? cache->getGeomHolder(map.geom(i)) : nullptr;
    if (holder) holder->createRenderable();
    // A geom that is not drawn still takes a place, as a null holder with 0 joints, so that an
    // attachment's geom number indexes both arrays.
    holders_.add(Utils::Ref<GeomHolder>(holder));
    joints.add(visible ? jtJointCount(*geom) : 0u);
  }
  --nesting;
  for (unsigned int i = 0; i < map.itemCount(); ++i) {
    const JtClusterGeomItem& attachment = *map.item(i);
    if (attachment.geom >= holders_.count() || !holders_[attachment.geom] ||
        !holders_[attachment.geom]->hasRenderable()) {
      continue;
    }
    const unsigned int count = joints[attachment.geom];
    if (count > kMostJoints) {
      logError(__LINE__, "cluster attachment not drawn: the geom on item %u has more joints than a palette holds",
               attachment.transform);
      continue;
    }
    // Subtracting instead of adding avoids wrap-around, and the first test keeps the difference
    // from going below zero. With 10 items, a geom of 3 joints on item 8 is refused, as only items
    // 8 and 9 are left.
    if (attachment.transform >= itemCount || count > itemCount - attachment.transform) {
      logError(__LINE__, "cluster attachment not drawn: the joints of the geom on item %u run past the last item",
               attachment.transform);
      continue;
    }
    entries_.add(Entry{attachment.transform, attachment.geom, static_cast<uint16_t>(count)});
  }
}

void ClusterDrawList::clear() {
  entries_.clear();
  holders_.clear();
}

void ClusterDrawList::bodyRemoved(CacheBody* body) const {
  for (unsigned int i = 0; i < holders_.count(); ++i) {
    if (holders_[i]) holders_[i]->bodyRemoved(body);
  }
}

// CacheCluster -------------------------------------------------------------------------------------------

CacheCluster::CacheCluster(JtGeomCache* cache, JtCluster& cluster)
    : CacheGeom(cache, JtOIDRef<JtGeom>(cluster.JtStorableBase::self())) {
  build(cluster);
}

CacheCluster::~CacheCluster() { clear(); }

void CacheCluster::build(JtCluster& cluster) {
  clear();
  cluster.box();
  // Without this, render would rebuild the cluster on each draw.
  cluster.clearChangedRenderable();
  // The handles come first: takeJoints sizes its slots by their number and reads the rest matrices
  // through them.
  for (unsigned int i = 0; i < cluster.itemCount(); ++i) itemHandles_.add(cluster.item(i)->flattenMatrixValue());
  draws_.build(cache_, cluster.geomMap(), cluster.itemCount());
  for (unsigned int i = 0; i < draws_.count(); ++i) takeJoints(draws_.entry(i).item, draws_.entry(i).joints);
}

// Each joint item gets its two stored matrices once, the rest inverse taken from the item's present matrix.
void CacheCluster::takeJoints(unsigned int first, unsigned int count) {
  if (count == 0) return;
  // Made only once a geom has joints, so an empty joints_ tells render that no palette is needed.
  // There is a slot for each item, joint or not.
  if (joints_.count() == 0) joints_.sizeTo(itemHandles_.count());
  for (unsigned int item = first; item < first + count; ++item) {
    JointSlot& slot = joints_[item];
    // Geoms may share joints: runs of 4 from item 2 and from item 4 both use items 4 and 5, whose
    // matrices must not be taken twice.
    if (slot.restInverse != kNone) continue;
    slot.restInverse = takeMatrix();
    slot.palette = takeMatrix();
    Maths::Matrix4f rest;
    engine()->loadMatrix(itemHandles_[item]);
    engine()->getMatrix(rest);
    engine()->setMatrix(rest.invert());
    engine()->storeMatrix(slot.restInverse);
  }
}

void CacheCluster::clear() {
  draws_.clear();
  // The matrices belong to the engine's pool and have to be handed back before the slots that name
  // them are dropped.
  for (unsigned int i = 0; i < joints_.count(); ++i) {
    freeMatrix(joints_[i].restInverse);
    freeMatrix(joints_[i].palette);
  }
  joints_.clear();
  itemHandles_.clear();
}

// The instance's own matrix is preferred; without an instance, a transform or a handle, the item
// stays where the cluster has it.
uint16_t CacheCluster::placement(const JtClusterInstance* instance, unsigned int item) const {
  const JtClusterTransform* transform = instance ? instance->transform(item) : nullptr;
  return transform && transform->flattenMatrixValue() != kNone ? transform->flattenMatrixValue() : itemHandles_[item];
}

void CacheCluster::computePalettes(const JtClusterInstance* instance) {
  // Without an instance the items stand at rest, where the inverse rest matrix times the placement
  // is the identity; it is set once and stored into each palette slot below.
  if (!instance) {
    Maths::Matrix4f identity;
    identity.setIdentity();
    engine()->setMatrix(identity);
  }
  for (unsigned int item = 0; item < joints_.count(); ++item) {
    const JointSlot& slot = joints_[item];
    if (slot.palette == kNone) continue;
    if (instance) {
      // A palette matrix holds the movement away from rest: an item at x = 5 when the cluster was
      // built and at x = 7 now gives a shift of 2.
      engine()->multiplyMatrices(slot.restInverse, placement(instance, item), slot.palette);
    } else {
      engine()->storeMatrix(slot.palette);
    }
  }
}

void CacheCluster::render(CacheBody* body, unsigned int, const JtFadeData* fade, bool clip) {
  // A cluster attached to another cluster is drawn for the outer one's instance, whose transforms are not its own.
  JtBody* placed = body ? body->body() : nullptr;
  const JtClusterInstance* instance = placed && jtIsKindOf<JtClusterInstance>(*placed) && placed->geom() == geom()
                                          ? static_cast<const JtClusterInstance*>(placed)
                                          : nullptr;
  if (instance) instance->upToDate();
  // Only a resident geom is checked for changes; otherwise the lists already built are drawn.
  if (geom().resident()) {
    JtProtector<JtCluster> cluster(geom().demand());
    if (cluster.valid() && cluster->changedRenderable()) build(*cluster);
  }
  // Has to follow the possible rebuild, which frees the old palette matrices and takes new ones.
  if (joints_.count() > 0) computePalettes(instance);
  Draw::Renderer* renderer = cache_->renderer();
  for (unsigned int i = 0; i < draws_.count(); ++i) {
    const ClusterDrawList::Entry& entry = draws_.entry(i);
    renderer->pushMatrixCopy(Draw::kModelMatrix);
    renderer->multMatrixHandle(Draw::kModelMatrix, placement(instance, entry.item));
    if (joints_.count() > 0) {
      // Set for entries without joints too, so that the count of the entry drawn before does not
      // linger.
      renderer->setRenderOption(entry.joints);
      for (unsigned int j = 0; j < entry.joints; ++j) {
        // Palette places start at 0 for each entry: 3 joints on item 12 put items 12, 13 and 14 in
        // places 0, 1 and 2. The build allows at most 256 joints, so j fits an unsigned char.
        renderer->setPaletteMatrix(static_cast<unsigned char>(j), joints_[entry.item + j].palette);
      }
    }
    draws_.holder(entry.geom)->render(body, entry.item, fade, true, clip);
    renderer->popMatrix(Draw::kModelMatrix);
  }
}

CacheGeom* JtCluster::createRenderable(JtGeomCache* cache) { return new CacheCluster(cache, *this); }

CacheBody* JtClusterInstance::createRenderable(JtGeomCache* cache) {
  // An instance keeps one cache object; a later call gets the same one back.
  if (jtHoldsObject(cacheObject())) return static_cast<CacheBody*>(cacheObject());
  CacheBody* made = new CacheClusterInstance(this, cache);
  cacheObject(made);
  return made;
}

// CacheClusterInstance -----------------------------------------------------------------------------------

CacheClusterInstance::CacheClusterInstance(JtClusterInstance* instance, JtGeomCache* cache)
    : CacheBody(instance, cache) {
  build();
}

CacheClusterInstance::~CacheClusterInstance() {
  // The holders are told while the lists still exist; the base destructor does the same for the
  // body's own geom.
  draws_.bodyRemoved(this);
  extraDraws_.bodyRemoved(this);
}

JtClusterInstance& CacheClusterInstance::instance() const { return *static_cast<JtClusterInstance*>(body()); }

void CacheClusterInstance::build() {
  attachmentCounter_ = instance().attachmentCounter();
  draws_.build(cache_, instance().geomMap(), instance().transformCount());
  extraDraws_.build(cache_, instance().extras(), instance().transformCount());
}

void CacheClusterInstance::render(bool pop, bool clip) {
  // The pop is held back so that the attachments are placed relative to the body's matrix, which
  // is popped at the end if the caller asked.
  CacheBody::render(false, clip);
  JtClusterInstance& placed = instance();
  placed.upToDate();
  if (attachmentCounter_ != placed.attachmentCounter()) build();
  renderList(draws_, clip);
  renderList(extraDraws_, clip);
  if (pop) cache_->renderer()->popMatrix(Draw::kModelMatrix);
}

void CacheClusterInstance::renderList(const ClusterDrawList& list, bool clip) {
  JtClusterInstance& placed = instance();
  Draw::Renderer* renderer = cache_->renderer();
  for (unsigned int i = 0; i < list.count(); ++i) {
    const ClusterDrawList::Entry& entry = list.entry(i);
    GeomHolder* holder = list.holder(entry.geom);
    // Geoms with joints are passed over, because this path sets no palette for them.
    if (entry.joints > 0 || holder->jointCount() > 0) continue;
    renderer->pushMatrixCopy(Draw::kModelMatrix);
    renderer->multMatrixHandle(Draw::kModelMatrix, placed.transform(entry.item)->flattenMatrixValue());
    holder->render(this, entry.item, nullptr, true, clip);
    renderer->popMatrix(Draw::kModelMatrix);
  }
}
