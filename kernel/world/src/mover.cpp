/*
 * Keeps the nodes of a world's scene tree: a local position, orientation and scale each, a world
 * matrix in the engine's pool, and links to parent, first child, next sibling, cell and bodies.
 * Setters change the local values, mark the matrix stale and queue the mover; the world matrix is
 * then rebuilt on demand by upToDate(), or by update() as a cell's update list is drained. That
 * list is flattened with parents ahead of children, because a child is multiplied by the matrix
 * its parent has just stored. Movement measured in update() is tested against the cell's portals,
 * which may change the mover's cell and pass it on to the world. Loading distrusts stored links,
 * since tree walks would otherwise loop.
 */
#include "jkworld/mover.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <xmmintrin.h>

#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/intersection.h"
#include "jkworld/playback.h"
#include "jkworld/portal.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"
#include "jutils/log.h"

#include "held_object.h"
#include "stream_values.h"

namespace {

const JtKnowableDescription<JtMover> kMoverKnowable("LJtStorable<JtMover>;");

// A refused mover stays in its volume as it was stored, so every load of it is refused again: the refusal is
// logged at the first.
bool firstRefusal(const Utils::String& oid) {
  // The set lives as long as the program; insert() reports true just for a text it did not hold
  // yet.
  static std::set<std::string> refused;
  return refused.insert(static_cast<const char*>(oid)).second;
}

const Maths::Vec3<float> kZero(0.0f, 0.0f, 0.0f);
const Maths::Vec3<float> kZAxis(0.0f, 0.0f, 1.0f);
// Scale components that agree within this are one; velocities within it of zero are none.
const float kTolerance = 0.001f;
// The squared distance a mover goes between two tests of the portals it may have crossed.
const float kPortalTestDistanceSquared = 0.0001f;
// How far a cell ray moves on past a body that is not a portal.
const float kRayStep = 0.01f;
// The kinds a copy of the world matrix carries: rotated and translated, and scaled.
const uint32_t kRigidKind = Maths::kTranslated | Maths::kRotated;
const uint32_t kScaledKind = kRigidKind | Maths::kNonUniformlyScaled;
// A stored matrix: four rows of four floats, as a Matrix4f holds them.
constexpr std::size_t kMatrixBytes = 16 * sizeof(float);

// A rotation and a translation as a stored matrix, the way matrix() builds them: the rotation's rows with a w
// of zero, then the translation with a w of one.
void storeRigid(const Maths::Quat4f& orientation, const Maths::Vec3<float>& position, float* stored) {
  Maths::Vec3<float> rows[3];
  Maths::rotationRows(orientation, rows[0], rows[1], rows[2]);
  for (unsigned int i = 0; i < 3; ++i) {
    // The loads and stores here are the unaligned kind, so the pool's address needs no 16-byte
    // alignment.
    _mm_storeu_ps(stored + 4 * i, _mm_setr_ps(rows[i].x, rows[i].y, rows[i].z, 0.0f));
  }
  _mm_storeu_ps(stored + 12, _mm_setr_ps(position.x, position.y, position.z, 1.0f));
}

// Whether a stored matrix is the identity (zeros of either sign), which carries a matrix unchanged.
bool isIdentity(const float* m) {
  const __m128 x = _mm_cmpeq_ps(_mm_loadu_ps(m), _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f));
  const __m128 y = _mm_cmpeq_ps(_mm_loadu_ps(m + 4), _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f));
  const __m128 z = _mm_cmpeq_ps(_mm_loadu_ps(m + 8), _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f));
  const __m128 t = _mm_cmpeq_ps(_mm_loadu_ps(m + 12), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
  // Each lane must match in all four rows for its bit to be set, so 0xF means sixteen equal
  // floats. The comparison has no tolerance, and a NaN compares unequal, which sends such a matrix
  // through the full multiplication.
  return _mm_movemask_ps(_mm_and_ps(_mm_and_ps(x, y), _mm_and_ps(z, t))) == 0xF;
}

// The engine has one current matrix, which loadMatrix(), setMatrix() and multMatrix() change and
// storeMatrix() and transformPoint() use. A sequence of these calls must not be broken up by
// another that loads its own.
JFastMaths::MathsManager* engine() { return JFastMaths::MathsManager::theMathsManager(); }

// The test is by component and not by length: (0.0009, 0.0009, 0.0009) counts as zero although its
// length is about 0.0016.
bool nearZero(const Maths::Vec3<float>& v) {
  return std::fabs(v.x) <= kTolerance && std::fabs(v.y) <= kTolerance && std::fabs(v.z) <= kTolerance;
}

bool scaleIsUniform(const Maths::Vec3<float>& v) {
  return std::fabs(v.x - v.y) <= kTolerance && std::fabs(v.y - v.z) <= kTolerance &&
         std::fabs(v.x - v.z) <= kTolerance;
}

// Playback tracks hold four floats, so a position or a scale is filled up with a one, which
// updatePlayback() drops again.
Maths::Vec4<float> withOne(const Maths::Vec3<float>& v) { return Maths::Vec4<float>(v.x, v.y, v.z, 1.0f); }

Maths::Vec4<float> asVec4(const Maths::Quat4f& q) { return Maths::Vec4<float>(q.x, q.y, q.z, q.w); }

// A slot of the engine's pool for a world matrix; kNoMatrix when the pool is full.
JFastMaths::MatrixHandle takeSlot() { return engine()->allocMatrix(); }

// The most movers in memory at once: each holds a matrix of the pool. A parent chain longer than this loops.
const unsigned int kMostMovers = 65535;

// Two empty references do not count as the same, so a mover with neither child nor sibling passes
// the link checks.
bool sameValid(const JtOIDRef<JtMover>& a, const JtOIDRef<JtMover>& b) { return a.valid() && a == b; }

// The top bit alone marks failure here: a nonzero result below 0x80000000 lets a destruction go
// on, while the stream readers stop at any nonzero result.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

void logError(const char* format, const char* name) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "world", -3, __FILE__, __LINE__, format, name);
}

// A presence byte goes first and a mover without dynamics writes a single 0, so getDynamics()
// knows whether the two vectors and the rotation follow.
unsigned int putDynamics(DStream& stream, const JtMoverDynamics* dynamics) {
  stream.put(static_cast<unsigned char>(dynamics ? 1 : 0));
  if (!dynamics) return 0;
  JtWorldStream::put(stream, dynamics->velocity);
  JtWorldStream::put(stream, dynamics->rotationAxis);
  return stream.put(dynamics->rotation);
}

unsigned int getDynamics(DStream& stream, JtMoverDynamics*& dynamics) {
  unsigned char present = 0;
  unsigned int result = stream.get(present);
  if (result != 0 || present == 0) return result;
  // The values are read into a local record and moved to the heap once all three have arrived; a
  // stream that ends halfway leaves the caller's pointer as it was.
  JtMoverDynamics read;
  result = JtWorldStream::get(stream, read.velocity);
  if (result == 0) result = JtWorldStream::get(stream, read.rotationAxis);
  if (result == 0) result = stream.get(read.rotation);
  if (result == 0) dynamics = new JtMoverDynamics(read);
  return result;
}

// No record and an empty one are both written as a count of zero, which getBodies() reads back as
// no record.
unsigned int putBodies(DStream& stream, const JtMoverBodies* bodies) {
  const unsigned int count = bodies ? bodies->bodies.count() : 0;
  unsigned int result = stream.put(count);
  for (unsigned int i = 0; result == 0 && i < count; ++i) result = stream.put(bodies->bodies[i]);
  return result;
}

// Each body takes a reference of at least a tag byte; a count the stream cannot hold is refused first.
unsigned int getBodies(DStream& stream, JtMoverBodies*& bodies) {
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  if (result != 0 || count == 0) return result;
  // The record belongs to the caller from here on. If a later reference fails to read, the bodies
  // read so far stay in it, and freeRecords() deletes it with the mover's other records.
  bodies = new JtMoverBodies;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtOIDRef<JtBody> body;
    result = stream.get(body);
    if (result == 0) bodies->bodies.add(body);
  }
  return result;
}

