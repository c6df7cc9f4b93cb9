/*
 * Places a geom in the world under a mover and keeps its entry in the cell trees current. update()
 * turns the local box into a world sweep box, enlarged for moving bodies, and refiles the body
 * only when its box leaves the stored one. sweepBox_ and hostCell_ together record where the body
 * is filed, so they are cleared together. Ray tests try the sweep box before the geom, which works
 * in local space. render() draws through cacheObject_, which is null, a load marker or a real
 * renderable.
 */
#include "jkworld/body.h"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"
#include "jkworld/cache_body.h"
#include "jkworld/cell.h"
#include "jkworld/geom.h"
#include "jkworld/geom_cache.h"
#include "jkworld/intersection.h"
#include "jkworld/light.h"
#include "jkworld/load_object.h"
#include "jkworld/path_seed.h"
#include "jkworld/mover.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"

#include "stream_values.h"

namespace {

const JtKnowableDescription<JtBody> kBodyKnowable("LJtStorable<JtBody>;");

// The share of its extent by which a moving body's sweep box grows on every side.
const float kSweepMargin = 0.05f;
// How much the velocity's reach into the sweep box varies from one widening to the next.
const float kSweepJitter = 0.1f;

JFastMaths::MathsManager* engine() { return JFastMaths::MathsManager::theMathsManager(); }

// Whether the box, transformed as points by the stored matrix (rows x, y, z, then the translation), lies
// strictly inside the sweep box by more than any rounding of the eight corners can take it: the centre and
// half extent are carried instead, and the margin is a share of the magnitudes summed. False leaves the
// question to the corners.
bool surelyInside(const Maths::Box3f& sweep, const Maths::Box3f& box, const float* m) {
  // The three axes side by side, one per lane of the rows (the fourth lane is left out of the answer).
  const __m128 rounding = _mm_set1_ps(1e-5f);
  // Keeps the margin above zero even when every magnitude is zero.
  const __m128 least = _mm_set1_ps(1e-30f);
  // Every bit but the sign, so that the mask gives absolute values.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const auto abs = [magnitude](__m128 v) { return _mm_and_ps(v, magnitude); };
  const Maths::Vec3<float> centre = box.centre();
  const Maths::Vec3<float> half = box.dimensions() * 0.5f;
  const __m128 x = _mm_loadu_ps(m);
  const __m128 y = _mm_loadu_ps(m + 4);
  const __m128 z = _mm_loadu_ps(m + 8);
  const __m128 t = _mm_loadu_ps(m + 12);
  const __m128 cx = _mm_mul_ps(_mm_set1_ps(centre.x), x);
  const __m128 cy = _mm_mul_ps(_mm_set1_ps(centre.y), y);
  const __m128 cz = _mm_mul_ps(_mm_set1_ps(centre.z), z);
  const __m128 middle = _mm_add_ps(_mm_add_ps(_mm_add_ps(cx, cy), cz), t);
  // Absolute matrix entries give the farthest reach of any corner along each world axis. Half
  // extents of 1, 2, 3 turned by 90 degrees about z reach 2, 1, 3.
  const __m128 hx = _mm_mul_ps(_mm_set1_ps(half.x), abs(x));
  const __m128 hy = _mm_mul_ps(_mm_set1_ps(half.y), abs(y));
  const __m128 reach = _mm_add_ps(_mm_add_ps(hx, hy), _mm_mul_ps(_mm_set1_ps(half.z), abs(z)));
  const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(abs(cx), abs(cy)), abs(cz)), abs(t)), reach);
  const __m128 margin = _mm_add_ps(_mm_mul_ps(rounding, sum), least);
  const __m128 low = _mm_sub_ps(_mm_sub_ps(middle, reach), margin);
  const __m128 high = _mm_add_ps(_mm_add_ps(middle, reach), margin);
  const __m128 floor = _mm_setr_ps(sweep.min.x, sweep.min.y, sweep.min.z, 0.0f);
  const __m128 ceiling = _mm_setr_ps(sweep.max.x, sweep.max.y, sweep.max.z, 0.0f);
  // A NaN compares false, so a broken matrix or box ends in "no" and goes on to the full test.
  const __m128 inside = _mm_and_ps(_mm_cmplt_ps(floor, low), _mm_cmplt_ps(high, ceiling));
  return (_mm_movemask_ps(inside) & 0x7) == 0x7;
}

