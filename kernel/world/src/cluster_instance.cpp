/*
 * Places one shared cluster under a mover, giving this instance its own pose, playback bindings
 * and attachments. Setters change single transforms and leave a mark in the status word; the
 * per-frame update and ray queries then call upToDate, which recomputes all transforms, parents
 * before children, only when that mark asks for it. The status word holds flags until a playback
 * is bound, and a world generation from then on, so code must check animated() before reading it.
 * Boxes and ray hits are worked out from the cluster's attachments and this instance's matrices.
 */
#include <vector>

#include "jkstore/dstream.h"
#include "jkworld/cluster.h"
#include "jkworld/intersection.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/world.h"
#include "jutils/log.h"
#include "jutils/result.h"

JT_WORLD_REGISTER_PACKED(JtClusterInstance)

namespace {

// Matrix flags under which lengths may change. With none of them set, a ray taken into local space
// keeps its length and rayIntersect skips the rescaling of limits.
const uint32_t kScaling = Maths::kUniformlyScaled | Maths::kNonUniformlyScaled | Maths::kSkewed;


// Makes the ray's direction a unit and gives its former length: distances along the ray of a unit
// direction carried through an affine matrix grow by that factor, so limits stay finite where they were.
float unitDirection(Maths::Rayf& ray) {
  Maths::Vec3<float> direction = ray.direction();
  const float stretch = direction.modulus();
  ray.direction(direction.normalize());
  return stretch;
}

// The text goes through "%s", so a percent sign in a message is printed and not read as a format.
void logError(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line, "%s", text);
}

}  // namespace

JtClusterInstance::JtClusterInstance() : attachmentCounter_(0), status_(0), animated_(0) {}

JtClusterInstance::JtClusterInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtCluster>& cluster)
    : JtBody(mover, JtOIDRef<JtGeom>(cluster)), attachmentCounter_(0), status_(0), animated_(0) {
  // Pins the cluster before initTransforms, which does nothing when there is no cluster.
  cluster_ = JtProtector<JtCluster>(cluster.demand());
  initTransforms();
}

// Leaves the transforms empty: unpack fills them from the stream and loaded then ties them to the
// cluster.
JtClusterInstance::JtClusterInstance(JtRegBlank* blank)
    : JtBody(blank), attachmentCounter_(0), status_(0), animated_(0) {}

// Every transform starts on its item's matrix; 0x20 marks the transforms that carry geoms or have a
// descendant that does, found from the last item up since parents come first.
void JtClusterInstance::initTransforms() {
  JtCluster* owner = cluster();
  if (!owner) return;
  owner->box();
  transforms_.sizeTo(owner->itemCount());
  for (unsigned int i = 0; i < transforms_.count(); ++i) {
    JtClusterTransform& t = transforms_[i];
    // A transform that owns its matrix is an override, for instance one read from a stream, and
    // must not be pointed back at the cluster's shared matrix.
    if ((t.flags() & JtClusterTransform::kOwnsMatrix) == 0) t.flattenMatrixValue(owner->item(i)->flattenMatrixValue());
  }
  for (unsigned int i = transforms_.count(); i-- > 0;) {
    JtClusterTransform& t = transforms_[i];
    t.addFlags(JtClusterTransform::kSetUp);
    unsigned int first = 0, end = 0, ownFirst = 0, ownEnd = 0;
    owner->geomMap().getGeomItems(i, first, end);
    geomMap_.getGeomItems(i, ownFirst, ownEnd);
    // The flag test lets a mark climb. With the chain 0, 1, 2 and a geom on 2 only, step 2 marks 2
    // and 1; step 1 has no geoms but finds its mark and passes it to 0.
    if (first == end && ownFirst == ownEnd && (t.flags() & JtClusterTransform::kCarriesGeoms) == 0) continue;
    t.addFlags(JtClusterTransform::kCarriesGeoms);
    const unsigned short parent = owner->item(i)->parent();
    if (parent < i) transforms_[parent].addFlags(JtClusterTransform::kCarriesGeoms);
  }
}

// Overrides and bindings ---------------------------------------------------------------------------------