// A binding to a playback of the running program only (one in no volume) is not stored: the reference would
// name nothing, or another object, once read again.
unsigned int putPlayback(DStream& stream, const JtTransformPlayback* playback) {
  const bool stored = playback && playback->playback.isInterned();
  stream.put(static_cast<unsigned char>(stored ? 1 : 0));
  if (!stored) return 0;
  stream.put(playback->playback);
  return stream.put(playback->trackOffset);
}

unsigned int getPlayback(DStream& stream, JtTransformPlayback*& playback) {
  unsigned char present = 0;
  unsigned int result = stream.get(present);
  if (result != 0 || present == 0) return result;
  JtOIDRef<JtPlayback> reference;
  unsigned int offset = 0;
  result = stream.get(reference);
  if (result == 0) result = stream.get(offset);
  if (result != 0) return result;
  // The record names its playback but has no pin and no tracks; bindStoredPlayback() supplies them
  // once the mover is loaded.
  playback = new JtTransformPlayback;
  playback->playback = reference;
  playback->trackOffset = offset;
  return 0;
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtMover)

// Walks a mover's children along their sibling links. A mover whose parent is not the walked one is none of its
// children: the walk passes over it along its own sibling link. A sibling chain that comes back on itself ends
// the walk: each link is compared with a mark that moves on to the link met at each power of two (Brent's
// test), so a loop ends within twice its length. The resident-only walk stops at the first mover that is not in
// memory.
class JtMover::ChildWalk {
 public:
  explicit ChildWalk(const JtMover& parent, bool residentOnly = false)
      : parent_(parent.self()), residentOnly_(residentOnly) {
    take(parent.firstChild_);
  }
  bool valid() const { return child_.valid(); }
  JtMover* operator->() const { return &*child_; }
  // The link is read from the child at the moment of stepping on, so a loop body may clear the
  // child's parent or cell, but changing its sibling link changes where the walk goes.
  void next() { take(child_->nextSibling_); }

 private:
  // The link is taken by value because next() passes a field of the very child that the first
  // statement lets go.
  void take(JtOIDRef<JtMover> link) {
    child_.invalidate();
    while (link.valid() && link != mark_ && (!residentOnly_ || link.resident())) {
      // For a chain A, B, A, the first A becomes the mark and the span grows to 2; B passes, and
      // the second A equals the mark and ends the walk. Movers passed over are counted too, and
      // the count runs on across next(), so a loop without a single child in it ends as well.
      if (++steps_ == span_) {
        mark_ = link;
        span_ *= 2;
        steps_ = 0;
      }
      JtProtector<JtMover> pin(link.demand());
      // A link that cannot be brought in ends the walk, since the siblings behind it can be
      // reached through its own link alone.
      if (!pin.valid()) return;
      if (pin->parent_ == parent_) {
        child_ = pin;
        return;
      }
      link = pin->nextSibling_;
    }
  }

  JtOIDRef<JtMover> parent_;
  bool residentOnly_;
  JtOIDRef<JtMover> mark_;
  JtProtector<JtMover> child_;
  unsigned int steps_ = 0;
  unsigned int span_ = 1;
};

// A constructor has no result to return, so an exhausted pool shows as a missing slot and is
// turned into null here. Callers must expect null.
JtMover* JtMover::make() {
  JtMover* made = new JtMover;
  if (made->worldMatrix_ != kNoMatrix) return made;
  logError("No world matrix is left for %s: the pool of 65,535 is full", "a new mover");
  JtProtector<JtMover> drop(made);
  return nullptr;
}

// A new mover has no parent and therefore starts as top level, with an identity transform. Its
// matrix slot has no content of its own yet, which kNeedsMatrixUpdate records, and it has no last
// position, which kStartUp records.
JtMover::JtMover()
    : flags_(kNeedsMatrixUpdate | kStartUp | kTopLevel),
      worldMatrix_(takeSlot()),
      dynamics_(nullptr),
      bodies_(nullptr),
      position_(kZero),
      orientation_(0.0f, 0.0f, 0.0f, 1.0f),
      scale_(1.0f, 1.0f, 1.0f),
      playback_(nullptr),
      lastPosition_(kZero) {}

// No slot is taken here: unpack() or loaded() takes one. The zero orientation and scale are
// placeholders and not a usable transform.
JtMover::JtMover(JtRegBlank* blank)
    : JtKnowable<JtMover>(blank),
      flags_(0),
      worldMatrix_(kNoMatrix),
      dynamics_(nullptr),
      bodies_(nullptr),
      position_(kZero),
      orientation_(0.0f, 0.0f, 0.0f, 0.0f),
      scale_(kZero),
      playback_(nullptr),
      lastPosition_(kZero) {}

// The copy takes the links, flags and local transform but none of what the destructor frees: no
// slot, dynamics, bodies or playback. Sharing those pointers or the handle would free them twice.
JtMover::JtMover(const JtMover& other)
    : JtKnowable<JtMover>(other),
      flags_(other.flags_),
      worldMatrix_(kNoMatrix),
      dynamics_(nullptr),
      bodies_(nullptr),
      cell_(other.cell_),
      parent_(other.parent_),
      firstChild_(other.firstChild_),
      nextSibling_(other.nextSibling_),
      position_(other.position_),
      orientation_(other.orientation_),
      scale_(other.scale_),
      playback_(nullptr),
      lastPosition_(other.lastPosition_) {}

JtMover& JtMover::operator=(const JtMover& other) {
  // Without this test, assigning a mover to itself would free its slot and its records in
  // freeOwned(). As with the copy constructor, the target ends up with no slot and no records.
  if (this == &other) return *this;
  JtKnowable<JtMover>::operator=(other);
  freeOwned();
  flags_ = other.flags_;
  cell_ = other.cell_;
  parent_ = other.parent_;
  firstChild_ = other.firstChild_;
  nextSibling_ = other.nextSibling_;
  position_ = other.position_;
  orientation_ = other.orientation_;
  scale_ = other.scale_;
  lastPosition_ = other.lastPosition_;
  return *this;
}

JtMover::~JtMover() {
  // A copy is a second handle on the mover in memory, whose tree is not the copy's to change.
  const OIDInfo* record = self().info();
  const bool copy = record && record->object() && record->object() != this;
  // Children are released just for the object that the record names, and before the rest is freed,
  // while the sibling links and this mover's identity can still be walked.
  if (record && record->isInterned() && !copy) releaseTransientChildren();
  freeOwned();
}

void JtMover::releaseTransientChildren() {
  // The walk keeps to children already in memory, so that destroying a mover does not read others
  // in from the volume.
  for (ChildWalk child(*this, true); child.valid(); child.next()) {
    if (child->self().info()->isInterned()) continue;
    // A child outside any volume loses its parent and cell and is marked dead with its subtree,
    // which makes update() pass over it. Its sibling link is left alone, because the walk still
    // has to step along it.
    child->parent_.invalidate();
    child->cell_.invalidate();
    child->setFlagRecursive(kDead, true);
  }
}

// The handle and the pointers are reset as they are freed, so a second call finds nothing to do.
void JtMover::freeOwned() {
  if (worldMatrix_ != kNoMatrix) JFastMaths::MathsManager::theMathsManager()->freeMatrix(worldMatrix_);
  worldMatrix_ = kNoMatrix;
  freeRecords();
}

// The matrix slot is not touched, which lets unpack() clear the old records and go on using the
// slot. The playback is detached first because unregistering its tracks needs the record and its
// pin.
void JtMover::freeRecords() {
  detachPlayback();
  delete dynamics_;
  dynamics_ = nullptr;
  delete bodies_;
  bodies_ = nullptr;
  delete playback_;
  playback_ = nullptr;
}

