/*
 * Maintains the geometry attached to a cluster's items, the items' base transforms, and the
 * per-instance transforms that may depart from them. An attachment names its geometry by index
 * into a table, and attachments stay sorted by item and then by index. Base items take an engine
 * matrix on demand and own it; an instance transform either borrows that handle or owns one, as
 * its flags record. Updates must run parent first, because a child reads its parent's flags and
 * multiplies by its parent's matrix. A transform bound to a playback takes its pose from three
 * tracks. Engine handles and bindings are never written to a stream.
 */
#include "jkworld/cluster_items.h"

#include <cmath>

#include "jkstore/dstream.h"
#include "jkworld/cluster.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jmaths/maths_manager.h"
#include "stream_values.h"

namespace {

JFastMaths::MathsManager* engine() { return JFastMaths::MathsManager::theMathsManager(); }

// A slot of the engine's pool; the handle that stands for none stays taken, unused.
uint16_t takeMatrix() {
  const JFastMaths::MatrixHandle handle = engine()->allocMatrix();
  // The first handle is still held at this point, so the second allocation cannot return the same
  // value.
  return handle != JtClusterItem::kNone ? handle : engine()->allocMatrix();
}

// Goes through the engine's current matrix, which is left holding the source.
void copyMatrix(uint16_t from, uint16_t to) {
  engine()->loadMatrix(from);
  engine()->storeMatrix(to);
}

// Read in place rather than through the engine's current matrix, so that queries on any thread may read.
void readMatrix(uint16_t handle, Maths::Matrix4f& out) {
  const float* m = engine()->matrixAt(handle);
  // Each group of four consecutive floats is one row, so the position is in elements 12 to 14,
  // where readTracks writes it.
  for (unsigned int i = 0; i < 4; ++i) out[i] = Maths::Vec4<float>(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
  // The values are not inspected, so the flags claim the general case even for an identity matrix.
  out.setflags(Maths::kTranslated | Maths::kRotated | Maths::kNonUniformlyScaled);
}

const CompressedTransform kIdentity(CompressedVec3f(Maths::Vec3<float>(0.0f, 0.0f, 0.0f)),
                                    CompressedVec3f(Maths::Vec3<float>(1.0f, 1.0f, 1.0f)),
                                    CompressedQuat4f(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f)));

unsigned int putTransform(DStream& stream, const CompressedTransform& transform) {
  JtWorldStream::put(stream, transform.position().vec());
  JtWorldStream::put(stream, transform.scale().vec());
  // Orientation goes out as its stored 16-bit components, so writing adds no rounding of its own.
  // getTransform depends on this order: position, scale, then x, y, z, w.
  const CompressedQuat4f orientation = transform.orientation();
  unsigned int result = 0;
  for (unsigned int i = 0; i < 4; ++i) result = stream.put(static_cast<unsigned short>(orientation.components()[i]));
  return result;
}

// The orientation is read back as the stored fixed-point components, not re-encoded.
unsigned int getTransform(DStream& stream, CompressedTransform& transform) {
  Maths::Vec3<float> position, scale;
  unsigned short q[4] = {0, 0, 0, 0};
  unsigned int result = JtWorldStream::get(stream, position);
  if (result == 0) result = JtWorldStream::get(stream, scale);
  for (unsigned int i = 0; result == 0 && i < 4; ++i) result = stream.get(q[i]);
  // The target transform is touched only after every value has been read, so a failed read leaves
  // it as it was.
  if (result != 0) return result;
  const float k = 1.0f / CompressedQuat4f::kScale;
  // The stream holds unsigned values; the cast to int16_t brings the sign back, so 0xFFFF counts
  // as -1 and not as 65535.
  const Maths::Quat4f decoded(static_cast<int16_t>(q[0]) * k, static_cast<int16_t>(q[1]) * k,
                              static_cast<int16_t>(q[2]) * k, static_cast<int16_t>(q[3]) * k);
  transform.setValues(CompressedVec3f(position), CompressedVec3f(scale), CompressedQuat4f(decoded));
  return 0;
}

// Tracks hold four components. The fourth is filler for position and scale, since readTracks takes
// only the first three back.
Maths::Vec4<float> withOne(const Maths::Vec3<float>& v) { return Maths::Vec4<float>(v.x, v.y, v.z, 1.0f); }

}  // namespace