// The state of the sweep generator, shared by every body of the process.
uint32_t sweepState = 0;

// The next draw of the sweep generator, in [-1, 1): the float of 2.0's sign and exponent with the state's low
// 23 bits as mantissa, less 3.
float nextSweepDraw() {
  // Unsigned overflow wraps, as the generator needs. From state 0 the new state is 1013904223,
  // whose low 23 bits are 7271263; the float is then about 3.7336 and the draw about 0.7336.
  sweepState = sweepState * 1664525u + 1013904223u;
  const uint32_t bits = 0x40000000u | (sweepState & 0x007FFFFFu);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value - 3.0f;
}

bool isZero(const Maths::Vec3<float>& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The length in the local frame of a world distance along the ray.
float localLength(const Maths::Rayf& world, const Maths::Rayf& local, const Maths::Matrix4f& m, float distance) {
  // Under a uniform scale of 2, a distance of 10 along a unit ray comes back as 5.
  const Maths::Vec3<float> point = (world.origin() + world.direction() * distance).inverseTransform(m);
  return (point - local.origin()).modulus();
}

// Sets the pair for `from`, in place of the earlier one; the list is made on first use.
void putPair(JtBody::SurfaceOverrides*& pairs, const JtOIDRef<JtSurface>& from, const JtOIDRef<JtSurface>& to) {
  if (!pairs) pairs = new JtBody::SurfaceOverrides;
  const JtSurfaceOverride pair{from, to};
  uint32_t at = 0;
  if (pairs->locate(pair, at)) {
    (*pairs)[at].to = to;
  } else {
    pairs->add(pair);
  }
}

// The exact pair's target for the surface; else that of the last wildcard; else null.
JtOIDRef<JtSurface> targetIn(const JtBody::SurfaceOverrides* pairs, const JtOIDRef<JtSurface>& surface) {
  JtOIDRef<JtSurface> found;
  for (unsigned int i = 0; pairs && i < pairs->count(); ++i) {
    const JtSurfaceOverride& pair = (*pairs)[i];
    if (pair.from == surface) return pair.to;
    // A null `from` is the wildcard. The walk goes on after it, since an exact pair may still
    // follow.
    if (!pair.from.valid()) found = pair.to;
  }
  return found;
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtBody)

JtBody::JtBody()
    : JtGeomCaps(0), geomBrand_(0), overrides_(nullptr), lights_(nullptr), generation_(0), cacheObject_(nullptr) {}

JtBody::JtBody(const JtOIDRef<JtGeom>& geom) : JtBody() {
  geom_ = geom;
  init();
}

// Joins the mover without `mover(...)`: that pins the body through a reference of its own, and a new body that no
// mover takes would be freed when the pin goes, inside its own constructor.
JtBody::JtBody(const JtOIDRef<JtMover>& onMover, const JtOIDRef<JtGeom>& geom) : JtBody(geom) {
  mover_ = onMover;
  JtProtector<JtMover> carrier(onMover.demand());
  if (carrier.valid()) carrier->add(self());
}

JtBody::JtBody(JtRegBlank* blank)
    : JtKnowable<JtBody>(blank),
      JtGeomCaps(0),
      geomBrand_(0),
      overrides_(nullptr),
      lights_(nullptr),
      generation_(0),
      cacheObject_(nullptr) {}

// Overrides, lights and the renderable are raw pointers that a body frees or releases itself, so
// the copy starts without them; sharing them would free them twice.
JtBody::JtBody(const JtBody& other)
    : JtKnowable<JtBody>(other),
      JtGeomCaps(other),
      geomBrand_(other.geomBrand_),
      mover_(other.mover_),
      geom_(other.geom_),
      box_(other.box_),
      overrides_(nullptr),
      sweepBox_(other.sweepBox_),
      hostCell_(other.hostCell_),
      lights_(nullptr),
      generation_(other.generation_),
      cacheObject_(nullptr) {}

JtBody& JtBody::operator=(const JtBody& other) {
  if (this == &other) return *this;
  JtKnowable<JtBody>::operator=(other);
  JtGeomCaps::operator=(other);
  // The target gives up its own overrides and lights and does not take over those of `other`.
  freeLists();
  geomBrand_ = other.geomBrand_;
  mover_ = other.mover_;
  geom_ = other.geom_;
  box_ = other.box_;
  sweepBox_ = other.sweepBox_;
  hostCell_ = other.hostCell_;
  generation_ = other.generation_;
  cacheObject_ = nullptr;
  return *this;
}

JtBody::~JtBody() { freeLists(); }

// Copies box, brand and caps from the geom. If the geom cannot be pinned, the box and brand become
// zero and the caps stay as they were. The invalid sweep box makes the next update file the body
// afresh.
void JtBody::init() {
  const JtProtector<JtGeom> geom(geom_.demand());
  if (geom.valid()) {
    box_ = geom->box();
    geomBrand_ = geom->brand();
    setCaps(geom->caps());
  } else {
    box_ = Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    geomBrand_ = 0;
  }
  sweepBox_.invalidate();
  cacheObject_ = nullptr;
  generation_ = 0;
}

void JtBody::freeLists() {
  delete overrides_;
  overrides_ = nullptr;
  delete shownOverrides_;
  shownOverrides_ = nullptr;
  delete lights_;
  lights_ = nullptr;
}

// The order of the fields must match unpack(). Sweep box, host cell, lights and shown overrides
// are not written, since they belong to the running world.
unsigned int JtBody::pack(DStream& stream) const {
  stream.put(caps());
  stream.put(geomBrand_);
  stream.put(mover_);
  stream.put(geom_);
  JtWorldStream::put(stream, box_);
  const unsigned int overrideCount = overrides_ ? overrides_->count() : 0;
  unsigned int result = stream.put(overrideCount);
  for (unsigned int i = 0; result == 0 && i < overrideCount; ++i) {
    stream.put((*overrides_)[i].from);
    result = stream.put((*overrides_)[i].to);
  }
  return result;
}

// Each override takes two references of at least a tag byte each; a count the stream cannot hold is refused
// before anything is allocated.
unsigned int JtBody::unpack(DStream& stream) {
  unsigned int caps = 0;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(geomBrand_);
  if (result == 0) result = stream.get(mover_);
  if (result == 0) result = stream.get(geom_);
  if (result == 0) result = JtWorldStream::get(stream, box_);
  unsigned int overrideCount = 0;
  if (result == 0) result = stream.get(overrideCount);
  if (result == 0) result = stream.checkCount(overrideCount, 2);
  if (result != 0) return result;
  // Calls the base directly, because the body's own setCaps would mark it modified merely for
  // being read.
  JtGeomCaps::setCaps(caps);
  // A failure before this point leaves the lists alone, though fields read earlier already hold
  // their new values.
  freeLists();
  if (overrideCount == 0) return 0;
  overrides_ = new SurfaceOverrides;
  // If a pair fails to read, those before it stay in the list and the error is returned.
  for (unsigned int i = 0; result == 0 && i < overrideCount; ++i) {
    JtSurfaceOverride pair;
    result = stream.get(pair.from);
    if (result == 0) result = stream.get(pair.to);
    if (result == 0) overrides_->add(pair);
  }
  return result;
}

// Placement -----------------------------------------------------------------------------------------------

unsigned int JtBody::mover(const JtOIDRef<JtMover>& newMover) {
  // This reference keeps the body alive between leaving the old mover and joining the new one,
  // when no mover may be holding it. A null newMover only takes the body off the old one.
  const JtOIDRef<JtBody> me = self();
  JtProtector<JtMover> old(mover_.demand());
  if (old.valid()) old->remove(me);
  mover_ = newMover;
  JtProtector<JtMover> next(newMover.demand());
  if (next.valid()) next->add(me);
  modified(true);
  return 0;
}

unsigned int JtBody::box(const Maths::Box3f& value, bool removeFirst) {
  // Must come before the box changes if the body is to leave the trees now. Otherwise the old
  // sweep box stays, and update() refiles the body only if the new box does not fit inside it.
  if (removeFirst) removeFromTrees();
  box_ = value;
  JtProtector<JtMover> carrier(mover_.demand());
  if (carrier.valid()) carrier->forceUpdate();
  modified(true);
  return 0;
}

Maths::Box3f JtBody::computeBox() const {
  JtProtector<JtGeom> placed(geom_.demand());
  return placed.valid() ? placed->box() : Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// The copy joins onMover in its constructor and takes its box from the geom, not from this body.
// Caps are carried over; overrides and lights are not.
JtOIDRef<JtBody> JtBody::clone(const JtOIDRef<JtMover>& onMover) const {
  JtProtector<JtBody> copy(new JtBody(onMover, geom_));
  copy->setCaps(caps());
  return copy->self();
}

// An invalid sweep box makes the first update file the body, wherever its box lies.
void JtBody::loaded() { sweepBox_.invalidate(); }

// Capabilities --------------------------------------------------------------------------------------------

unsigned int JtBody::setMarked(unsigned int bit, bool on) {
  setBit(bit, on);
  modified(true);
  return 0;
}

unsigned int JtBody::setForced(unsigned int bit, bool on) {
  // The body leaves its cell before the bit changes, and the next update files it again with the
  // new value in place.
  forceUpdate();
  return setMarked(bit, on);
}

// These three capabilities refile the body; the collision and bounds event ones below only change
// the bit and mark the body modified.
unsigned int JtBody::setVisible(bool on) { return setForced(kVisible, on); }
unsigned int JtBody::setIntersectable(bool on) { return setForced(kIntersectable, on); }
unsigned int JtBody::setLightable(bool on) { return setForced(kLightable, on); }
unsigned int JtBody::setCollider(bool on) { return setMarked(kCollider, on); }
unsigned int JtBody::setCollidee(bool on) { return setMarked(kCollidee, on); }
unsigned int JtBody::setBoundsEvent(bool on) { return setMarked(kBoundsEvent, on); }

unsigned int JtBody::setDisabled(bool on) {
  setMarked(kDisabled, on);
  JtProtector<JtGeom> placed(geom_.demand());
  if (placed.valid()) placed->disabled(on, this);
  return 0;
}

unsigned int JtBody::setCaps(unsigned int caps) {
  JtGeomCaps::setCaps(caps);
  modified(true);
  return 0;
}

// Surface overrides ---------------------------------------------------------------------------------------

unsigned int JtBody::setOverride(const JtOIDRef<JtSurface>& from, const JtOIDRef<JtSurface>& to) {
  putPair(overrides_, from, to);
  modified(true);
  return 0;
}

// Shown overrides form a temporary layer over the stored ones: they do not mark the body modified,
// and pack() leaves them out.
unsigned int JtBody::showOverride(const JtOIDRef<JtSurface>& from, const JtOIDRef<JtSurface>& to) {
  putPair(shownOverrides_, from, to);
  return 0;
}

unsigned int JtBody::clearShownOverrides() {
  delete shownOverrides_;
  shownOverrides_ = nullptr;
  return 0;
}

unsigned int JtBody::removeOverride(const JtOIDRef<JtSurface>& from) {
  uint32_t at = 0;
  // The target is null here because pairs are looked up by `from` alone.
  if (overrides_ && overrides_->locate(JtSurfaceOverride{from, JtOIDRef<JtSurface>()}, at)) {
    overrides_->removeAtOrdered(at);
    modified(true);
  }
  return 0;
}

unsigned int JtBody::clearOverrides() {
  if (overrides_) modified(true);
  delete overrides_;
  overrides_ = nullptr;
  return 0;
}

// The shown layer wins as a whole, so its wildcard beats even an exact stored pair. With a shown
// wildcard to A and a stored pair from S to B, asking for S gives A. A null shown result falls
// back to the stored list.
JtOIDRef<JtSurface> JtBody::getOverride(const JtOIDRef<JtSurface>& surface) const {
  const JtOIDRef<JtSurface> shown = targetIn(shownOverrides_, surface);
  return shown.valid() ? shown : targetIn(overrides_, surface);
}

// Lights --------------------------------------------------------------------------------------------------

void JtBody::addLight(const JtProtector<JtBody>& light) {
  if (!lights_) lights_ = new Lights;
  uint32_t at = 0;
  // A new entry starts at 0, so that the increment below serves new and known lights alike.
  if (!lights_->locate(JtBodyLight{light, 0}, at)) at = lights_->add(JtBodyLight{light, 0});
  ++(*lights_)[at].count;
  ++generation_;
}

// Undoes one addLight; the entry goes only when its count reaches zero. From generation 0, adding
// a light twice gives count 2 and generation 2; the first removal changes only the count, and the
// second drops the entry and makes the generation 3.
void JtBody::removeLight(const JtProtector<JtBody>& light) {
  uint32_t at = 0;
  if (!lights_ || !lights_->locate(JtBodyLight{light, 0}, at)) return;
  if (--(*lights_)[at].count > 0) return;
  lights_->removeAtOrdered(at);
  ++generation_;
}

// Does no checking: lights_ must exist and i must be within it.
const JtProtector<JtBody>& JtBody::light(unsigned int i) const { return (*lights_)[i].light; }

// The cell trees ------------------------------------------------------------------------------------------

void JtBody::leaveCell() {
  // Only a body with both a valid sweep box and a host cell is filed. Passing the old box with no
  // new box or cell takes it out.
  if (sweepBox_.valid() && hostCell_.valid()) {
    JtProtector<JtCell> host(hostCell_.demand());
    JtCell::update(this, &sweepBox_, nullptr, &*host, nullptr, false);
  }
  // update() reads an invalid sweep box as "not filed yet" and an invalid host cell as a new
  // arrival.
  sweepBox_.invalidate();
  hostCell_.invalidate();
}

// Leaving first ensures that the next update refiles the body even if it has not moved.
void JtBody::forceUpdate() {
  leaveCell();
  JtProtector<JtMover> carrier(mover_.demand());
  if (carrier.valid()) carrier->forceUpdate();
}

void JtBody::removeFromTrees() {
  leaveCell();
  // Value 0 reports the body as gone from the trees; update() posts 1 when it files a body that
  // had no host cell.
  postScope(0.0f);
}

void JtBody::postScope(float value) const {
  JtAPIMessage* message = new JtAPIMessage(JtAPIMessage::kScope);
  message->subject(JtStorableBase::self());
  message->arg1(value);
  // The comparison ignores the value, so a message of 0 and one of 1 for the same body count as
  // alike.
  JtMsgSender::theSender().send(message, false, &JtAPIMessage::sameTypeAndSubject);
}

void JtBody::unplug() {
  removeFromTrees();
  // The field is cleared before the release, so nothing the release sets off can reach the
  // renderable through this body. A load marker is not an object and must not be released.
  CacheObject* renderable = cacheObject_;
  cacheObject_ = nullptr;
  if (jtHoldsObject(renderable)) renderable->release();
  delete lights_;
  lights_ = nullptr;
  generation_ = 0;
}

// Unlike unplug(), this only forgets: no cell or mover is told and no scope message goes out. The
// overrides and the renderable stay.
void JtBody::volumeDetached() {
  sweepBox_.invalidate();
  hostCell_.invalidate();
  mover_.invalidate();
  delete lights_;
  lights_ = nullptr;
}

unsigned int JtBody::destroy() {
  // With the geom gone, render() and ray tests return at once during the rest of the teardown. The
  // body leaves the trees, then its mover, before the base class ends it.
  geom_.invalidate();
  unplug();
  mover(JtOIDRef<JtMover>());
  return JtKnowable<JtBody>::destroy();
}

void JtBody::update(JFastMaths::MatrixHandle handle, float, JtUpdateList* list, JtUpdateState& state) {
  if (!state.mover || state.mover->dead() || !mover_.valid()) return;
  // Comes before the early returns, so the body of a dynamic mover is kept even when nothing needs
  // refiling.
  if (state.mover->dynamic()) list->keep(handle, this);
  JtWorld::theWorld()->incBodiesUpdated();
  if (!box_.valid()) return;
  JFastMaths::MathsManager* maths = engine();
  const bool sweepValid = sweepBox_.valid();
  // The cheap test spares loading the matrix and transforming the box in the common case of little
  // movement. A "no" is not final; the exact containment test below decides.
  if (sweepValid && surelyInside(sweepBox_, box_, maths->matrixAt(handle))) return;
  Maths::Box3f swept;
  maths->loadMatrix(handle);
  maths->transformBox(box_, swept);
  if (sweepValid && sweepBox_.contains(swept)) return;
  JtWorld::theWorld()->incBodiesSwept();
  if (!isZero(state.velocity)) {
    // Stretches the box along the velocity by 0.9 to 1.1 of its length, so that bodies of equal
    // velocity need not outgrow their boxes together. With x from 0 to 1, a velocity of 2 and a
    // draw of 0, the box becomes 0 to 3, and the margin of 0.15 makes it -0.15 to 3.15.
    const Maths::Vec3<float> reach = state.velocity * (1.0f + kSweepJitter * nextSweepDraw());
    swept.add(swept.max + reach);
    swept.add(swept.min + reach);
    const Maths::Vec3<float> margin = swept.dimensions() * kSweepMargin;
    swept.max += margin;
    swept.min -= margin;
  }
  // The old box and cell are saved before they are overwritten, because JtCell::update needs both
  // the place the body leaves and the one it enters.
  Maths::Box3f old = sweepBox_;
  sweepBox_ = swept;
  const bool hadHost = hostCell_.valid();
  JtProtector<JtCell> oldCell(hostCell_.demand());
  if (state.cell && hostCell_ != state.cell->self()) hostCell_ = state.cell->self();
  // A body without a geom goes into the trees only as a listener, though its sweep box and host
  // cell are recorded either way.
  if (geom_.valid() || (caps() & kListener) != 0) {
    JtCell::update(this, old.valid() ? &old : nullptr, &sweepBox_, oldCell.valid() ? &*oldCell : nullptr, state.cell,
                   false);
  }
  // Sent on arrival only, not on each later refiling.
  if (!hadHost) postScope(1.0f);
}

// Intersection --------------------------------------------------------------------------------------------

bool JtBody::mayRayIntersect(const Maths::Rayf& ray, float near, float far) const {
  // The sweep box can be larger than the body, so true only means that the geom must be tested.
  // Without a valid sweep box no ray can hit the body.
  if (!geom_.valid() || !sweepBox_.valid()) return false;
  engine()->setBox(sweepBox_);
  return engine()->rayIntersectsBox(ray, near, far);
}

bool JtBody::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, const JtMover* exclude,
                          JtIntersection& hit, float near, float far) const {
  if (!mayRayIntersect(ray, near, far)) return false;
  JtProtector<JtMover> carrier(mover_.demand());
  if (!carrier.valid()) return false;
  // Leaves out bodies on the excluded mover and on those below it. Checking for a first child
  // spares the ancestor walk when nothing hangs below.
  if (exclude && (&*carrier == exclude || (exclude->firstChild().valid() && carrier->ancestor(exclude->self())))) {
    return false;
  }
  JtProtector<JtGeom> placed(geom_.demand());
  if (!placed.valid()) return false;
  const Maths::Matrix4f world = carrier->worldMatrix();
  Maths::Rayf local = ray.inverseTransform(world);
  // The best distance so far comes in through `hit` in world units. It is kept to be put back
  // after a miss, because the geom must see it in local units. Without scale the two units agree
  // and nothing is converted.
  const float kept = hit.dist();
  const bool scaled = world.isScaled() != 0;
  if (scaled) {
    // The local ray's direction is made a unit again, so that its distances are local lengths.
    Maths::Vec3<float> unit = local.direction();
    local.direction(unit.normalize());
    if (near != 0.0f) near = localLength(ray, local, world, near);
    far = localLength(ray, local, world, far);
    hit.dist(localLength(ray, local, world, kept));
  }
  if (!placed->rayIntersect(local, nearest, mode, hit, near, far)) {
    hit.dist(kept);
    return false;
  }
  fillInIntersection(ray, world, mode, hit);
  return true;
}

void JtBody::fillInIntersection(const Maths::Rayf& ray, const Maths::Matrix4f& world, unsigned int mode,
                                JtIntersection& hit) const {
  // The point is taken to world space first, since the distance is then measured from it. Without
  // scale the geom's distance already holds in the world.
  hit.point(hit.point().transform(world));
  if (world.isScaled()) hit.dist((hit.point() - ray.origin()).modulus());
  if ((mode & JtGeom::kFillBody) != 0) hit.body(JtStorableBase::self());
  if ((mode & (JtGeom::kFillWedge | JtGeom::kFillFaceNormal)) != 0) {
    hit.wedge().normal(hit.wedge().normal().rotate(world));
  }
}

bool JtBody::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  // Both the body and its geom must be collidees; either one can rule the collision out.
  if ((caps() & kCollidee) == 0) return false;
  JtProtector<JtGeom> placed(geom_.demand());
  if (!placed.valid() || (placed->caps() & kCollidee) == 0) return false;
  JtProtector<JtMover> carrier(mover_.demand());
  if (!carrier.valid()) return false;
  Maths::Sphere3f local;
  sphere.inverseTransform(local, carrier->worldMatrix());
  return placed->sphereIntersect(local, hit);
}