// The order of the fields is the stored format, and unpack() must read the same order. The world
// matrix and the last position are not written; loaded() sets the flags that have them worked out
// again.
unsigned int JtMover::pack(DStream& stream) const {
  stream.put(flags_);
  putDynamics(stream, dynamics_);
  putBodies(stream, bodies_);
  stream.put(cell_);
  stream.put(parent_);
  stream.put(firstChild_);
  stream.put(nextSibling_);
  JtWorldStream::put(stream, position_);
  JtWorldStream::put(stream, orientation_);
  JtWorldStream::put(stream, scale_);
  return putPlayback(stream, playback_);
}

// Reading stops at the first nonzero result, which is returned. The old records are freed first,
// so unpacking over a mover in use does not leak them.
unsigned int JtMover::unpack(DStream& stream) {
  freeRecords();
  unsigned int result = stream.get(flags_);
  if (result == 0) result = getDynamics(stream, dynamics_);
  if (result == 0) result = getBodies(stream, bodies_);
  if (result == 0) result = stream.get(cell_);
  if (result == 0) result = stream.get(parent_);
  if (result == 0) result = stream.get(firstChild_);
  if (result == 0) result = stream.get(nextSibling_);
  if (result == 0) result = JtWorldStream::get(stream, position_);
  if (result == 0) result = JtWorldStream::get(stream, orientation_);
  if (result == 0) result = JtWorldStream::get(stream, scale_);
  if (result == 0) result = getPlayback(stream, playback_);
  if (result != 0) return result;
  // The slot is taken after all fields have been read, so a failed read uses up none; a mover that
  // already has a slot keeps it.
  if (worldMatrix_ == kNoMatrix) worldMatrix_ = takeSlot();
  if (worldMatrix_ != kNoMatrix) return 0;
  logError("No world matrix is left for %s: the pool of 65,535 is full", "a stored mover");
  return kNoMatrixLeft;
}

// Flags ---------------------------------------------------------------------------------------------------

void JtMover::setFlagRecursive(uint16_t bits, bool on) {
  setFlag(bits, on);
  for (ChildWalk child(*this); child.valid(); child.next()) child->setFlagRecursive(bits, on);
}

// Two flags are kept: kReallyScaled for the mover's own scale and kParentScaled for one inherited
// from above. When a parent is already scaled, the children carry the inherited mark whatever this
// mover does, so nothing has to be passed down.
void JtMover::scaled(bool on) {
  setFlag(kReallyScaled, on);
  if (parentScaled()) return;
  for (ChildWalk child(*this); child.valid(); child.next()) child->scaledAux(on);
}

void JtMover::scaledAux(bool on) {
  // Read before the flag changes, as the answer may depend on the flag about to be set.
  const bool wasScaled = scaled();
  setFlag(kParentScaled, on);
  // Switching on stops at a mover that was scaled before, since its descendants are marked
  // already. Switching off stops at one with a scale of its own, since its descendants are still
  // below a scaled mover.
  if (on ? wasScaled : reallyScaled()) return;
  for (ChildWalk child(*this); child.valid(); child.next()) child->scaledAux(on);
}

// Matrices -------------------------------------------------------------------------------------------------

Maths::Matrix4f JtMover::matrix() const {
  Maths::Matrix4f local;
  local.setIdentity();
  local.setRotation(orientation_);
  local.position(position_);
  if (scaled()) local.scale(scale_);
  return local;
}

void JtMover::loadLocalMatrix() const { engine()->setMatrix(matrix()); }

// Writes the local matrix into the slot and then multiplies it in place by the parent's stored
// one. The parent's slot must be current beforehand, which upToDateAux() sees to by working from
// the top down. A top-level mover skips the multiplication: its local space is the world.
void JtMover::updateTransform() {
  loadLocalMatrix();
  engine()->storeMatrix(worldMatrix_);
  if (!parent_.valid() || topLevel()) return;
  JtProtector<JtMover> parent(parent_.demand());
  if (parent.valid()) engine()->multiplyMatrices(worldMatrix_, parent->worldMatrix_, worldMatrix_);
}

// Copies what the slot holds and refreshes nothing; callers that need the present state call
// upToDate() first. The slot is read through the engine's current matrix, which is overwritten.
void JtMover::getWorldMatrix(Maths::Matrix4f& out) const {
  engine()->loadMatrix(worldMatrix_);
  engine()->getMatrix(out);
  out.setflags(scaled() ? kScaledKind : kRigidKind);
}

Maths::Matrix4f JtMover::worldMatrix() const {
  Maths::Matrix4f out;
  getWorldMatrix(out);
  return out;
}

void JtMover::getWorldPosition(Maths::Vec3<float>& out) const {
  const float* stored = engine()->matrixAt(worldMatrix_);
  // Floats 12 to 14 are the first three of the fourth row, where the translation is stored.
  // Reading them directly leaves the engine's current matrix alone.
  out = Maths::Vec3<float>(stored[12], stored[13], stored[14]);
}

// A parent that is its cell's root does not count, as movers directly below it are top level and
// placed in world space.
bool JtMover::validParent() const {
  if (!parent_.valid()) return false;
  JtProtector<JtMover> parent(parent_.demand());
  return parent.valid() && !parent->cellRoot();
}

// A mover that is neither moving nor marked stale is taken as current without looking at its
// ancestors.
void JtMover::upToDate() {
  if (moving() || needsMatrixUpdate()) upToDateAux(nullptr);
}

// Climbs to the top before computing anything, then rebuilds on the way back down. The result
// tells the mover below that its parent's matrix changed: with just the grandparent stale, the
// grandparent rebuilds and returns true, then the parent does, then the mover itself.
bool JtMover::upToDateAux(JtMover* stale) {
  JtMover* own = needsMatrixUpdate() ? this : stale;
  bool recompute = own == this;
  if (validParent()) {
    JtProtector<JtMover> parent(parent_.demand());
    // The call stands first in the expression on purpose: put second, it would be skipped for a
    // stale mover, which would then be multiplied by an outdated parent matrix.
    recompute = parent->upToDateAux(own) || recompute;
  }
  if (!recompute) return false;
  updateTransform();
  // The children beside the climbed path would not otherwise learn of the new matrix. The child on
  // the path is marked too, but rebuilds next and clears its mark.
  invalidateChildren();
  needsMatrixUpdate(false);
  return true;
}

// Direct children are enough, because each marks its own children when it is rebuilt.
void JtMover::invalidateChildren() {
  for (ChildWalk child(*this); child.valid(); child.next()) child->needsMatrixUpdate(true);
}

void JtMover::forceUpdate() {
  // With the remembered cell gone, passMotion() sets it afresh at the next update, even if the
  // mover has not left the cell.
  if (bodies_) bodies_->cell.invalidate();
  markDynamic(false, false);
}

// Transforms -----------------------------------------------------------------------------------------------

Maths::Vec3<float> JtMover::position(const JtOIDRef<JtMover>& relativeTo) {
  // No reference, or the parent itself, asks for the stored local value, which needs no matrix. A
  // cell's root, or a reference that cannot be brought in, gives the world position below.
  if (!relativeTo.valid() || relativeTo == parent_) return position_;
  upToDate();
  Maths::Vec3<float> world;
  getWorldPosition(world);
  JtProtector<JtMover> other(relativeTo.demand());
  if (!other.valid() || other->cellRoot()) return world;
  other->upToDate();
  return world.inverseTransform(other->worldMatrix());
}

Maths::Quat4f JtMover::orientation(const JtOIDRef<JtMover>& relativeTo) {
  if (!relativeTo.valid() || relativeTo == parent_) return orientation_;
  upToDate();
  const Maths::Matrix4f world = worldMatrix();
  JtProtector<JtMover> other(relativeTo.demand());
  if (!other.valid() || other->cellRoot()) return Maths::Quat4f(world, true);
  other->upToDate();
  return Maths::Quat4f(world.inverseProduct(other->worldMatrix()), true);
}

Maths::Vec3<float> JtMover::velocity(const JtOIDRef<JtMover>& relativeTo) {
  return dynamics_ ? expressIn(relativeTo, dynamics_->velocity) : kZero;
}