// JtGeomMap ----------------------------------------------------------------------------------------------

bool JtGeomMap::canTake(const JtOIDRef<JtGeom>& geom) const {
  if (items_.count() >= kMostAttachments) return false;
  for (unsigned int i = 0; i < geoms_.count(); ++i) {
    // A full table can still take a new geometry if one entry has been invalidated, because add
    // reuses such an entry.
    if (geoms_[i] == geom || !geoms_[i].valid()) return true;
  }
  return geoms_.count() < kMostGeoms;
}

// The limits are tested in canTake and not here, so canTake has to be asked first. The index is
// narrowed to 8 bits when it is stored in the attachment.
bool JtGeomMap::add(unsigned int item, const JtOIDRef<JtGeom>& geom) {
  unsigned int index = geoms_.count();
  // An index equal to the count means "not found yet". The search for the same geometry must
  // finish before the search for a free entry, or a geometry already listed behind a free entry
  // would be listed twice.
  for (unsigned int i = 0; i < geoms_.count() && index == geoms_.count(); ++i) {
    if (geoms_[i] == geom) index = i;
  }
  for (unsigned int i = 0; i < geoms_.count() && index == geoms_.count(); ++i) {
    if (!geoms_[i].valid()) index = i;
  }
  if (index == geoms_.count()) {
    geoms_.add(geom);
  } else {
    geoms_[index] = geom;
  }
  JtClusterGeomItem attachment;
  attachment.transform = item;
  attachment.geom = static_cast<uint8_t>(index);
  const JtProtector<JtGeom> pinned(geom.demand());
  // The caps are recorded only when the geometry can be pinned; otherwise the attachment keeps its
  // default marker and caps.
  if (pinned.valid()) {
    attachment.capsMarker = 1;
    attachment.caps = static_cast<uint16_t>(pinned->caps());
  }
  unsigned int at = 0;
  // Finds the sorted position by item, then geometry index. With (1,0), (1,2), (3,0) in the list,
  // adding (1,1) passes the first entry and stops at position 1.
  while (at < items_.count() && (items_[at].transform < item ||
                                 (items_[at].transform == item && items_[at].geom < attachment.geom))) {
    ++at;
  }
  // Because the list is sorted, an equal attachment could only stand at this position.
  if (at < items_.count() && items_[at] == attachment) return false;
  items_.insert(attachment, at);
  return true;
}

bool JtGeomMap::remove(unsigned int item, const JtOIDRef<JtGeom>& geom) {
  unsigned int first = 0, end = 0;
  getGeomItems(item, first, end);
  // An invalid reference asks for all of the item's attachments to be removed.
  if (!geom.valid()) {
    if (first == end) return false;
    Utils::Vector<unsigned int> touched;
    // The indices are copied out first because removeAt discards the entries that hold them.
    // removeGeom can run only afterwards, since it keeps any entry that an attachment still uses.
    for (unsigned int i = first; i < end; ++i) touched.add(items_[i].geom);
    items_.removeAt(first, end);
    for (unsigned int i = 0; i < touched.count(); ++i) removeGeom(touched[i]);
    return true;
  }
  unsigned int index = geoms_.count();
  for (unsigned int i = 0; i < geoms_.count(); ++i) {
    if (geoms_[i] == geom) index = i;
  }
  if (index == geoms_.count()) return false;
  for (unsigned int i = first; i < end; ++i) {
    if (items_[i].geom == index) {
      // The remaining attachments must keep their order, as getGeomItems and add both rely on it.
      items_.removeAtOrdered(i);
      break;
    }
  }
  removeGeom(index);
  return true;
}

// Gives a half-open range. For attachments on items 0, 2, 2, 5, item 2 gives 1 to 3, and item 3,
// which has none, gives the empty range 3 to 3.
void JtGeomMap::getGeomItems(unsigned int item, unsigned int& first, unsigned int& end) const {
  first = 0;
  while (first < items_.count() && items_[first].transform < item) ++first;
  end = first;
  while (end < items_.count() && items_[end].transform == item) ++end;
}