unsigned int JtClusterInstance::transform(unsigned int index, const CompressedTransform& value) {
  // The index is not tested here, so the caller must keep it below the transform count.
  JtClusterTransform& t = transforms_[index];
  // True unless the transform is set up and known to carry no geoms. Moving such an empty branch
  // cannot change the box, so neither the box nor the carrier is touched; a transform not yet set
  // up counts as carrying.
  if ((t.flags() & (JtClusterTransform::kSetUp | JtClusterTransform::kCarriesGeoms)) != JtClusterTransform::kSetUp) {
    status_ |= kBoxStale;
    const JtProtector<JtMover> carrier(mover().demand());
    if (carrier.valid() && !carrier->dynamic()) carrier->markDynamic(true, false);
  }
  t.transform(value);
  // An animated instance is refreshed by generation instead, and its status word is no place for
  // this flag.
  if (!animated()) status_ |= kTransformSet;
  modified(true);
  return 0;
}

unsigned int JtClusterInstance::removeTransform(unsigned int index) {
  JtClusterTransform& t = transforms_[index];
  // A bound transform is driven by its playback, so the override cannot be taken away while the
  // binding lasts.
  if (t.binding()) {
    logError(__LINE__, "Transform is animated");
    return Utils::raiseError(JtCluster::kFailed);
  }
  JtCluster* owner = cluster();
  if (!owner) return 0;
  t.share(owner->item(index)->flattenMatrixValue());
  // The descendants were computed under the override: they follow the shared matrix at the next update.
  std::vector<bool> below(transforms_.count(), false);
  below[index] = true;
  // One forward pass is enough because parents come first. Removing 1 where 2 hangs from 1, 3 from
  // 0 and 4 from 2 marks 2 and 4 but not 3. Descendants without a matrix of their own hold nothing
  // computed and are left alone.
  for (unsigned int i = index + 1; i < transforms_.count(); ++i) {
    const unsigned short parent = owner->item(i)->parent();
    below[i] = parent < i && below[parent];
    if (below[i] && (transforms_[i].flags() & JtClusterTransform::kOwnsMatrix)) {
      transforms_[i].addFlags(JtClusterTransform::kOutOfDate);
    }
  }
  status_ |= kBoxStale;
  if (!animated()) status_ |= kTransformSet;
  modified(true);
  return 0;
}

unsigned int JtClusterInstance::setPlayback(const JtOIDRef<JtPlayback>& playback) {
  for (unsigned int i = 0; i < transforms_.count(); ++i) setPlayback(i, playback);
  return 0;
}

unsigned int JtClusterInstance::setPlayback(unsigned int index, const JtOIDRef<JtPlayback>& playback) {
  JtClusterTransform& t = transforms_[index];
  JtCluster* owner = cluster();
  // A transform with no local value yet takes the cluster item's, so the binding starts from the
  // rest pose.
  if (!t.transform() && owner) t.transform(owner->item(index)->transform());
  // Each transform takes a run of three slots in the playback: transform 4 binds at 12.
  t.bind(playback, 3 * index);
  markAnimated();
  modified(true);
  return 0;
}

// From now on the status word keeps the generation at which the transforms were last brought up to date.
void JtClusterInstance::markAnimated() {
  if (animated()) return;
  animated_ = 1;
  // One behind the current generation, so the next refresh sees a difference and updates even
  // within this generation: at 57 it stores 56.
  status_ = JtWorld::theWorld()->generation() - 1;
}

JtOIDRef<JtPlayback> JtClusterInstance::playback(unsigned int index) const { return transforms_[index].playback(); }

unsigned int JtClusterInstance::add(unsigned int index, const JtOIDRef<JtGeom>& geom) {
  return attach(index, geom, true);
}

unsigned int JtClusterInstance::remove(unsigned int index, const JtOIDRef<JtGeom>& geom) {
  return attach(index, geom, false);
}

// Shared by add and remove. kRefused means the request is not allowed, kFailed that the map did
// not carry it out. Lights are refused both ways, by exact class.
unsigned int JtClusterInstance::attach(unsigned int index, const JtOIDRef<JtGeom>& geom, bool add) {
  const JtProtector<JtGeom> pinned(geom.demand());
  if (pinned.valid() && jtIsExactly<JtLight>(*pinned)) return JtCluster::kRefused;
  if (add && (index >= transforms_.count() || !geomMap_.canTake(geom))) return JtCluster::kRefused;
  if (!(add ? geomMap_.add(index, geom) : geomMap_.remove(index, geom))) return JtCluster::kFailed;
  // Counts successful changes, removals included, so it tells that the attachments changed and not
  // how many there are.
  ++attachmentCounter_;
  return 0;
}

