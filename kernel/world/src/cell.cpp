/*
 * Runs one cell of the world: its tree of movers, the spatial index of its bodies and the passage
 * of rays and bodies through portals. Each frame, update flattens the mover tree if needed and
 * drains the update list while the index is open. When a body's box changes, the index reports the
 * portals it touches, and the change is carried through them into the neighbouring cells' indexes.
 * The index and the list belong to the cell and exist only after init.
 */
#include "jkworld/cell.h"

#include "jkstore/field_info.h"
#include "jkworld/body.h"
#include "jkworld/intersection.h"
#include "jkworld/media_bodies.h"
#include "jkworld/mover.h"
#include "jkworld/nbody.h"
#include "jkworld/portal.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"

namespace {

const JtKnowableDescription<JtCell> kCellKnowable("LJtStorable<JtCell>;");

// Lets portals() return a reference even when the cell has no index.
const Utils::Vector<JtProtector<JtPortalInstance>> kNoPortals;

using BodyList = Utils::Vector<JtBody*>;

// The fetches ahead of the updates, so that the memory of several objects is on its way at once: the entry
// kObjectAhead places on has its object fetched, and a mover kRecordsAhead places on its records and matrix
// (what a body's update reads is in the body and its mover's matrix).
constexpr unsigned int kObjectAhead = 16;
constexpr unsigned int kRecordsAhead = 8;
// What the update reads of an object itself.
constexpr std::size_t kUpdatedBytes = 3 * 64;

void fetchAhead(const JtUpdateList& list) {
  const JtUpdateEntry* next = list.peek(kObjectAhead);
  if (next && *next->object) JtStorableBase::prefetch(*next->object, kUpdatedBytes);
  // An entry now eight places off was fetched as an object eight updates ago, so prefetchUpdate,
  // called on the mover itself, should find its memory there.
  const JtUpdateEntry* mover = list.peek(kRecordsAhead);
  if (mover && mover->mover && *mover->object) static_cast<const JtMover*>(*mover->object)->prefetchUpdate();
}

// A box carried through a portal instance into its neighbour's frame.
Maths::Box3f carried(JtPortalInstance& instance, const Maths::Box3f& box) {
  // Without a usable transform the box comes back unchanged to the bit.
  if (!instance.transformValid() || instance.transform().isIdentity()) return box;
  return box.transform(instance.transform());
}

}  // namespace

// The index and the update list are transient; loaded() makes them anew through init.
JT_WORLD_DESCRIBE_IMAGE(JtCell, "LJtKnowable<JtCell>;", JT_FIELD(JtCell, root_, "@LJtMover;"),
                        JT_FIELD(JtCell, environment_, "@LJtEnvironment;"),
                        JT_FIELD_FLAGS(JtCell, nbody_, "*LJtNBody;", FieldInfo::kTransient),
                        JT_FIELD_FLAGS(JtCell, updateList_, "*LJtUpdateList;", FieldInfo::kTransient))

JtCell::JtCell() : nbody_(nullptr), updateList_(nullptr) {}

JtCell::JtCell(unsigned int) : JtCell() { init(); }

JtCell::JtCell(JtRegBlank* blank) : JtKnowable<JtCell>(blank), nbody_(nullptr), updateList_(nullptr) {}

// The copy refers to the same root and environment, but gets no index or list: the destructor
// deletes both, so sharing them would free them twice.
JtCell::JtCell(const JtCell& other)
    : JtKnowable<JtCell>(other),
      root_(other.root_),
      environment_(other.environment_),
      nbody_(nullptr),
      updateList_(nullptr) {}

JtCell::~JtCell() {
  delete nbody_;
  delete updateList_;
}

// Keeps this cell's own index and update list.
JtCell& JtCell::operator=(const JtCell& other) {
  JtKnowable<JtCell>::operator=(other);
  root_ = other.root_;
  environment_ = other.environment_;
  return *this;
}

// May be called again at any time: it makes only what is lacking, and a root that came from the
// store is kept.
void JtCell::init() {
  if (!nbody_) nbody_ = new JtNBody;
  if (!updateList_) updateList_ = new JtUpdateList;
  if (root_.valid()) return;
  JtProtector<JtMover> root(new JtMover);
  root_ = root->self();
  root->cellRoot(true);
  root->cell(self());
}

void JtCell::loaded() { init(); }

unsigned int JtCell::environment(const JtOIDRef<JtEnvironment>& value) {
  environment_ = value;
  modified(true);
  return 0;
}

bool JtCell::inScope() const { return JtWorld::theWorld()->inScope(self()); }

const Utils::Vector<JtProtector<JtPortalInstance>>& JtCell::portals() const {
  return nbody_ ? nbody_->portals() : kNoPortals;
}

void JtCell::emptyUpdateList() {
  if (updateList_) updateList_->empty();
}