bool JtGeomMap::used(unsigned int index) const {
  for (unsigned int i = 0; i < items_.count(); ++i) {
    if (items_[i].geom == index) return true;
  }
  return false;
}

void JtGeomMap::removeGeom(unsigned int index) {
  // The entry is invalidated in place and not taken out, because removal would shift later entries
  // and the attachments refer to them by index.
  if (index < geoms_.count() && !used(index)) geoms_[index].invalidate();
}

void JtGeomMap::saving() { geoms_.sizeToExact(geoms_.count()); }

// The geometry table goes before the attachments, each after its count, and unpack reads in the
// same order.
unsigned int JtGeomMap::pack(DStream& stream) const {
  stream.put(geoms_.count());
  for (unsigned int i = 0; i < geoms_.count(); ++i) stream.put(geoms_[i]);
  unsigned int result = stream.put(items_.count());
  for (unsigned int i = 0; result == 0 && i < items_.count(); ++i) {
    const JtClusterGeomItem& a = items_[i];
    stream.put(a.transform);
    stream.put(a.geom);
    stream.put(a.capsMarker);
    stream.put(static_cast<unsigned short>(a.caps));
    JtWorldStream::put(stream, a.sphere.centre);
    result = stream.put(a.sphere.radius);
  }
  return result;
}

unsigned int JtGeomMap::unpack(DStream& stream) {
  unsigned int geomCount = 0, itemCount = 0;
  unsigned int result = stream.get(geomCount);
  if (result == 0) result = stream.checkCount(geomCount, 1);
  Utils::Vector<JtOIDRef<JtGeom>> geoms;
  for (unsigned int i = 0; result == 0 && i < geomCount; ++i) {
    JtOIDRefBase geom;
    result = stream.get(geom);
    geoms.add(JtOIDRef<JtGeom>(geom));
  }
  if (result == 0) result = stream.get(itemCount);
  // Eight is the number of values read for each attachment: item, geometry index, caps marker,
  // caps, three for the sphere's centre and its radius.
  if (result == 0) result = stream.checkCount(itemCount, 8);
  Utils::Vector<JtClusterGeomItem> items;
  for (unsigned int i = 0; result == 0 && i < itemCount; ++i) {
    JtClusterGeomItem a;
    unsigned short caps = 0;
    result = stream.get(a.transform);
    if (result == 0) result = stream.get(a.geom);
    if (result == 0) result = stream.get(a.capsMarker);
    if (result == 0) result = stream.get(caps);
    if (result == 0) result = JtWorldStream::get(stream, a.sphere.centre);
    if (result == 0) result = stream.get(a.sphere.radius);
    a.caps = caps;
    items.add(a);
  }
  if (result != 0) return result;
  // Both lists were read into locals, so a failed read returns above and leaves the map unchanged.
  geoms_ = geoms;
  items_ = items;
  return 0;
}

// unpack checks neither indices nor order, so this is the test for a map that has just been read,
// given the number of items in its cluster.
bool JtGeomMap::valid(unsigned int itemCount) const {
  if (geoms_.count() > kMostGeoms || items_.count() > kMostAttachments) return false;
  for (unsigned int i = 0; i < items_.count(); ++i) {
    const JtClusterGeomItem& a = items_[i];
    if (a.transform >= itemCount || a.geom >= geoms_.count()) return false;
    if (i > 0) {
      const JtClusterGeomItem& before = items_[i - 1];
      // Order must be strict: (2,1) followed by (3,0) passes, while (2,1) followed by another
      // (2,1) is refused.
      if (before.transform > a.transform || (before.transform == a.transform && before.geom >= a.geom)) return false;
    }
  }
  return true;
}

// JtClusterItem ------------------------------------------------------------------------------------------

JtClusterItem::JtClusterItem() : parent_(kNone), transform_(kIdentity), matrix_(kNone) {}

