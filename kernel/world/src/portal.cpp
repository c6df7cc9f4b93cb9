/*
 * Stores a portal's polygon and box, and the placed portal that joins one cell to another.
 * JtPortal owns its polygon, recomputes box_ when one is set and passes ray tests on to it.
 * JtPortalInstance finds its partner by reference or, failing that, by name, and reaches the far
 * cell through the partner's mover. update reports the swept box to the portal's cell when the box
 * first becomes valid, and unplug withdraws such boxes from the cells on both sides.
 */
#include "jkworld/portal.h"

#include <cmath>

#include "jkkb/kb.h"
#include "jkworld/cell.h"
#include "jkworld/intersection.h"
#include "jkworld/mover.h"
#include "jkworld/nbody.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"
#include "stream_values.h"

namespace {

constexpr unsigned int kPortalCaps = JtGeomCaps::kVisible | JtGeomCaps::kIntersectable | JtGeomCaps::kPortal;
// How far in front of its plane a point must lie to be inside a portal.
const float kInsideMargin = 0.001f;

Maths::Box3f zeroBox() { return Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }

Maths::Matrix4f identity() {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  return matrix;
}

// Writes a presence byte first, so a portal without a polygon takes one byte and getPolygon can
// stop there.
unsigned int putPolygon(DStream& stream, const JtPolygon* polygon) {
  stream.put(static_cast<unsigned char>(polygon ? 1 : 0));
  if (!polygon) return 0;
  JtWorldStream::put(stream, polygon->plane().normal());
  stream.put(polygon->plane().distance());
  stream.put(polygon->flags());
  const unsigned int count = polygon->vertices().count();
  unsigned int result = stream.put(count);
  for (unsigned int i = 0; result == 0 && i < count; ++i) result = JtWorldStream::put(stream, polygon->vertices()[i]);
  return result;
}

// Each vertex takes three floats; a count the stream cannot hold is refused before anything is allocated.
unsigned int getPolygon(DStream& stream, JtPolygon*& polygon) {
  unsigned char present = 0;
  unsigned int result = stream.get(present);
  if (result != 0 || present == 0) return result;
  Maths::Vec3<float> normal;
  float distance = 0.0f;
  unsigned short flags = 0;
  unsigned int count = 0;
  result = JtWorldStream::get(stream, normal);
  if (result == 0) result = stream.get(distance);
  if (result == 0) result = stream.get(flags);
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 3 * sizeof(float));
  if (result != 0) return result;
  JtPolygon read;
  read.plane(Maths::Plane4f(normal, distance));
  read.flags(flags);
  // Point tests project the polygon on the axes its flags name, which must be axes of the three.
  if (read.yIndex() > 2) return DStream::kCorrupt;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    Maths::Vec3<float> vertex;
    result = JtWorldStream::get(stream, vertex);
    if (result == 0) read.vertices().add(vertex);
  }
  // Allocated only after every vertex was read, so a failed read leaks nothing and leaves the
  // caller's pointer alone.
  if (result == 0) polygon = new JtPolygon(read);
  return result;
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtPortal)
JT_WORLD_REGISTER_PACKED(JtPortalInstance)

JtPortal::JtPortal() : JtGeom(kPortalCaps), polygon_(nullptr), box_(zeroBox()) {}

JtPortal::JtPortal(JtRegBlank* blank) : JtGeom(blank), polygon_(nullptr) {}

JtPortal::JtPortal(const JtPortal& other)
    : JtGeom(other),
      polygon_(other.polygon_ ? new JtPolygon(*other.polygon_) : nullptr),
      box_(other.box_) {}

JtPortal& JtPortal::operator=(const JtPortal& other) {
  if (this == &other) return *this;
  JtGeom::operator=(other);
  JtPolygon* copied = other.polygon_ ? new JtPolygon(*other.polygon_) : nullptr;
  delete polygon_;
  polygon_ = copied;
  box_ = other.box_;
  return *this;
}

JtPortal::~JtPortal() { delete polygon_; }

// Takes ownership of the polygon. Passing the one already held is allowed and recomputes the box
// after its vertices changed.
unsigned int JtPortal::polygon(JtPolygon* polygon) {
  if (polygon != polygon_) delete polygon_;
  polygon_ = polygon;
  box_ = polygon ? polygon->box() : zeroBox();
  modified(true);
  return 0;
}