// The frame ------------------------------------------------------------------------------------------------

void JtCell::update(float elapsed) {
  if (!nbody_ || !updateList_) return;
  if (!updateList_->flattened()) {
    JtProtector<JtMover> root(root_.demand());
    if (root.valid()) root->flatten(updateList_);
    updateList_->flattened(true);
  }
  updateList_->swap();
  nbody_->open();
  drain(elapsed);
  nbody_->close(false);
}

// Updates add to the same list while it is drained, so the loop ends only when front() gives
// nothing more.
void JtCell::drain(float elapsed) {
  JtUpdateState state(this);
  while (const JtUpdateEntry* entry = updateList_->front()) {
    fetchAhead(*updateList_);
    JtStorableBase* object = *entry->object;
    // The flag alone decides the cast, so it must agree with the object's real type.
    if (entry->mover) {
      static_cast<JtMover*>(object)->update(entry->parent, elapsed, updateList_, state);
    } else {
      static_cast<JtBody*>(object)->update(entry->parent, elapsed, updateList_, state);
    }
    // entry points into the list, so it is popped only when the update is done with it.
    updateList_->pop();
  }
}

Maths::Box3f JtCell::box() {
  if (!nbody_) return Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  // A cell out of scope is brought up to date here with no time elapsed, and its list is dropped
  // again afterwards.
  if (!inScope()) {
    update(0.0f);
    emptyUpdateList();
  }
  return nbody_->box();
}

// First the mover tree takes its bodies out. Bodies still indexed are then unplugged if this cell
// is their host; the rest are merely dropped by the final empty().
void JtCell::unplug() {
  if (!nbody_) return;
  nbody_->open();
  JtProtector<JtMover> root(root_.demand());
  if (root.valid()) root->unplug();
  nbody_->close(true);
  emptyUpdateList();
  if (nbody_->hasData()) {
    nbody_->open();
    Utils::Vector<JtNBTreeNode*> live;
    nbody_->tree().postOrder(live);
    // live holds bare node pointers, so the bodies are gathered under protectors before the first
    // unplug can alter the tree.
    Utils::Vector<JtProtector<JtBody>> hosted;
    for (unsigned int i = 0; i < live.count(); ++i) {
      const JtProtector<JtBody>& body = live[i]->key.body;
      if (body->hostCell() == self()) hosted.add(body);
    }
    for (unsigned int i = 0; i < hosted.count(); ++i) hosted[i]->unplug();
    nbody_->close(true);
  }
  nbody_->empty();
}

// Drops the list and the index contents without going through the movers, unlike unplug.
void JtCell::volumeDetached() {
  emptyUpdateList();
  if (nbody_) nbody_->empty();
}

// Rays ------------------------------------------------------------------------------------------------------

bool JtCell::intersect(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude,
                       JtIntersection& hit) {
  return intersectWithin(ray, closest, flags, exclude, hit, kMaxPortalsPerRay);
}

// Follows a ray from cell to cell, one portal for each step of the recursion. hit is written only
// when something is met, so after false it still holds what the caller put there.
bool JtCell::intersectWithin(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude,
                             JtIntersection& hit, unsigned int portalsLeft) {
  if (!nbody_) return false;
  JtIntersection fresh;
  // The distance already in hit goes along into the search.
  fresh.dist(hit.dist());
  if (!nbody_->intersect(ray, closest, flags, exclude, fresh)) return false;
  JtProtector<JtBody> met(fresh.body().demand());
  // A portal counts as an ordinary hit unless all bits of kFollowPortals are set.
  if ((flags & kFollowPortals) != kFollowPortals || !met.valid() || !jtIsExactly<JtPortalInstance>(*met)) {
    hit = fresh;
    return true;
  }
  // With portalsLeft at 1 the ray may pass one portal; in the next cell a body is still a hit, but
  // another portal ends the search without one.
  if (portalsLeft == 0) return false;
  JtPortalInstance& instance = static_cast<JtPortalInstance&>(*met);
  JtProtector<JtPortalInstance> neighbour(instance.neighbour().demand());
  if (!neighbour.valid() || neighbour->disabled()) return false;
  JtProtector<JtMover> beyondMover(neighbour->mover().demand());
  if (!beyondMover.valid()) return false;
  JtProtector<JtCell> beyond(beyondMover->cell().demand());
  if (!beyond.valid() || &*beyond == this) return false;
  // hit is passed on rather than fresh, so the next cell searches with the caller's distance and
  // not the portal's. The ray is carried into that cell's frame.
  return beyond->intersectWithin(ray.transform(instance.transform()), closest, flags, exclude, hit, portalsLeft - 1);
}

// Moving bodies between indexes ----------------------------------------------------------------------------