// No engine matrix is taken here; the first call to flattenMatrixValue does that.
JtClusterItem::JtClusterItem(const Maths::Vec3<float>& position, const Maths::Vec3<float>& scale,
                             const Maths::Quat4f& orientation, unsigned short parent)
    : parent_(parent),
      transform_(CompressedVec3f(position), CompressedVec3f(scale), CompressedQuat4f(orientation)),
      matrix_(kNone) {}

// Delegating to the default constructor sets matrix_ to kNone first, so the purge inside the
// assignment has nothing to free.
JtClusterItem::JtClusterItem(const JtClusterItem& other) : JtClusterItem() { *this = other; }

JtClusterItem& JtClusterItem::operator=(const JtClusterItem& other) {
  // Without this test, purge would free the very matrix that is about to be copied.
  if (this == &other) return *this;
  parent_ = other.parent_;
  transform_ = other.transform_;
  purge();
  if (other.matrix_ != kNone) {
    // Every item owns its matrix, so the contents are copied into a new slot. Copying the handle
    // would make two items free the same slot.
    matrix_ = takeMatrix();
    copyMatrix(other.matrix_, matrix_);
  }
  return *this;
}

JtClusterItem::~JtClusterItem() { purge(); }

// The engine matrix takes no part in the comparison; the parent must match exactly and the
// transform within 0.001.
bool JtClusterItem::operator==(const JtClusterItem& other) const {
  return parent_ == other.parent_ && transform_.equal(other.transform_, 0.001f, true);
}

// Taking the slot does not fill it: the item's own pose is not stored into the matrix here.
unsigned short JtClusterItem::flattenMatrixValue() {
  if (matrix_ == kNone) matrix_ = takeMatrix();
  return matrix_;
}

void JtClusterItem::getMatrix(Maths::Matrix4f& out) { readMatrix(flattenMatrixValue(), out); }

void JtClusterItem::purge() {
  if (matrix_ != kNone) engine()->freeMatrix(matrix_);
  // Resetting the handle makes a second purge do nothing, so the destructor can follow an explicit
  // call.
  matrix_ = kNone;
}

unsigned int JtClusterItem::pack(DStream& stream) const {
  stream.put(parent_);
  return putTransform(stream, transform_);
}

unsigned int JtClusterItem::unpack(DStream& stream) {
  unsigned int result = stream.get(parent_);
  if (result == 0) result = getTransform(stream, transform_);
  return result;
}

// JtClusterTransform -------------------------------------------------------------------------------------

JtClusterTransform::JtClusterTransform() : flags_(0), transform_(kIdentity), matrix_(0xFFFF), binding_(nullptr) {}

JtClusterTransform::JtClusterTransform(const JtClusterTransform& other) : JtClusterTransform() { *this = other; }

JtClusterTransform& JtClusterTransform::operator=(const JtClusterTransform& other) {
  if (this == &other) return *this;
  // Both releases come before flags_ is replaced, because dropMatrix needs the old flags to know
  // whether the handle is its own to free. The other transform's binding is not copied.
  release();
  dropMatrix();
  transform_ = other.transform_;
  flags_ = other.flags_ & ~kOwnsMatrix;
  if (other.flags_ & kOwnsMatrix) {
    // An owned handle must not be held twice, so the copy is marked to take its own matrix and
    // compute it at its next update.
    flags_ |= kNeedsOwnMatrix | kOutOfDate;
  } else {
    // A borrowed handle belongs to the cluster item and is freed by neither transform, so it can
    // be copied.
    matrix_ = other.matrix_;
  }
  return *this;
}

JtClusterTransform::~JtClusterTransform() {
  release();
  dropMatrix();
}

// Stricter than the item's comparison: orientations are compared component by component, and the
// matrix handle and binding must match too. Two transforms that each own a matrix are therefore
// unequal even in the same pose.
bool JtClusterTransform::operator==(const JtClusterTransform& other) const {
  return transform_.equal(other.transform_, 0.001f, false) && matrix_ == other.matrix_ &&
         binding_ == other.binding_;
}