bool JtPortal::testInside(const Maths::Vec3<float>& point) const {
  // Tests the plane alone, not the edges. A point 0.0005 in front is within the margin and so
  // counts as outside.
  return polygon_ && polygon_->plane().distance(point) > kInsideMargin;
}

// Copies up to count vertices that differ from each one copied before by more than tolerance on at
// least one axis, and returns how many. With a tolerance of 0.01, vertices at x = 0, 0.005 and 1
// on one line yield two. Backward order starts at vertex n - 1.
unsigned int JtPortal::getDistinctVertices(unsigned int count, Maths::Vec3<float>* out, float tolerance,
                                           bool forward) const {
  if (!polygon_) return 0;
  const unsigned int n = polygon_->vertexCount();
  unsigned int copied = 0;
  for (unsigned int step = 0; step < n && copied < count; ++step) {
    const Maths::Vec3<float>& vertex = polygon_->vertex(forward ? step : n - 1 - step);
    bool seen = false;
    for (unsigned int i = 0; i < copied && !seen; ++i) {
      seen = std::fabs(out[i].x - vertex.x) <= tolerance && std::fabs(out[i].y - vertex.y) <= tolerance &&
             std::fabs(out[i].z - vertex.z) <= tolerance;
    }
    if (!seen) out[copied++] = vertex;
  }
  return copied;
}

bool JtPortal::rayIntersect(const Maths::Rayf& ray, bool, unsigned int mode, JtIntersection& hit, float near,
                            float) const {
  return polygon_ && polygon_->intersect(ray, mode, hit, near);
}

bool JtPortal::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

void JtPortal::disabled(bool off, JtBody* body) {
  // A call made for one body leaves this geometry, which other bodies may share, unchanged.
  if (!body) setDisabled(off);
}

unsigned int JtPortal::pack(DStream& stream) const {
  stream.put(caps());
  putPolygon(stream, polygon_);
  return JtWorldStream::put(stream, box_);
}

unsigned int JtPortal::unpack(DStream& stream) {
  unsigned int caps = 0;
  unsigned int result = stream.get(caps);
  // The old polygon goes even when reading fails; the caps are applied only once everything was
  // read.
  delete polygon_;
  polygon_ = nullptr;
  if (result == 0) result = getPolygon(stream, polygon_);
  if (result == 0) result = JtWorldStream::get(stream, box_);
  if (result == 0) JtGeomCaps::setCaps(caps);
  return result;
}

JtPortalInstance::JtPortalInstance() : flags_(0), transform_(identity()) {}

JtPortalInstance::JtPortalInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtPortal>& portal)
    : JtBody(mover, portal), flags_(0), transform_(identity()) {}

JtPortalInstance::JtPortalInstance(JtRegBlank* blank) : JtBody(blank), flags_(0), transform_(identity()) {}

unsigned int JtPortalInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(flags_);
  stream.put(neighbour_);
  return stream.put(neighbourName_);
}

unsigned int JtPortalInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  if (result == 0) result = stream.get(flags_);
  if (result == 0) result = stream.get(neighbour_);
  if (result == 0) result = stream.get(neighbourName_);
  return result;
}

// Neighbours ----------------------------------------------------------------------------------------------

const JtOIDRef<JtPortalInstance>& JtPortalInstance::neighbour() const {
  // The name is looked up on first use and the result kept in neighbour_. While the reference
  // stays invalid, each call looks again.
  if (!neighbour_.valid() && neighbourName_.size() != 0) {
    JtKB::theKB().queryObject(neighbourName_, "JtPortalInstance", neighbour_);
  }
  return neighbour_;
}

unsigned int JtPortalInstance::neighbour(const JtOIDRef<JtPortalInstance>& value) {
  if (value == neighbour_) return 0;
  neighbour_ = value;
  // Without this, an invalidated reference would later be resolved to the old name's portal.
  neighbourName_ = "";
  modified(true);
  return 0;
}

unsigned int JtPortalInstance::neighbourName(const String& name) {
  if (name == neighbourName_) return 0;
  neighbour_.invalidate();
  neighbourName_ = name;
  modified(true);
  return 0;
}