bool JtCell::Chain::holds(const JtCell* other) const {
  // The links lie in the stack frames of the calls still running, so a chain must not be kept
  // beyond them.
  for (const Chain* at = this; at; at = at->previous) {
    if (at->cell == other) return true;
  }
  return false;
}

void JtCell::update(JtBody* body, Maths::Box3f* oldBox, Maths::Box3f* newBox, JtCell* oldCell, JtCell* newCell,
                    bool propagate) {
  updateAlong(body, oldBox, newBox, oldCell, newCell, propagate, nullptr);
}

void JtCell::updateNeighbour(JtBody* body, const Utils::Vector<JtBody*>& portals, Maths::Box3f* oldBox,
                             Maths::Box3f* newBox, bool propagate) {
  // The starting link has no cell, so no neighbour is ruled out at first.
  updateNeighbourAlong(body, portals, oldBox, newBox, propagate, Chain{nullptr, nullptr});
}

// Handles a move within one cell, or a removal from oldCell followed by an entry into newCell.
// Either cell may be null, for a body that only appears or only goes.
void JtCell::updateAlong(JtBody* body, Maths::Box3f* oldBox, Maths::Box3f* newBox, JtCell* oldCell, JtCell* newCell,
                         bool propagate, const Chain* came) {
  BodyList leaving;
  BodyList entering;
  BodyList staying;
  if (oldCell && oldCell == newCell) {
    if (!oldCell->nbody_ || !oldCell->nbody_->update(body, oldBox, newBox, leaving, entering, staying)) return;
    const Chain here{oldCell, came};
    // Portals left behind get only the old box, which removes the body beyond them; those newly
    // reached get only the new box, which adds it; those still touched get both, a move within the
    // neighbour.
    if (leaving.count() != 0) updateNeighbourAlong(body, leaving, oldBox, nullptr, false, here);
    if (staying.count() != 0) updateNeighbourAlong(body, staying, oldBox, newBox, false, here);
    if (entering.count() != 0) updateNeighbourAlong(body, entering, nullptr, newBox, false, here);
    return;
  }
  if (oldCell && oldCell->nbody_ && oldCell->nbody_->update(body, oldBox, nullptr, leaving, entering, staying) &&
      leaving.count() != 0) {
    updateNeighbourAlong(body, leaving, oldBox, nullptr, false, Chain{oldCell, came});
  }
  if (!newCell || !newCell->nbody_) return;
  BodyList out;
  BodyList in;
  BodyList kept;
  if (!newCell->nbody_->update(body, nullptr, newBox, out, in, kept) || in.count() == 0) return;
  // A body that changed cells spreads on with propagate set. One that merely appears spreads only
  // if asked to, or if it is exactly a JtSoundInstance. So a body that reaches a portal within its
  // cell is indexed next door with propagate false, and unless it is a sound it stops there.
  if (oldCell) {
    updateNeighbourAlong(body, in, nullptr, newBox, true, Chain{newCell, came});
  } else if (propagate || jtIsExactly<JtSoundInstance>(*body)) {
    updateNeighbourAlong(body, in, nullptr, newBox, propagate, Chain{newCell, came});
  }
}

// A change is not carried into a cell it already went through: through a cycle of portals whose transforms
// do not give back the same box to the bit, it would otherwise go round for ever.
void JtCell::updateNeighbourAlong(JtBody* body, const Utils::Vector<JtBody*>& portals, Maths::Box3f* oldBox,
                                  Maths::Box3f* newBox, bool propagate, const Chain& came) {
  for (unsigned int i = 0; i < portals.count(); ++i) {
    // Every body in the list must be a portal instance, as the cast is not checked.
    JtPortalInstance& instance = static_cast<JtPortalInstance&>(*portals[i]);
    JtProtector<JtCell> beyond = instance.neighbourCell();
    if (!beyond.valid() || came.holds(&*beyond)) continue;
    Maths::Box3f oldThere = oldBox ? carried(instance, *oldBox) : Maths::Box3f();
    Maths::Box3f newThere = newBox ? carried(instance, *newBox) : Maths::Box3f();
    // A null box also makes its cell null, so a removal stays a removal and an entry an entry on
    // the far side.
    updateAlong(body, oldBox ? &oldThere : nullptr, newBox ? &newThere : nullptr, oldBox ? &*beyond : nullptr,
                newBox ? &*beyond : nullptr, propagate, &came);
  }
}

// A moving portal passes both boxes, and the imposters of the old one go before those of the new
// one come in. A null box skips its half.
void JtCell::updatePortal(Maths::Box3f* oldBox, Maths::Box3f* newBox, const JtOIDRef<JtCell>& neighbour) {
  if (!nbody_) return;
  if (oldBox) nbody_->removeImposters(*oldBox, neighbour, self());
  if (newBox) nbody_->addImposters(*newBox, neighbour);
}