void JtClusterTransform::transform(const CompressedTransform& value) {
  transform_ = value;
  flags_ |= kOverridden | kOutOfDate;
  if ((flags_ & kOwnsMatrix) == 0) flags_ |= kNeedsOwnMatrix;
  // While bound, the next update replaces transform_ with what the tracks give, so the new value
  // has to be handed to them as well.
  pushToTracks();
}

void JtClusterTransform::getMatrix(Maths::Matrix4f& out) const { readMatrix(matrix_, out); }

// A transform never writes a matrix it shares with its cluster item: whenever it must be computed it holds
// one of its own, and a matrix it has just taken is always computed.
void JtClusterTransform::update(JtCluster* cluster, unsigned int index, const JtClusterTransform* parent) {
  // Tracks can move without notice to the transform, so a bound one is computed at every update.
  if (binding_) flags_ |= kOutOfDate;
  if (parent) {
    // The item's shared matrix was built for the unchanged parent. Once the parent departs from
    // its item, the child needs a matrix of its own; an overridden child has already asked for
    // one.
    if ((parent->flags_ & kNeedsOwnMatrix) && (flags_ & kOverridden) == 0) flags_ |= kNeedsOwnMatrix;
    if (parent->flags_ & kOutOfDate) flags_ |= kOutOfDate;
  }
  if ((flags_ & kOutOfDate) && (flags_ & kOwnsMatrix) == 0) flags_ |= kNeedsOwnMatrix;
  if ((flags_ & kNeedsOwnMatrix) && (flags_ & kOwnsMatrix) == 0) {
    matrix_ = takeMatrix();
    flags_ |= kOwnsMatrix | kOutOfDate;
  }
  // kOutOfDate is not cleared by this method, so children updated afterwards still see it on their
  // parent.
  if ((flags_ & kOutOfDate) == 0) return;
  const JtClusterItem* item = cluster->item(index);
  if (binding_ && binding_->pin.valid() && binding_->position) {
    readTracks();
  } else {
    // Without an override the pose comes from the cluster item; the transform's own value serves
    // when it is overridden or when there is no item.
    engine()->setMatrix((flags_ & kOverridden) || !item ? transform_.matrix() : item->transform().matrix());
    engine()->storeMatrix(matrix_);
  }
  // Until here the slot holds only the local pose. The product with the parent's matrix replaces
  // it, so the parent must already be up to date.
  if (parent && parent->matrix_ != 0xFFFF) engine()->multiplyMatrices(matrix_, parent->matrix_, matrix_);
}

// The tracks' pose becomes the override and, unrounded, the stored matrix.
void JtClusterTransform::readTracks() {
  const Maths::Vec4<float>& time = binding_->pin->timePoly();
  const Maths::Vec3<float> position = binding_->position->read(time).vec3();
  const Maths::Vec4<float> turn = binding_->orientation->read(time);
  const Maths::Vec3<float> scale = binding_->scale->read(time).vec3();
  Maths::Quat4f q(turn.x, turn.y, turn.z, turn.w);
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Track values need not have unit length, which the matrix formula below assumes: (0, 0, 0, 2)
  // becomes (0, 0, 0, 1). A zero quaternion becomes the identity instead of dividing by zero.
  q = length > 0.0f ? Maths::Quat4f(q.x / length, q.y / length, q.z / length, q.w / length)
                    : Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f);
  transform_.setValues(CompressedVec3f(position), CompressedVec3f(scale), CompressedQuat4f(q));
  // bind can call this while the handle is still borrowed. Stopping here keeps the pose in
  // transform_ without writing into the cluster item's matrix.
  if ((flags_ & kOwnsMatrix) == 0 || matrix_ == 0xFFFF) return;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  float* m = engine()->matrixAt(matrix_);
  // Each rotation row is multiplied by its own axis scale, and the position fills the last row.
  // For a quarter turn about z, z * w and z * z are both 0.5, so with scale.x = 2 the first row is
  // (0, 2, 0): the x axis turns onto y, doubled.
  const float rows[16] = {scale.x * (1 - 2 * (y * y + z * z)), scale.x * 2 * (x * y + z * w), scale.x * 2 * (x * z - y * w), 0,
                          scale.y * 2 * (x * y - z * w), scale.y * (1 - 2 * (x * x + z * z)), scale.y * 2 * (y * z + x * w), 0,
                          scale.z * 2 * (x * z + y * w), scale.z * 2 * (y * z - x * w), scale.z * (1 - 2 * (x * x + y * y)), 0,
                          position.x, position.y, position.z, 1};
  for (unsigned int i = 0; i < 16; ++i) m[i] = rows[i];
}