// Without a dynamics record the axis is the z axis rather than zero, so callers get a usable
// direction.
Maths::Vec3<float> JtMover::rotationAxis(const JtOIDRef<JtMover>& relativeTo) {
  return dynamics_ ? expressIn(relativeTo, dynamics_->rotationAxis) : kZAxis;
}

// Takes a direction out through this mover's world matrix and into the other's. Just the rotations
// are applied, as a direction has no place to translate. expressHere() is the way back.
Maths::Vec3<float> JtMover::expressIn(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& own) {
  if (!relativeTo.valid() || relativeTo == parent_) return own;
  upToDate();
  const Maths::Vec3<float> world = own.rotate(worldMatrix());
  JtProtector<JtMover> other(relativeTo.demand());
  if (!other.valid() || other->cellRoot()) return world;
  other->upToDate();
  return world.inverseRotate(other->worldMatrix());
}

Maths::Vec3<float> JtMover::expressHere(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& given) {
  if (!relativeTo.valid() || relativeTo == parent_) return given;
  upToDate();
  JtProtector<JtMover> other(relativeTo.demand());
  Maths::Vec3<float> world = given;
  if (other.valid() && !other->cellRoot()) {
    other->upToDate();
    world = given.rotate(other->worldMatrix());
  }
  return world.inverseRotate(worldMatrix());
}

// Goes from the given space to the world and from there into the parent's. Without rotations, a
// value of x = 2 relative to a mover at world x = 10 is world 12, and below a parent at 5 it is
// stored as 7.
unsigned int JtMover::position(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& value) {
  markDynamic(false, false);
  modified(true);
  if (!relativeTo.valid() || relativeTo == parent_) {
    setLocalPosition(value);
    return 0;
  }
  upToDate();
  Maths::Vec3<float> point = value;
  JtProtector<JtMover> other(relativeTo.demand());
  if (other.valid() && !other->cellRoot()) {
    other->upToDate();
    point = point.transform(other->worldMatrix());
  }
  // The parent's matrix is used without a refresh of its own: it relies on the upToDate() above,
  // which goes up the parent chain.
  if (validParent()) point = point.inverseTransform(JtProtector<JtMover>(parent_.demand())->worldMatrix());
  setLocalPosition(point);
  return 0;
}

unsigned int JtMover::orientation(const JtOIDRef<JtMover>& relativeTo, const Maths::Quat4f& value) {
  markDynamic(false, false);
  modified(true);
  if (!relativeTo.valid() || relativeTo == parent_) {
    setLocalOrientation(value);
    return 0;
  }
  upToDate();
  // The orientation is carried as a matrix so that it can pass through the same two changes of
  // space as a position, and is turned back into a quaternion at the end.
  Maths::Matrix4f rotation;
  rotation.setIdentity();
  rotation.setRotation(value);
  JtProtector<JtMover> other(relativeTo.demand());
  if (other.valid() && !other->cellRoot()) {
    other->upToDate();
    rotation = rotation * other->worldMatrix();
  }
  if (validParent()) rotation = rotation.inverseProduct(JtProtector<JtMover>(parent_.demand())->worldMatrix());
  setLocalOrientation(Maths::Quat4f(rotation, true));
  return 0;
}

void JtMover::setLocalPosition(const Maths::Vec3<float>& value) {
  position_ = value;
  needsMatrixUpdate(true);
  // A bound mover takes its transform from its tracks at each update; unless the new value is
  // written there too, the next update puts the old one back.
  pushToPlayback();
}

void JtMover::setLocalOrientation(const Maths::Quat4f& value) {
  orientation_ = value;
  needsMatrixUpdate(true);
  pushToPlayback();
}

JtMoverDynamics* JtMover::dynamics() {
  if (!dynamics_) {
    dynamics_ = new JtMoverDynamics;
    // A mover with dynamics has to be updated continually, so the first record marks it dynamic;
    // update() then keeps it in the list until testDynamic() clears the mark.
    markDynamic(true, false);
  }
  return dynamics_;
}

unsigned int JtMover::velocity(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& value) {
  dynamics();
  const Maths::Vec3<float> own = expressHere(relativeTo, value);
  // A velocity near zero drops the whole record, its rotation axis and rotation included. The
  // pointer is cleared before testDynamic(), which looks at it to decide whether the mover may
  // stop being dynamic.
  if (nearZero(own)) {
    delete dynamics_;
    dynamics_ = nullptr;
    testDynamic();
  } else {
    dynamics_->velocity = own;
  }
  modified(true);
  return 0;
}

unsigned int JtMover::rotationAxis(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& value) {
  const Maths::Vec3<float> own = expressHere(relativeTo, value);
  dynamics()->rotationAxis = own;
  modified(true);
  return 0;
}

unsigned int JtMover::rotation(float value) {
  dynamics()->rotation = value;
  modified(true);
  return 0;
}

unsigned int JtMover::scale(float value) {
  markDynamic(false, false);
  modified(true);
  needsMatrixUpdate(true);
  scale_ = Maths::Vec3<float>(value, value, value);
  // A scale of 1.0005 is stored as given but does not raise the flag, so on its own it leaves the
  // mover with the cheaper rigid matrix.
  scaled(std::fabs(value - 1.0f) > kTolerance);
  pushToPlayback();
  return 0;
}

unsigned int JtMover::scale(const Maths::Vec3<float>& value) {
  // Once the three components agree, x can stand for all of them: (2, 2, 2) is caught by the
  // second test and (1, 1, 2) by the first.
  scaled(!scaleIsUniform(value) || std::fabs(value.x - 1.0f) > kTolerance);
  markDynamic(false, false);
  modified(true);
  scale_ = value;
  needsMatrixUpdate(true);
  pushToPlayback();
  return 0;
}

// A scale is not expressed relative to another mover, so the reference is ignored.
unsigned int JtMover::scale(const JtOIDRef<JtMover>&, float value) { return scale(value); }

Maths::Vec3<float> JtMover::effectiveVelocity() const { return bodies_ ? bodies_->effectiveVelocity : kZero; }

// The tree ------------------------------------------------------------------------------------------------

bool JtMover::ancestor(const JtOIDRef<JtMover>& mover) const {
  if (!mover.valid()) return false;
  for (JtOIDRef<JtMover> up = parent_; up.valid();) {
    if (up == mover) return true;
    JtProtector<JtMover> pin(up.demand());
    if (!pin.valid()) return false;
    up = pin->parent_;
  }
  return false;
}

// Moves the mover with its subtree to another parent, or to none. Loops are refused before
// anything changes, so a refused call leaves the tree as it was. Leaving the old parent yields the
// old cell, which joining the new one needs for comparison. Passing the present parent does
// nothing and succeeds.
unsigned int JtMover::parent(const JtOIDRef<JtMover>& newParent, bool recheckCell, bool markDead) {
  if (newParent == parent_) return 0;
  JtProtector<JtMover> next(newParent.demand());
  if (next.valid() && (newParent == self() || next->ancestor(self()))) {
    logError("Refused to move %s under itself or its own subtree", static_cast<const char*>(self().nameString()));
    return kParentLoop;
  }
  JtOIDRef<JtCell> oldCell;
  if (parent_.valid()) oldCell = leaveParent(markDead);
  parent_ = newParent;
  if (next.valid() && !next->cellRoot()) {
    setFlag(kTopLevel, false);
    // A mover without bodies takes its cell from above, so the one known from the old place no
    // longer holds.
    if (!bodies_ && !cellRoot()) cell_.invalidate();
  } else {
    setFlag(kTopLevel, true);
  }
  if (next.valid()) {
    joinParent(*next, oldCell, recheckCell);
  } else {
    // With no new parent the mover is in no cell, and its bodies have to be unplugged if it was in
    // one before.
    if (oldCell.valid()) unplug();
    cell_.invalidate();
  }
  modified(true);
  return 0;
}