unsigned int JtClusterInstance::addExtra(unsigned int index, const JtOIDRef<JtGeom>& geom) {
  const JtProtector<JtGeom> pinned(geom.demand());
  if (!pinned.valid() || jtIsExactly<JtLight>(*pinned) || index >= transforms_.count()) return JtCluster::kRefused;
  if (!extras_.canTake(geom) || !extras_.add(index, geom)) return JtCluster::kFailed;
  ++attachmentCounter_;
  return 0;
}

unsigned int JtClusterInstance::removeExtra(unsigned int index, const JtOIDRef<JtGeom>& geom) {
  if (!geom.valid() || index >= transforms_.count()) return JtCluster::kRefused;
  unsigned int first = 0, end = 0;
  // Looks only within this transform's own range, so a geom held as an extra by another transform
  // gives kFailed and stays there.
  extras_.getGeomItems(index, first, end);
  bool there = false;
  for (unsigned int i = first; i < end && !there; ++i) there = extras_.geomOf(*extras_.item(i)) == geom;
  if (!there || !extras_.remove(index, geom)) return JtCluster::kFailed;
  ++attachmentCounter_;
  return 0;
}

// Bringing up to date ------------------------------------------------------------------------------------

void JtClusterInstance::update(unsigned int index) const {
  JtClusterInstance* self = const_cast<JtClusterInstance*>(this);
  JtCluster* owner = cluster();
  if (!owner || index >= transforms_.count()) return;
  const unsigned short parent = owner->item(index)->parent();
  // A parent index that is not below the item's own means a root, which gets no parent. Otherwise
  // the parent must already be updated, as its result feeds the child.
  self->transforms_[index].update(owner, index, parent < index ? &transforms_[parent] : nullptr);
}

void JtClusterInstance::upToDate() const { const_cast<JtClusterInstance*>(this)->refresh(); }

void JtClusterInstance::refresh() {
  JtCluster* owner = cluster();
  if (!owner) return;
  owner->box();
  if (animated()) {
    const unsigned int generation = JtWorld::theWorld()->generation();
    // Animated transforms are recomputed at most once per generation, however many queries ask.
    if (status_ == generation) return;
    status_ = generation;
  } else {
    if ((status_ & kTransformSet) == 0) return;
    status_ &= ~kTransformSet;
  }
  updateAll();
}

void JtClusterInstance::updateAll() {
  for (unsigned int i = 0; i < transforms_.count(); ++i) update(i);
  // A separate pass, so that no parent is closed off while its children still have to read it.
  for (unsigned int i = 0; i < transforms_.count(); ++i) transforms_[i].doneUpdate();
}

void JtClusterInstance::update(JFastMaths::MatrixHandle handle, float elapsed, JtUpdateList* list,
                               JtUpdateState& state) {
  // Animated instances get a new box at every update; the others only after a change that marked
  // it stale.
  if (animated() || (status_ & kBoxStale)) {
    const Maths::Box3f fresh = computeBox();
    // In an animated instance the word is a generation, and clearing a bit would alter that
    // number.
    if (!animated()) status_ &= ~kBoxStale;
    if (fresh != box()) box(fresh, false);
  }
  JtBody::update(handle, elapsed, list, state);
}

// Every transform is brought up to date first, so that each attachment is boxed in the pose it is drawn in.
Maths::Box3f JtClusterInstance::computeBox() const {
  Maths::Box3f out;
  JtCluster* owner = cluster();
  if (!owner) return out;
  upToDate();
  const JtGeomMap& map = owner->geomMap();
  for (unsigned int i = 0; i < map.itemCount(); ++i) {
    const JtClusterGeomItem& attachment = *map.item(i);
    // Checks the reference before demand, so empty attachments cost no load. Light sources are
    // left out below and do not enlarge the box.
    if (attachment.transform >= transforms_.count() || !map.geomOf(attachment).valid()) continue;
    const JtProtector<JtGeom> geom(map.geomOf(attachment).demand());
    if (!geom.valid() || (geom->caps() & JtGeomCaps::kLightSource) != 0) continue;
    Maths::Matrix4f matrix;
    transforms_[attachment.transform].getMatrix(matrix);
    const Maths::Box3f placed = owner->attachmentBox(attachment, matrix);
    if (placed.valid()) out.add(placed);
  }
  return out;
}

// Queries ------------------------------------------------------------------------------------------------