void JtClusterTransform::dropMatrix() {
  // A borrowed handle is neither freed nor reset, since the cluster item owns it.
  if ((flags_ & kOwnsMatrix) && matrix_ != 0xFFFF) engine()->freeMatrix(matrix_);
  if (flags_ & kOwnsMatrix) matrix_ = 0xFFFF;
  flags_ &= ~kOwnsMatrix;
}

void JtClusterTransform::share(unsigned short itemHandle) {
  // This must precede the clearing of flags_, or an owned matrix would no longer be recognised and
  // its slot would stay taken. Clearing the flags also ends any override.
  dropMatrix();
  flags_ = 0;
  matrix_ = itemHandle;
}

// To be called after unpack, which takes the flags as stored. Only the override survives, and it
// asks for an own matrix at the next update; without one the transform has no matrix until share
// gives it a handle.
void JtClusterTransform::loaded() {
  matrix_ = 0xFFFF;
  flags_ &= kOverridden;
  if (flags_) flags_ |= kNeedsOwnMatrix;
}

void JtClusterTransform::bind(const JtOIDRef<JtPlayback>& playback, unsigned int trackOffset) {
  if (binding_ && binding_->pin.valid()) {
    if (binding_->playback == playback && binding_->trackOffset == trackOffset) return;
    // Captures the pose of the old tracks before they are released, so that pushToTracks below
    // starts the new tracks from it.
    readTracks();
    flags_ |= kOutOfDate;
  }
  release();
  const JtProtector<JtPlayback> pin(playback.demand());
  // A playback that cannot be pinned leaves the transform unbound, with its last pose kept in
  // transform_.
  if (!pin.valid()) return;
  binding_ = new JtTransformPlayback;
  binding_->playback = playback;
  binding_->pin = pin;
  binding_->trackOffset = trackOffset;
  // A binding uses three consecutive tracks: an offset of 6 means 6 for position, 7 for
  // orientation and 8 for scale.
  binding_->position = binding_->pin->registerTrack(trackOffset);
  binding_->orientation = binding_->pin->registerTrack(trackOffset + 1);
  binding_->scale = binding_->pin->registerTrack(trackOffset + 2);
  pushToTracks();
}

JtOIDRef<JtPlayback> JtClusterTransform::playback() const {
  return binding_ ? binding_->playback : JtOIDRef<JtPlayback>();
}

void JtClusterTransform::release() {
  if (!binding_) return;
  // The tracks are unregistered while the pin is still held, because deleting the binding gives up
  // the pin.
  if (binding_->pin.valid()) {
    for (JtPlaybackTrack* track : {binding_->position, binding_->orientation, binding_->scale}) {
      if (track) binding_->pin->unregisterTrack(track);
    }
  }
  delete binding_;
  binding_ = nullptr;
}

void JtClusterTransform::pushToTracks() {
  if (!binding_ || !binding_->pin.valid() || !binding_->position) return;
  const Maths::Quat4f q = transform_.orientation().quat();
  binding_->position->value = withOne(transform_.position().vec());
  binding_->orientation->value = Maths::Vec4<float>(q.x, q.y, q.z, q.w);
  binding_->scale->value = withOne(transform_.scale().vec());
}

unsigned int JtClusterTransform::pack(DStream& stream) const {
  // Only these three flags are stored. Matrix ownership and pending computation make sense only
  // for the running engine.
  stream.put(flags_ & (kOverridden | kSetUp | kCarriesGeoms));
  return putTransform(stream, transform_);
}

unsigned int JtClusterTransform::unpack(DStream& stream) {
  unsigned int result = stream.get(flags_);
  if (result == 0) result = getTransform(stream, transform_);
  return result;
}