JtOIDRef<JtCell> JtMover::leaveParent(bool markDead) {
  JtProtector<JtMover> old(parent_.demand());
  JtOIDRef<JtCell> oldCell;
  if (old.valid()) {
    // Unlinking comes before the sibling link is cleared, since that link is handed to the
    // neighbour or the parent to close the gap.
    unlinkFrom(*old);
    oldCell = old->cell();
  }
  if (oldCell.valid()) {
    // Dead movers are passed over by update(), so the list may keep their entries. A mover that
    // lives on has entries tied to the old parent's matrix, so the list is emptied instead; a cell
    // not in memory is not brought in for that.
    if (markDead) {
      setFlagRecursive(kDead, true);
    } else if (oldCell.resident()) {
      JtProtector<JtCell>(oldCell.demand())->emptyUpdateList();
    }
  }
  nextSibling_.invalidate();
  return oldCell;
}

void JtMover::unlinkFrom(JtMover& old) {
  const JtOIDRef<JtMover> me = self();
  // The first child is unlinked at the parent, any other at the sibling before it; whichever
  // object holds the changed link is the one marked as modified.
  if (old.firstChild_ == me) {
    old.firstChild_ = nextSibling_;
    old.modified(true);
    return;
  }
  for (ChildWalk at(old); at.valid(); at.next()) {
    if (at->nextSibling_ == me) {
      at->nextSibling_ = nextSibling_;
      at->modified(true);
      return;
    }
  }
}

// Expects parent_ to be the new parent already, because markDynamic() climbs along it.
void JtMover::joinParent(JtMover& next, const JtOIDRef<JtCell>& oldCell, bool recheckCell) {
  needsMatrixUpdate(true);
  const JtOIDRef<JtCell> newCell = next.cell();
  // Marking the cell for a recheck makes the next cell() trace a ray from the parent instead of
  // accepting the parent's cell as it stands.
  if (recheckCell && newCell != oldCell) needsCellUpdate(true);
  cell(newCell);
  // The newcomer is put in front, which needs no walk to the end; children are therefore met with
  // the latest first.
  nextSibling_ = next.firstChild_;
  next.firstChild_ = self();
  next.modified(true);
  // Forced, because a mover that already carries the mark still has to be flattened again with its
  // new parent's matrix.
  markDynamic(next.dynamic() || dynamic(), true);
  scaledAux(next.scaled());
  if (!oldCell.valid() || !newCell.valid()) return;
  // Going from a cell in scope to one out of scope, the bodies are unplugged and the motion
  // history starts again.
  if (JtProtector<JtCell>(oldCell.demand())->inScope() && !JtProtector<JtCell>(newCell.demand())->inScope()) unplug();
}

// Cells ---------------------------------------------------------------------------------------------------

unsigned int JtMover::cell(const JtOIDRef<JtCell>& value) {
  // Movers that do not store a cell ignore the call and still report success, so callers need not
  // ask beforehand.
  if (!storesCell()) return 0;
  if (cell_ != value) {
    cell_ = value;
    modified(true);
  }
  return 0;
}

JtOIDRef<JtCell> JtMover::cell() {
  if (cell_.valid() && !needsCellUpdate()) return cell_;
  return cellAux();
}

// Hands out a reference so that the usual case copies nothing. The caller's variable holds the
// cell when it had to be looked up and must outlive the result; otherwise the result is the
// mover's own field and follows later changes to it.
const JtOIDRef<JtCell>& JtMover::knownCell(JtOIDRef<JtCell>& found) {
  if (cell_.valid() && !needsCellUpdate()) return cell_;
  found = cellAux();
  return found;
}

// A stored cell in doubt is traced again. Without one, the question goes up the parents until a
// mover knows its cell, and the answer is kept on the way back where the mover stores cells. A
// mover with no parent gets an empty reference.
JtOIDRef<JtCell> JtMover::cellAux() {
  if (cell_.valid()) {
    if (needsCellUpdate()) updateCells();
    return cell_;
  }
  JtProtector<JtMover> parent(parent_.demand());
  if (!parent.valid()) return JtOIDRef<JtCell>();
  const JtOIDRef<JtCell> found = parent->cell();
  cell(found);
  return found;
}

void JtMover::updateCells() {
  upToDate();
  // The mark must be cleared before the children are visited: each asks this mover for its cell,
  // and with the mark still set that question would start updateCells() here again.
  needsCellUpdate(false);
  cellUpdate();
  for (ChildWalk child(*this); child.valid(); child.next()) child->updateCells();
}

// Finds the cell by going in a straight line from the parent's world position, in the parent's
// cell, to the mover's own. A top-level mover has no such parent to start from and keeps its cell.
void JtMover::cellUpdate() {
  if (topLevel()) return;
  if (needsMatrixUpdate()) {
    updateTransform();
    startUp(true);
  }
  JtProtector<JtMover> parent(parent_.demand());
  if (!parent.valid()) return;
  const JtOIDRef<JtCell> parentCell = parent->cell();
  Maths::Vec3<float> from;
  parent->getWorldPosition(from);
  Maths::Vec3<float> to;
  getWorldPosition(to);
  const Maths::Vec3<float> d = to - from;
  const float squared = d.modulusSquared();
  float remaining = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  // At the parent's own position there is no direction to trace, and dividing by the distance
  // would be a division by zero, so the parent's cell is taken.
  if (remaining == 0.0f) {
    cell(parentCell);
    return;
  }
  cell(cellAlong(parentCell, from, d / remaining, remaining));
}

JtOIDRef<JtCell> JtMover::cellAlong(const JtOIDRef<JtCell>& start, Maths::Vec3<float> from,
                                    const Maths::Vec3<float>& direction, float remaining) {
  JtProtector<JtCell> cellPin(start.demand());
  if (!cellPin.valid()) return start;
  for (;;) {
    JtIntersection hit;
    hit.dist(remaining);
    // Nothing hit within the remaining way means the end point lies in the starting cell.
    if (!cellPin->intersect(Maths::Rayf(from, direction), true, JtGeom::kFillBody, nullptr, hit)) return start;
    JtProtector<JtBody> body(hit.body().demand());
    if (body.valid() && jtIsExactly<JtPortalInstance>(*body)) {
      JtPortalInstance& instance = static_cast<JtPortalInstance&>(*body);
      JtProtector<JtPortalInstance> neighbour(instance.neighbour().demand());
      // The first portal with a neighbour decides, and the ray is not followed through the cell
      // beyond. A portal without a neighbour is treated like any other body.
      if (neighbour.valid()) {
        JtProtector<JtMover> beyond(neighbour->mover().demand());
        return beyond.valid() ? beyond->cell() : JtOIDRef<JtCell>();
      }
    }
    // With 5 to go and a body hit at 2, the ray starts again 2.01 along with 3 left. The small
    // step keeps it from meeting the same surface again.
    remaining -= hit.dist();
    from = hit.point() + direction * kRayStep;
  }
}

// Adds to what the vector already holds: the mover's own portals first, then those of its subtree.
void JtMover::portals(Utils::Vector<JtProtector<JtPortalInstance>>& out) {
  for (unsigned int i = 0; i < bodyCount(); ++i) {
    JtProtector<JtBody> pin(bodies_->bodies[i].demand());
    if (pin.valid() && (pin->caps() & JtGeomCaps::kPortal) != 0) out.add(JtProtector<JtPortalInstance>(pin));
  }
  for (ChildWalk child(*this); child.valid(); child.next()) child->portals(out);
}

// Bodies --------------------------------------------------------------------------------------------------

JtOIDRef<JtBody> JtMover::body(unsigned int i) const {
  return i < bodyCount() ? bodies_->bodies[i] : JtOIDRef<JtBody>();
}

void JtMover::emptyCellUpdateList() {
  JtProtector<JtCell> known(cell().demand());
  if (known.valid()) known->emptyUpdateList();
}

// A body already held is refused with false. The cell's list is emptied before the mover is
// marked, because its entries were flattened without the new body; the forgotten cell makes
// passMotion() set it again.
bool JtMover::add(const JtOIDRef<JtBody>& body) {
  if (!bodies_) bodies_ = new JtMoverBodies;
  uint32_t at = 0;
  if (bodies_->bodies.locate(body, at)) return false;
  bodies_->bodies.add(body);
  modified(true);
  emptyCellUpdateList();
  bodies_->cell.invalidate();
  markDynamic(false, false);
  return true;
}