// Rays meet the attachments in the pose they are drawn in: every transform's own stored matrix.
bool JtClusterInstance::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, const JtMover* exclude,
                                     JtIntersection& hit, float near, float far) const {
  JtCluster* owner = cluster();
  if (!owner || !mayRayIntersect(ray, near, far)) return false;
  const JtProtector<JtMover> carrier(mover().demand());
  if (!carrier.valid()) return false;
  // Skips the excluded mover and everything beneath it. The ancestor walk is made only if that
  // mover has children at all.
  if (exclude && (&*carrier == exclude || (exclude->firstChild().valid() && carrier->ancestor(exclude->self())))) {
    return false;
  }
  const Maths::Matrix4f world = carrier->worldMatrix();
  Maths::Rayf local = ray.inverseTransform(world);
  // The caller's best distance so far, kept in world units so it can be put back if nothing is
  // hit.
  const float kept = hit.dist();
  if ((world.getflags() & kScaling) != 0) {
    // Under a uniform scale of 2 a unit world direction becomes 0.5 long locally, so a far limit
    // of 10 turns into 5. The distance in hit is converted too, to be comparable with local hits.
    const float stretch = unitDirection(local);
    near *= stretch;
    far *= stretch;
    hit.dist(kept * stretch);
  }
  upToDate();
  const JtGeomMap& map = owner->geomMap();
  bool any = false;
  for (unsigned int i = 0; i < map.itemCount(); ++i) {
    const JtClusterGeomItem& attachment = *map.item(i);
    // Stored caps count only when the marker is 1; otherwise the attachment is tested anyway.
    if (attachment.capsMarker == 1 && (attachment.caps & kIntersectable) == 0) continue;
    if (attachment.transform >= transforms_.count()) continue;
    Maths::Matrix4f matrix;
    transforms_[attachment.transform].getMatrix(matrix);
    if (!owner->intersects(attachment, matrix, local, nearest, mode, hit, near, far)) continue;
    // The same hit is passed to each test, so the index left at the end is that of the last
    // attachment to report one.
    hit.index(i);
    any = true;
    if (!nearest) break;
  }
  if (!any) {
    hit.dist(kept);
    return false;
  }
  fillInIntersection(ray, world, mode, hit);
  return true;
}

JtOIDRef<JtBody> JtClusterInstance::clone(const JtOIDRef<JtMover>& onMover) const {
  // The copy shares the cluster, and its transforms start from the cluster's items. The protector
  // holds it until its reference is returned.
  JtProtector<JtClusterInstance> copy(new JtClusterInstance(onMover, cluster() ? cluster()->self() : JtOIDRef<JtCluster>()));
  copy->setCaps(caps());
  return copy->JtBody::self();
}

// Loading and removal ------------------------------------------------------------------------------------

void JtClusterInstance::loaded() {
  for (unsigned int i = 0; i < transforms_.count(); ++i) transforms_[i].loaded();
  cluster_ = JtProtector<JtCluster>(geom().demand());
  initTransforms();
  // Sets both marks, so the first update recomputes the transforms and the box.
  status_ = kBoxStale | kTransformSet;
  JtBody::loaded();
}

unsigned int JtClusterInstance::destroy() {
  cluster_.invalidate();
  const unsigned int result = JtBody::destroy();
  for (unsigned int i = 0; i < transforms_.count(); ++i) transforms_[i].dropMatrix();
  return result;
}

// The order here must match unpack: base, count, transforms, then own attachments. Extras are not
// written.
unsigned int JtClusterInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(transforms_.count());
  for (unsigned int i = 0; i < transforms_.count(); ++i) transforms_[i].pack(stream);
  return geomMap_.pack(stream);
}

// Own attachments must name stored transforms; a stream that fails leaves the instance as it was.
unsigned int JtClusterInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  unsigned int count = 0;
  if (result == 0) result = stream.get(count);
  // Tested before the loop, so a count the stream rejects never drives any reading.
  if (result == 0) result = stream.checkCount(count, 11);
  Utils::Vector<JtClusterTransform> transforms;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtClusterTransform t;
    result = t.unpack(stream);
    transforms.add(t);
  }
  JtGeomMap map;
  if (result == 0) result = map.unpack(stream);
  if (result != 0) return result;
  // Checked against the count just read, not the current transforms, since both are replaced
  // together below.
  if (!map.valid(count)) {
    logError(__LINE__, "cluster instance refused: an own attachment names a missing transform or geom");
    return DStream::kCorrupt;
  }
  transforms_ = transforms;
  geomMap_ = map;
  return 0;
}
