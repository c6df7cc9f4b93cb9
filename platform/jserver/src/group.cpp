/*
 * Exposes the world's movers as groups: a tree of parents and children that carries placement,
 * motion, bodies and playback. Simple properties go through readFrom and writeTo, while the
 * listing calls pin the mover themselves and collect handles. Placement and motion calls that take
 * a frame first resolve it to a mover reference and let the mover do the conversion. Links to
 * other objects are resolved before the write, so a handle of the wrong kind can be refused
 * without touching the mover.
 */
#include "jserver/group.h"

#include <vector>

#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jserver/playback.h"
#include "jserver/zone.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

using Vec3 = Maths::Vec3<float>;

// The children in the order they joined: the mover keeps its newest child first.
std::vector<JtOIDRef<JtMover>> childrenOf(const JtMover& mover) {
  std::vector<JtOIDRef<JtMover>> children;
  for (JtOIDRef<JtMover> child = mover.firstChild(); child.valid();) {
    // The pin keeps the child loaded while its sibling link is read. If a child can't be pinned
    // there is no link to follow, so the walk stops and returns those gathered so far.
    const JtProtector<JtMover> pin(child.demand());
    if (!pin.valid()) break;
    // Inserting at the front reverses the chain: siblings met as C, B, A come out as A, B, C. The
    // handle must be stored before the next line overwrites it.
    children.insert(children.begin(), child);
    child = pin->nextSibling();
  }
  return children;
}

// Walks depth first with each group ahead of its own descendants: if A has the child A1 and B has
// none, the deep result is A, A1, B.
void addDescendants(const JtMover& mover, bool deep, List& out) {
  for (const JtOIDRef<JtMover>& child : childrenOf(mover)) {
    // Added before the pin is tried, so a child is listed even if its own children can't be
    // reached.
    out.add(handleOf<Group>(child));
    const JtProtector<JtMover> pin(child.demand());
    if (deep && pin.valid()) addDescendants(*pin, deep, out);
  }
}

template <class Read>
Vec3 vectorOf(const Group& group, Read read) {
  return readFrom<JtMover>(group, Vec3(0.0f, 0.0f, 0.0f), read);
}

}  // namespace

Group Group::create(const char* name, const Group& parent, const Database& database) {
  // A full pool of world matrices leaves no mover to make: the log says so, and the group is invalid.
  JtMover* mover = JtMover::make();
  if (!mover) return Group();
  Group made(recordOfNew(mover, name, database));
  // The parent is attached only once the record exists, because setParent works through the
  // handle.
  if (made.valid() && parent.valid()) made.setParent(parent);
  return made;
}

// The empty parent makes the other overload skip setParent altogether.
Group Group::create(const char* name, const Database& database) { return create(name, Group(), database); }

Group Group::parent() const {
  return handleOf<Group>(readFrom<JtMover>(*this, JtOIDRefBase(), [](JtMover& mover) { return JtOIDRefBase(mover.parent()); }));
}

unsigned int Group::setParent(const Group& parent) {
  const JtOIDRef<JtMover> newParent = referenceAs<JtMover>(parent);
  // Separates two cases that both give an invalid reference: an empty parent handle is allowed and
  // passes null to the mover, while a valid handle that isn't a mover is refused.
  if (parent.valid() && !newParent.valid()) return kRefused;
  return writeTo<JtMover>(*this, [&newParent](JtMover& mover) { return mover.parent(newParent, true, false); });
}

Zone Group::zone() const {
  return handleOf<Zone>(readFrom<JtMover>(*this, JtOIDRefBase(), [](JtMover& mover) { return JtOIDRefBase(mover.cell()); }));
}

// Depth works as a switch, not a limit: 0 lists the direct children, while 1 and 5 alike walk the
// whole subtree.
List Group::children(unsigned int depth) const {
  List found;
  const JtProtector<JtMover> mover = pinnedAs<JtMover>(*this);
  if (mover.valid()) addDescendants(*mover, depth != 0, found);
  return found;
}

List Group::instances() const {
  List found;
  const JtProtector<JtMover> mover = pinnedAs<JtMover>(*this);
  // The validity test sits in the loop condition and comes first, so an unpinned mover is never
  // dereferenced and the list stays empty.
  for (unsigned int i = 0; mover.valid() && i < mover->bodyCount(); ++i) found.add(handleOf<Object>(mover->body(i)));
  return found;
}

// The frame's reference is passed on unchecked, so the mover itself decides what a null frame
// means.
Vec3 Group::position(const Group& frame) const {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return vectorOf(*this, [&relativeTo](JtMover& mover) { return mover.position(relativeTo); });
}

unsigned int Group::setPosition(const Vec3& position, const Group& frame) {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return writeTo<JtMover>(*this, [&](JtMover& mover) { return mover.position(relativeTo, position); });
}

Maths::Quat4f Group::orientation(const Group& frame) const {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  // The fallback is the identity rotation, with the scalar part last.
  return readFrom<JtMover>(*this, Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f),
                           [&relativeTo](JtMover& mover) { return mover.orientation(relativeTo); });
}

unsigned int Group::setOrientation(const Maths::Quat4f& orientation, const Group& frame) {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return writeTo<JtMover>(*this, [&](JtMover& mover) { return mover.orientation(relativeTo, orientation); });
}

Vec3 Group::scaleVec() const {
  // Falls back to ones rather than zeros, so a caller that multiplies by an unreadable group's
  // scale leaves its values unchanged.
  return readFrom<JtMover>(*this, Vec3(1.0f, 1.0f, 1.0f), [](JtMover& mover) { return mover.scaleVec(); });
}

unsigned int Group::setScale(const Vec3& scale) {
  return writeTo<JtMover>(*this, [&scale](JtMover& mover) { return mover.scale(scale); });
}

Vec3 Group::velocity(const Group& frame) const {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return vectorOf(*this, [&relativeTo](JtMover& mover) { return mover.velocity(relativeTo); });
}

unsigned int Group::setVelocity(const Vec3& velocity, const Group& frame) {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return writeTo<JtMover>(*this, [&](JtMover& mover) { return mover.velocity(relativeTo, velocity); });
}

Vec3 Group::rotationAxis(const Group& frame) const {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return vectorOf(*this, [&relativeTo](JtMover& mover) { return mover.rotationAxis(relativeTo); });
}

unsigned int Group::setRotationAxis(const Vec3& axis, const Group& frame) {
  const JtOIDRef<JtMover> relativeTo = referenceAs<JtMover>(frame);
  return writeTo<JtMover>(*this, [&](JtMover& mover) { return mover.rotationAxis(relativeTo, axis); });
}

// Takes no frame, unlike the axis, so only the axis depends on which group it is expressed in.
float Group::rotation() const {
  return readFrom<JtMover>(*this, 0.0f, [](JtMover& mover) { return mover.rotation(); });
}

unsigned int Group::setRotation(float rotation) {
  return writeTo<JtMover>(*this, [rotation](JtMover& mover) { return mover.rotation(rotation); });
}

unsigned int Group::setPlayback(const Playback& playback, unsigned int firstTrack) {
  const JtOIDRef<JtPlayback> player = referenceAs<JtPlayback>(playback);
  // Follows the rule of setParent: an empty playback handle passes null on to the mover, but a
  // valid handle of another kind is refused.
  if (playback.valid() && !player.valid()) return kRefused;
  return writeTo<JtMover>(*this, [&](JtMover& mover) { return mover.setPlayback(player, firstTrack); });
}

}  // namespace J