bool JtMover::remove(const JtOIDRef<JtBody>& body) {
  uint32_t at = 0;
  if (!bodies_ || !bodies_->bodies.locate(body, at)) return false;
  bodies_->bodies.removeAtOrdered(at);
  modified(true);
  emptyCellUpdateList();
  // An empty record is not kept, so a null pointer means no bodies. A mover without bodies that is
  // neither root nor top level also gives up its cell and takes it from above again.
  if (bodies_->bodies.count() == 0) {
    delete bodies_;
    bodies_ = nullptr;
    if (!cellRoot() && !topLevel()) cell_.invalidate();
  }
  return true;
}

// The result is the centre of the box around the transformed body centres and not their mean:
// centres at x = 0, 1 and 5 give 2.5. The slot must be current, and the matrix loaded here has to
// stay the engine's current one until the last body is taken.
Maths::Vec3<float> JtMover::bodiesCentre(const JtUpdateList* list) {
  JtBody* listed[kListedBodiesMost];
  const unsigned int count = listedBodies(list, listed);
  JFastMaths::MathsManager* maths = engine();
  maths->loadMatrix(worldMatrix_);
  Maths::Box3f around;
  const auto take = [maths, &around](const JtBody& body) {
    Maths::Vec3<float> centre;
    maths->transformPoint(body.box().centre(), centre);
    around.add(centre);
  };
  if (count == 1) {
    // The box of one centre is that centre.
    Maths::Vec3<float> centre;
    maths->transformPoint(listed[0]->box().centre(), centre);
    return centre;
  }
  if (count != 0) {
    for (unsigned int i = 0; i < count; ++i) take(*listed[i]);
  } else {
    for (unsigned int i = 0; i < bodyCount(); ++i) {
      const JtHeldObject<JtBody> body(bodies_->bodies[i]);
      if (body.valid()) take(*body);
    }
  }
  // If none of the bodies can be brought in, the box stays empty and the result is the origin.
  return around.valid() ? around.centre() : kZero;
}

// The bodies flattened with the mover follow its entry in the list being drained; they are taken from there
// when there are as many of them as the mover carries, each its own and none twice. The box of their centres
// does not depend on their order. 0 otherwise.
unsigned int JtMover::listedBodies(const JtUpdateList* list, JtBody** out) const {
  const unsigned int count = bodyCount();
  if (!list || count == 0 || count > kListedBodiesMost) return 0;
  const OIDInfo* me = JtStorableBase::self().info();
  for (unsigned int i = 0; i < count; ++i) {
    // flattenBodies() puts the bodies right behind their mover, which is why they start one entry
    // ahead. It leaves out a body it cannot bring in; the run is then too short, and what follows
    // it fails a test below.
    const JtUpdateEntry* entry = list->peek(i + 1);
    JtStorableBase* object = entry && !entry->mover ? *entry->object : nullptr;
    if (!object) return 0;
    JtBody* body = static_cast<JtBody*>(object);
    if (body->mover().info() != me) return 0;
    for (unsigned int j = 0; j < i; ++j) {
      if (out[j] == body) return 0;
    }
    out[i] = body;
  }
  return count;
}

// Playback ------------------------------------------------------------------------------------------------

unsigned int JtMover::setPlayback(const JtOIDRef<JtPlayback>& playback, unsigned int trackOffset) {
  // The first binding marks the mover dynamic, since a playback has to be read at each update. The
  // record stays when a later call unbinds the playback.
  if (!playback_) {
    playback_ = new JtTransformPlayback;
    markDynamic(true, false);
  }
  // A binding read from a volume names its playback without holding it: binding it again registers tracks.
  if (playback_->pin.valid() ? playback_->playback == playback : !playback.valid()) return 0;
  if (playback_->pin.valid()) {
    // The last values of the old tracks are taken over before they are released, so the mover
    // stays where that playback left it.
    updatePlayback();
    needsMatrixUpdate(true);
    detachPlayback();
  }
  JtProtector<JtPlayback> pin(playback.demand());
  if (!pin.valid()) return 0;
  playback_->playback = playback;
  playback_->trackOffset = trackOffset;
  playback_->pin = pin;
  // A binding uses three tracks in a row: an offset of 6 gives 6 for the position, 7 for the
  // orientation and 8 for the scale. They are then filled with the present transform, so the next
  // update does not make the mover jump.
  playback_->position = pin->registerTrack(trackOffset);
  playback_->orientation = pin->registerTrack(trackOffset + 1);
  playback_->scale = pin->registerTrack(trackOffset + 2);
  pushToPlayback();
  return 0;
}

// Null until the playback is pinned, so a binding that has merely been read from a volume does not
// count yet.
JtPlayback* JtMover::playback() const {
  return playback_ && playback_->pin.valid() ? &*playback_->pin : nullptr;
}

unsigned int JtMover::playbackTrackOffset() const { return playback_ ? playback_->trackOffset : 0; }

void JtMover::detachPlayback() {
  if (!playback_) return;
  // The tracks are given back while the pin still holds the playback that owns them; without a pin
  // none were registered.
  if (playback_->pin.valid()) {
    for (JtPlaybackTrack* track : {playback_->position, playback_->orientation, playback_->scale}) {
      playback_->pin->unregisterTrack(track);
    }
  }
  playback_->position = playback_->orientation = playback_->scale = nullptr;
  playback_->pin.invalidate();
  playback_->playback.invalidate();
}

void JtMover::pushToPlayback() {
  // The position track stands for all three, as they are registered and cleared together.
  if (!playback() || !playback_->position) return;
  playback_->position->value = withOne(position_);
  playback_->orientation->value = asVec4(orientation_);
  playback_->scale->value = withOne(scale_);
}

void JtMover::updatePlayback() {
  if (!playback() || !playback_->position) return;
  const Maths::Vec4<float>& turn = playback_->orientation->value;
  position_ = playback_->position->value.vec3();
  orientation_ = Maths::Quat4f(turn.x, turn.y, turn.z, turn.w);
  // The track's quaternion may not have unit length, and a rotation matrix needs one: (0, 0, 0, 2)
  // becomes (0, 0, 0, 1). A length of zero is left as it is to avoid a division by zero.
  const float length = std::sqrt(turn.modulusSquared());
  if (length > 0.0f) orientation_ *= 1.0f / length;
  scale_ = playback_->scale->value.vec3();
}

// The update ----------------------------------------------------------------------------------------------

void JtMover::flatten(JtUpdateList* list) {
  list->add(kNoMatrix, this);
  flattenBodies(list);
  for (ChildWalk child(*this); child.valid(); child.next()) child->flattenAux(worldMatrix_, list);
}

void JtMover::flattenAux(JFastMaths::MatrixHandle handle, JtUpdateList* list) {
  list->add(handle, this);
  flattenBodies(list);
  for (ChildWalk child(*this); child.valid(); child.next()) child->flattenAux(worldMatrix_, list);
}

// The bodies must come straight after their mover and before its children: listedBodies() looks
// for them there.
void JtMover::flattenBodies(JtUpdateList* list) {
  for (unsigned int i = 0; i < bodyCount(); ++i) {
    JtProtector<JtBody> pin(bodies_->bodies[i].demand());
    if (pin.valid()) list->add(worldMatrix_, &*pin);
  }
}

// The cell's update list when the cell is in scope and its list flattened; null otherwise.
JtUpdateList* JtMover::queueOf(const JtOIDRef<JtCell>& cellRef) {
  JtProtector<JtCell> pin(cellRef.demand());
  if (!pin.valid() || !pin->updateList() || !pin->updateList()->flattened() || !pin->inScope()) return nullptr;
  return pin->updateList();
}