void JtBody::render(JtGeomCache* cache, bool clip) {
  // Lights are not drawn as geoms, and a load marker means that a request is already out, so no
  // second one is sent.
  if (!geom_.valid() || geomBrand_ == JtLight::mybrand() || jtIsLoadMarker(cacheObject_)) return;
  if (!cacheObject_) {
    if (!cache->findInMap(geom_)) {
      // Nothing is drawn this time; a later call finds the geom in the cache once it has been
      // loaded.
      requestLoad(cache);
      return;
    }
    createRenderable(cache);
  }
  CacheBody* renderable = static_cast<CacheBody*>(cacheObject_);
  if (renderable->prepare(clip)) renderable->render(true, clip);
}

// The marker is set only when the request went out: without a seed a later frame asks again.
void JtBody::requestLoad(JtGeomCache* cache) {
  JtProtector<JtMover> mover(mover_.demand());
  if (!mover.valid()) return;
  JtOIDRef<JtCell> cell = mover->cell();
  if (!cell.valid()) return;
  Utils::Ref<JtActivePathSeed> seed = jtSeedOfCell(JtProtector<JtCell>(cell.demand()));
  if (!seed) return;
  // Set before the request is posted, so the marker cannot overwrite anything the load puts here.
  cacheObject_ = jtLoadMarker<CacheObject>();
  JtWorld::theWorld()->postLoadRequest(JtLoadObject::create(JtLoadObject::sequence(), JtLoadObject::kWhileRendering,
                                                            seed.get(), self(), cache,
                                                            JtSimpleLoadObject::kLoadGeoms));
}

CacheBody* JtBody::createRenderable(JtGeomCache* cache) {
  // An existing renderable is returned as it is; null or a load marker is replaced by a new one.
  if (jtHoldsObject(cacheObject_)) return static_cast<CacheBody*>(cacheObject_);
  CacheBody* made = new CacheBody(this, cache);
  cacheObject_ = made;
  return made;
}