// Goes from the partner to its mover to the cell stored there; a step that finds nothing ends in a
// null result, as does a cell that is neither in scope nor has its data.
JtProtector<JtCell> JtPortalInstance::neighbourCell() const {
  JtProtectorBase other;
  neighbour().probe(other, false);
  if (!other.valid()) return JtProtector<JtCell>();
  JtProtectorBase mover;
  static_cast<JtPortalInstance*>(*other)->mover().probe(mover, false);
  if (!mover.valid()) return JtProtector<JtCell>();
  JtProtectorBase cell;
  static_cast<JtMover*>(*mover)->storedCell().probe(cell, false);
  if (!cell.valid()) return JtProtector<JtCell>();
  JtProtector<JtCell> found(cell);
  const bool ready = found->inScope() || (found->nbody() && found->nbody()->hasData());
  return ready ? found : JtProtector<JtCell>();
}

Maths::Matrix4f& JtPortalInstance::transform() {
  if (!transformValid()) {
    transform_ = identity();
    // Set directly and not through transformValid, which would mark the instance modified just for
    // reading its transform.
    flags_ |= kTransformValid;
  }
  return transform_;
}

unsigned int JtPortalInstance::setFlag(uint32_t bit, bool on) {
  flags_ = on ? flags_ | bit : flags_ & ~bit;
  modified(true);
  return 0;
}

unsigned int JtPortalInstance::transformValid(bool on) { return setFlag(kTransformValid, on); }

unsigned int JtPortalInstance::noScopeConnection(bool on) {
  setFlag(kNoScopeConnection, on);
  // Comes after the flag so that the scope is worked out with the new value.
  JtWorld::theWorld()->updateScopeCells();
  return 0;
}

unsigned int JtPortalInstance::setDisabled(bool on) {
  setBit(kDisabled, on);
  modified(true);
  return 0;
}

void JtPortalInstance::loaded() {
  // The stored flags may claim a valid transform, but pack does not write the matrix, so
  // transform() must start from the identity.
  flags_ &= ~kTransformValid;
  JtBody::loaded();
}

// The update and the scope ----------------------------------------------------------------------------------

void JtPortalInstance::update(JFastMaths::MatrixHandle handle, float elapsed, JtUpdateList* list,
                              JtUpdateState& state) {
  // JtBody::update may give the first valid sweep box, so the state before it is kept: the cell is
  // told only on the change from invalid to valid.
  const bool hadSweep = sweepBox().valid();
  JtBody::update(handle, elapsed, list, state);
  if (hadSweep || !sweepBox().valid() || !state.cell) return;
  const JtProtector<JtCell> beyond = neighbourCell();
  if (!beyond.valid()) return;
  Maths::Box3f swept = sweepBox();
  state.cell->updatePortal(nullptr, &swept, beyond->self());
}

void JtPortalInstance::volumeDetached() {
  JtBody::volumeDetached();
  // neighbourName_ stays, so a partner known by name can be found again later.
  neighbour_.invalidate();
}

void JtPortalInstance::unplug() {
  // Taken before JtBody::unplug so that the calls below use the far cell and the box as they were
  // until then.
  const JtProtector<JtCell> beyond = neighbourCell();
  Maths::Box3f swept = sweepBox();
  JtBody::unplug();
  if (!beyond.valid()) return;
  JtProtector<JtMover> carrier(mover().demand());
  const JtOIDRef<JtCell> own = carrier.valid() ? carrier->cell() : JtOIDRef<JtCell>();
  JtProtector<JtPortalInstance> other(neighbour().demand());
  if (other.valid() && other->sweepBox().valid()) {
    Maths::Box3f otherSwept = other->sweepBox();
    // The far cell is given the partner's box, not this portal's, since it is the partner that
    // lies in that cell.
    beyond->updatePortal(&otherSwept, nullptr, own);
  }
  JtProtector<JtCell> ownCell(own.demand());
  // The box goes in the first argument here, where update reports it in the second.
  if (ownCell.valid() && swept.valid()) ownCell->updatePortal(&swept, nullptr, JtOIDRef<JtCell>());
}