// Puts a mover into its cell's update list, for one update (kMoved) or until testDynamic() clears
// it (kDynamic). Setters call it freely: a mover that already has a sufficient mark returns at
// once unless forced.
void JtMover::markDynamic(bool dynamicMark, bool force) {
  if (!force && (dynamic() || (!dynamicMark && moved()))) return;
  // A one-time mark is pointless without a list to enter, so it is not set; the stale matrix waits
  // for upToDate(). A dynamic mark is set regardless.
  if (!dynamicMark && !queueOf(cell())) return;
  JtProtector<JtMover> node(this);
  // Climbs to the highest ancestor not yet marked, stopping at a top-level mover. Flattening from
  // there puts the whole branch in the list, parents first, and marking the branch keeps it from
  // being entered again by the next setter.
  for (;;) {
    if (node->topLevel()) break;
    JtProtector<JtMover> up(node->parent_.demand());
    if (!up.valid() || up->dynamic() || (!dynamicMark && up->moved())) break;
    node = up;
  }
  JtUpdateList* list = queueOf(node->cell());
  if (list) {
    JtProtector<JtMover> up(node->parent_.demand());
    node->flattenAux(up.valid() ? up->worldMatrix_ : kNoMatrix, list);
  }
  node->setFlagRecursive(dynamicMark ? kDynamic : kMoved, true);
}

// A mover stays dynamic while its parent is, or while it has dynamics or a playback. The parent is
// settled before the children, so a cleared mark works its way down in one pass.
void JtMover::testDynamic() {
  JtProtector<JtMover> up(parent_.demand());
  if (!(up.valid() && up->dynamic()) && !dynamics_ && !playback_) setFlag(kDynamic, false);
  for (ChildWalk child(*this); child.valid(); child.next()) child->testDynamic();
}

void JtMover::update(JFastMaths::MatrixHandle parentHandle, float elapsed, JtUpdateList* list,
                     JtUpdateState& state) {
  state.mover = this;
  if (dead()) return;
  // A dynamic mover is kept for the next round, while kMoved is used up by this update.
  if (dynamic()) list->keep(parentHandle, this);
  setFlag(kMoved, false);
  if (hasVelocity()) position_ += dynamics_->velocity * elapsed;
  // Read after the velocity has been applied, so a pinned playback's position replaces the one
  // just calculated.
  if (playback_) updatePlayback();
  JFastMaths::MathsManager* maths = engine();
  // The local matrix goes straight into the stored one, which the parent's then carries into the world.
  float* stored = maths->matrixAt(worldMatrix_);
  if (scaled()) {
    const Maths::Matrix4f local = matrix();
    std::memcpy(stored, &local[0].x, kMatrixBytes);
  } else {
    storeRigid(orientation_, position_, stored);
  }
  // The parent's slot must already hold this round's matrix, which the order of the list provides.
  // An identity parent would change nothing, so the multiplication is saved.
  if (parentHandle != kNoMatrix && !isIdentity(maths->matrixAt(parentHandle))) {
    maths->multiplyMatrices(worldMatrix_, parentHandle, worldMatrix_);
  }
  needsMatrixUpdate(false);
  // Comes after the matrix is finished, since the ray for the cell is traced between world
  // positions.
  if (needsCellUpdate()) updateCells();
  if (!bodies_ && !cellRoot() && !topLevel()) return;
  // Copied out of the slot because a portal crossed below may write a new matrix there.
  const Maths::Vec3<float> world(stored[12], stored[13], stored[14]);
  Maths::Vec3<float> delta = kZero;
  // A mover that has just been placed has no earlier position to compare with. Its place is
  // recorded and the movement counts as zero, so that being placed is not taken for a passage
  // through a portal.
  if (startUp()) {
    if (bodies_) bodies_->centre = firstBodyCentre();
    lastPosition_ = world;
  } else {
    delta = world - lastPosition_;
    // The last position moves on just when the threshold is reached, so slow movement adds up: at
    // 0.004 an update, the third brings 0.012, past the 0.01 that the squared limit stands for,
    // and is tested.
    if (delta.modulusSquared() - kPortalTestDistanceSquared >= 0.0f) {
      JtOIDRef<JtCell> found;
      const JtOIDRef<JtCell>& known = knownCell(found);
      if (known.valid()) crossPortals(known, world, list);
      lastPosition_ = world;
    }
  }
  if (bodies_) passMotion(delta, elapsed, state);
  startUp(false);
}

void JtMover::prefetchUpdate() const {
  JtStorableBase::prefetch(dynamics_, sizeof(JtMoverDynamics));
  JtStorableBase::prefetch(bodies_, sizeof(JtMoverBodies));
  // The second argument announces a write, as update() is about to overwrite the matrix.
  if (worldMatrix_ != kNoMatrix) __builtin_prefetch(engine()->matrixAt(worldMatrix_), 1);
}

// The way gone since the last test, from the bodies' old centre to their new one or from the last position to
// the world position, against each portal of the cell whose sweep box it meets.
void JtMover::crossPortals(const JtOIDRef<JtCell>& known, const Maths::Vec3<float>& world,
                           const JtUpdateList* list) {
  Maths::Vec3<float> from = lastPosition_;
  Maths::Vec3<float> to = world;
  if (bodies_) {
    from = bodies_->centre;
    to = bodiesCentre(list);
    // The new centre is kept as the starting point of the next test, so consecutive tests join up
    // without a gap.
    bodies_->centre = to;
  }
  Maths::Box3f way;
  way.add(to);
  way.add(from);
  const JtHeldObject<JtCell> here(known);
  if (!here.valid()) return;
  // Crossing tests change no cell's portals (a transition is applied after every cell is updated); the cell
  // is pinned before the first of them.
  JtProtector<JtCell> pin;
  const Utils::Vector<JtProtector<JtPortalInstance>>& portals = here->portals();
  for (unsigned int i = 0; i < portals.count(); ++i) {
    // A cheap comparison of boxes rules out portals away from the path before the neighbour and
    // the ray are looked at.
    if (!way.intersects(portals[i]->sweepBox())) continue;
    if (!pin.valid()) pin = JtProtector<JtCell>(here.get());
    testPortalTransition(*portals[i], to, from);
  }
}

// Several things must hold for a crossing: an enabled portal with a neighbour in a known cell, an
// end point that testInside() does not accept, and a ray along the path that hits the portal. If
// one is missing, the mover stays as it is.
void JtMover::testPortalTransition(JtPortalInstance& instance, const Maths::Vec3<float>& destination,
                                   const Maths::Vec3<float>& start) {
  JtProtector<JtPortalInstance> neighbour(instance.neighbour().demand());
  if (!neighbour.valid() || instance.disabled()) return;
  JtProtector<JtMover> beyond(neighbour->mover().demand());
  const JtOIDRef<JtCell> newCell = beyond.valid() ? beyond->cell() : JtOIDRef<JtCell>();
  if (!newCell.valid()) return;
  JtProtector<JtMover> carrier(instance.mover().demand());
  JtProtector<JtGeom> geom(instance.geom().demand());
  if (!carrier.valid() || !geom.valid() || !jtIsExactly<JtPortal>(*geom)) return;
  // The portal's shape is defined in the space of the mover carrying it, so the end point is taken
  // there first.
  const Maths::Vec3<float> local = destination.inverseTransform(carrier->worldMatrix());
  if (static_cast<JtPortal&>(*geom).testInside(local)) return;
  const Maths::Vec3<float> way = destination - start;
  const float distance = way.modulus();
  if (distance == 0.0f) return;
  JtIntersection hit;
  hit.dist(distance);
  if (!instance.rayIntersect(Maths::Rayf(start, way / distance), true, 0, nullptr, hit, 0.0f, distance)) return;
  cell(newCell);
  // A mover lower in the tree just changes its cell. Moving it through the portal and reporting a
  // transition are left to the top-level mover, whose transform places the subtree.
  if (!topLevel()) return;
  const Maths::Matrix4f& through = instance.transform();
  if (!through.isIdentity()) {
    // The stored world matrix is changed directly, so that it is right at once and not just after
    // the next rebuild.
    engine()->loadMatrix(worldMatrix_);
    engine()->multMatrix(through);
    engine()->storeMatrix(worldMatrix_);
    Maths::Matrix4f placed;
    // Built without the scale, so that a rotation can be read from the product as a quaternion;
    // scale_ keeps its value.
    placed.setIdentity();
    placed.setRotation(orientation_);
    placed.position(position_);
    const Maths::Matrix4f moved = placed * through;
    setLocalPosition(moved.position());
    setLocalOrientation(Maths::Quat4f(moved, true));
    warpResetChildren();
  }
  JtWorld::theWorld()->cellTransition(self());
}

Maths::Vec3<float> JtMover::firstBodyCentre() {
  JtProtector<JtBody> first(body(0).demand());
  if (!first.valid()) return kZero;
  Maths::Vec3<float> centre;
  engine()->loadMatrix(worldMatrix_);
  engine()->transformPoint(first->box().centre(), centre);
  return centre;
}

void JtMover::passMotion(const Maths::Vec3<float>& delta, float elapsed, JtUpdateState& state) {
  // An update of no duration gives no speed, and dividing by it is avoided.
  const Maths::Vec3<float> step = elapsed == 0.0f ? kZero : delta / elapsed;
  Maths::Vec3<float>& smoothed = bodies_->effectiveVelocity;
  // Seven parts of the old value and one of the new, over eight: from rest, a step velocity of 8
  // gives 1 at first and 1.875 next. This evens out jumps between updates.
  smoothed = Maths::Vec3<float>((7.0f * smoothed.x + step.x) * 0.125f, (7.0f * smoothed.y + step.y) * 0.125f,
                                (7.0f * smoothed.z + step.z) * 0.125f);
  JtOIDRef<JtCell> found;
  const JtOIDRef<JtCell>& current = knownCell(found);
  const JtHeldObject<JtCell> here(current);
  // With no cell at hand, the state keeps the one it had.
  if (here.valid() && state.cell != here.get()) state.cell = here.get();
  state.velocity = smoothed;
  if (bodies_->cell != current) bodies_->cell = current;
}

// Life ----------------------------------------------------------------------------------------------------

void JtMover::loaded() {
  if (worldMatrix_ == kNoMatrix) worldMatrix_ = takeSlot();
  const char* fault = storedLinksFault();
  if (fault) refuseStoredLinks(fault);
  if (bodies_) {
    // Counting down keeps the positions still to be looked at unchanged when an entry is removed.
    for (uint32_t i = bodies_->bodies.count(); i-- > 0;) {
      if (!bodies_->bodies[i].valid()) bodies_->bodies.removeAtOrdered(i);
    }
    if (bodies_->bodies.count() == 0) {
      delete bodies_;
      bodies_ = nullptr;
    }
  }
  if (!storesCell()) cell_.invalidate();
  setFlag(kMoved, false);
  setFlag(kNeedsMatrixUpdate | kStartUp, true);
  bindStoredPlayback();
}

// Why the stored links cannot stand, or null. The parent chain is brought in to be checked; it holds the cell's
// root, which is no mover's child.
const char* JtMover::storedLinksFault() const {
  const JtOIDRef<JtMover> me = self();
  if (sameValid(parent_, me) || sameValid(firstChild_, me) || sameValid(nextSibling_, me)) {
    return "it links to itself";
  }
  if (sameValid(firstChild_, nextSibling_)) return "its first child is its next sibling";
  unsigned int depth = 0;
  for (JtOIDRef<JtMover> up = parent_; up.valid(); ++depth) {
    if (up == me || depth == kMostMovers) return "its parent chain comes back to it or does not end";
    // Such a link would make a walk down the tree arrive at its own ancestor and recurse without
    // end.
    if (up == firstChild_ || up == nextSibling_) return "a child or sibling link points up its parent chain";
    JtProtector<JtMover> pin(up.demand());
    // An ancestor that cannot be brought in ends the check without a fault, as the chain cannot be
    // followed past it.
    if (!pin.valid()) break;
    up = pin->parent_;
  }
  return nullptr;
}

// Whether the mover is in this one's parent chain; a chain that does not end counts as holding it.
bool JtMover::inParentChain(const JtOIDRef<JtMover>& mover) const {
  if (!mover.valid()) return false;
  unsigned int depth = 0;
  for (JtOIDRef<JtMover> up = parent_; up.valid(); ++depth) {
    if (up == mover || depth == kMostMovers) return true;
    JtProtector<JtMover> pin(up.demand());
    if (!pin.valid()) return false;
    up = pin->parent_;
  }
  return false;
}

// The mover keeps no parent and no child and is dead: its parent's walks pass over it along its sibling link,
// which it keeps unless that link is at fault.
void JtMover::refuseStoredLinks(const char* fault) {
  const Utils::String oid = self().oid().asText();
  if (firstRefusal(oid)) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "world", -3, __FILE__, __LINE__,
                                "stored mover %s refused: %s", static_cast<const char*>(oid), fault);
  }
  // Decided before the parent and first child are cleared, because the sibling link is compared
  // with both.
  if (sameValid(nextSibling_, self()) || sameValid(nextSibling_, firstChild_) || inParentChain(nextSibling_)) {
    nextSibling_.invalidate();
  }
  parent_.invalidate();
  firstChild_.invalidate();
  setFlag(kDead, true);
}

// A binding read from a volume names its playback: once loaded, the mover registers its tracks, as binding it
// does. A playback that cannot be brought in leaves the binding named, and binding it again tries once more.
void JtMover::bindStoredPlayback() {
  if (!playback_ || playback_->pin.valid() || !playback_->playback.valid()) return;
  // Copied because setPlayback() takes a reference to its argument, and the record's own field is
  // cleared before the call.
  const JtOIDRef<JtPlayback> stored = playback_->playback;
  const unsigned int offset = playback_->trackOffset;
  playback_->playback.invalidate();
  setPlayback(stored, offset);
  if (!playback_->pin.valid()) {
    playback_->playback = stored;
    playback_->trackOffset = offset;
  }
}

void JtMover::unplug() {
  for (unsigned int i = 0; i < bodyCount(); ++i) {
    JtProtector<JtBody> pin(bodies_->bodies[i].demand());
    if (pin.valid()) pin->unplug();
  }
  // After being unplugged, the mover's next update must not sweep from the old place to the new
  // one and find portals in between.
  startUp(true);
  for (ChildWalk child(*this); child.valid(); child.next()) child->unplug();
}

void JtMover::volumeDetached() {
  parent_.invalidate();
  cell_.invalidate();
  if (bodies_) bodies_->cell.invalidate();
}

// Marks the mover and its subtree, so that a jump through a portal is not measured as movement.
void JtMover::warpResetChildren() { setFlagRecursive(kStartUp, true); }

unsigned int JtMover::destroy() {
  // The mover stays in memory while it and its subtree leave the volume.
  JtProtector<JtMover> keep(this);
  // Leaves the tree first and marks the subtree dead, so that update lists still holding it pass
  // over it.
  parent(JtOIDRef<JtMover>(), false, true);
  unsigned int result = destroyBodies(JtKnowable<JtMover>::destroy());
  return destroyChildren(result);
}

// Used for the descendants of a destroyed mover. The parent is dropped without unlinking, as the
// whole branch is going, and the sibling link stays for the walk that is calling this.
unsigned int JtMover::destroyAux() {
  cell_.invalidate();
  parent_.invalidate();
  return destroyChildren(destroyBodies(JtKnowable<JtMover>::destroy()));
}

// Destroys the bodies while the results stay successful; a body takes itself off the mover.
unsigned int JtMover::destroyBodies(unsigned int result) {
  while (!failed(result) && bodyCount() > 0) {
    const unsigned int before = bodyCount();
    result = body(0).destroy();
    // A body that did not take itself off is removed here; otherwise the count would not fall and
    // the loop would not end.
    if (bodyCount() == before) remove(body(0));
  }
  return result;
}

// Stops at the first failure and returns it; given a failure from the mover or its bodies, it
// leaves the children untouched.
unsigned int JtMover::destroyChildren(unsigned int result) {
  for (ChildWalk child(*this); child.valid() && !failed(result); child.next()) result = child->destroyAux();
  return result;
}
