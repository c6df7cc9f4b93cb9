/*
 * Indexes bodies by their bounding boxes in tree_ and keeps the light, sound and collision links
 * between bodies whose boxes overlap. Changes go through update, which edits the tree, gathers the
 * neighbours of the old and new boxes, makes or undoes links through addBody and removeBody, and
 * hands the portals among those neighbours back to the caller. Portals and microphones also stand
 * in lists of their own, kept in step with the tree. The range, ray and extent queries only read
 * the tree; the imposter calls copy keys out of a tree first and then call update.
 */
#include "jkworld/nbody.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/intersection.h"
#include "jkworld/media_bodies.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/world.h"
#include "jutils/log.h"

namespace {

// Sets at least this large are compared through a balanced set rather than by linear search.
const unsigned int kLinearSetLimit = 6;
// One of these bits is enough for rangeQuery to hand a body to its filter.
const unsigned int kQueryCaps = JtGeomCaps::kCollisionCaps | JtGeomCaps::kPortal;

bool isPortal(const JtBody* body) { return body->brand() == JtPortalInstance::mybrand(); }
bool isMicrophone(const JtBody* body) { return body->brand() == JtMicrophone::mybrand(); }
bool isSoundInstance(const JtBody* body) { return body->brand() == JtSoundInstance::mybrand(); }

// Both bits are needed; a plain non-zero test would also accept a body that has just one of them.
bool lightable(unsigned int caps) {
  const unsigned int both = JtGeomCaps::kLightable | JtGeomCaps::kVisible;
  return (caps & both) == both;
}

// The leaving, entering and staying lists are filled through this, so they hold portals only,
// although links are changed for neighbours of every kind.
void appendPortal(JtBody* body, Utils::Vector<JtBody*>& list) {
  if (isPortal(body)) list.add(body);
}

// A pin on the body with the box of its key, taken from a walk before the index changes.
struct FoundKey {
  JtProtector<JtBody> body;
  Maths::Box3f box;
};

template <class Visit>
void forEachKey(const JtNBTree& tree, const Maths::Box3f& box, Visit visit) {
  float low[6];
  float high[6];
  // The six-coordinate range asks for stored minima up to the box's maxima and stored maxima from
  // the box's minima, ends included. On x, a box 2..5 takes a stored 5..9 (5 <= 5, 9 >= 2) and
  // passes over 6..9.
  JtNBTree::overlapRange(box, low, high);
  tree.rangeQuery(
      low, high,
      [](const JtBodyKey& key, void* data) {
        (*static_cast<Visit*>(data))(key);
        return true;
      },
      &visit);
}

// Callers that go on to update need this copy: an insertion alters the tree under a walk, and a
// removal invalidates the body reference held in the node.
std::vector<FoundKey> keysWithin(const JtNBTree& tree, const Maths::Box3f& box) {
  std::vector<FoundKey> found;
  forEachKey(tree, box, [&found](const JtBodyKey& key) { found.push_back(FoundKey{key.body, key.box()}); });
  return found;
}

// A body without a valid mover gives an empty reference, which removeImposters compares like any
// other cell.
JtOIDRef<JtCell> moverCell(const JtBody& body) {
  JtProtector<JtMover> mover(body.mover().demand());
  return mover.valid() ? mover->cell() : JtOIDRef<JtCell>();
}

bool moving(const JtBody& body) {
  JtProtector<JtMover> mover(body.mover().demand());
  return mover.valid() && mover->moving();
}

// One ray query: the segment [s, r] being searched and what was found in it.
struct RayQuery {
  const Maths::Rayf& ray;
  bool closest;
  unsigned int flags;
  JtMover* exclude;
  JtIntersection& hit;
  float s;
  float r;
  bool found = false;
  JtBody* candidates[JtNBody::kRayCandidates] = {};
  unsigned int count = 0;
  bool overflow = false;

  // Tests one body on the segment; false when the search may stop.
  bool test(const JtBody& body) {
    if (!body.rayIntersect(ray, closest, flags, exclude, hit, s, r)) return true;
    found = true;
    if (!closest) return false;
    // Later bodies are tested on the shortened segment: with r at 100 and a hit at 40, the next
    // test covers [s, 40], so a farther hit cannot replace a nearer one.
    r = std::min(r, hit.dist());
    return true;
  }
  Maths::Box3f segmentBox() const {
    Maths::Box3f box;
    box.add(ray.origin() + ray.direction() * s);
    box.add(ray.origin() + ray.direction() * r);
    return box;
  }
};

// Serves short segments, where bodies are tested during the walk and no candidate limit applies. A
// hit shortens r for the tests that follow, but the walk keeps the range it began with.
bool testAtOnce(const JtBodyKey& key, void* data) {
  if ((key.body->caps() & JtGeomCaps::kIntersectable) == 0) return true;
  return static_cast<RayQuery*>(data)->test(*key.body);
}

bool collect(const JtBodyKey& key, void* data) {
  RayQuery& query = *static_cast<RayQuery*>(data);
  // Checked before the capability test, so once the array is full any further key, even of a body
  // no ray can hit, counts as overflow. The candidates are then dropped untested and intersect
  // retries a shorter segment.
  if (query.count == JtNBody::kRayCandidates) {
    query.overflow = true;
    return false;
  }
  if ((key.body->caps() & JtGeomCaps::kIntersectable) != 0) query.candidates[query.count++] = &*key.body;
  return true;
}

}  // namespace

// Does nothing unless the index is open. Up to kRebuildThreshold changes the tree is left as it
// is, dead nodes included, and changes_ carries over to the next close; force rebuilds regardless.
void JtNBody::close(bool force) {
  if (!isOpen()) return;
  flags_ &= ~kOpen;
  if (!force && changes_ <= kRebuildThreshold) return;
  tree_.rebuild();
  changes_ = 0;
}

// Drops the keys without calling removeBody, so links already made between bodies stay. Clearing
// flags_ also closes the index, and a following close returns at once.
void JtNBody::empty() {
  tree_.clear();
  portals_.clear();
  microphones_.clear();
  flags_ = 0;
}

// Index contents ------------------------------------------------------------------------------------------

void JtNBody::listBody(JtBody* body) {
  if (isPortal(body)) portals_.add(JtProtector<JtPortalInstance>(static_cast<JtPortalInstance*>(body)));
  if (isMicrophone(body)) microphones_.add(JtProtector<JtMicrophone>(static_cast<JtMicrophone*>(body)));
}

// The brand is checked before each cast, and a body that is not listed is passed over.
void JtNBody::unlistBody(JtBody* body) {
  uint32_t at = 0;
  if (isPortal(body) && portals_.locate(JtProtector<JtPortalInstance>(static_cast<JtPortalInstance*>(body)), at)) {
    portals_.removeAtOrdered(at);
  }
  if (isMicrophone(body) && microphones_.locate(JtProtector<JtMicrophone>(static_cast<JtMicrophone*>(body)), at)) {
    microphones_.removeAtOrdered(at);
  }
}

// Does not look for an existing key; update has already ruled out a duplicate.
void JtNBody::insertKey(JtBody* body, const Maths::Box3f& box) {
  tree_.insert(JtBodyKey(box, body));
  listBody(body);
  changed();
}

void JtNBody::gather(const Maths::Box3f& box, const JtBody* self, Utils::Vector<JtBody*>& out) const {
  forEachKey(tree_, box, [&out, self](const JtBodyKey& key) {
    if (&*key.body != self) out.add(&*key.body);
  });
}

void JtNBody::gatherBoth(const Maths::Box3f& first, const Maths::Box3f& second, const JtBody* self,
                         Utils::Vector<JtBody*>& inFirst, Utils::Vector<JtBody*>& inSecond) const {
  struct Lists {
    const JtBody* self;
    Utils::Vector<JtBody*>& first;
    Utils::Vector<JtBody*>& second;
  } lists{self, inFirst, inSecond};
  tree_.overlapEither(
      first, second,
      [](const JtBodyKey& key, unsigned int within, void* data) {
        Lists& out = *static_cast<Lists*>(data);
        JtBody* found = &*key.body;
        if (found == out.self) return;
        // Bit 1 marks the first box and bit 2 the second; a body overlapping both arrives once
        // with 3 and goes into both lists.
        if (within & 1) out.first.add(found);
        if (within & 2) out.second.add(found);
      },
      &lists);
}

// A null oldBox means the body comes in, a null newBox that it goes out, and two boxes that it
// moves. Returns false, with links and lists untouched, when there is nothing to do or the old key
// is not in the tree.
bool JtNBody::update(JtBody* body, const Maths::Box3f* oldBox, const Maths::Box3f* newBox,
                     Utils::Vector<JtBody*>& leaving, Utils::Vector<JtBody*>& entering,
                     Utils::Vector<JtBody*>& staying) {
  // Compares pointers, not boxes: it catches two nulls or one box passed twice. Equal boxes at
  // different addresses are caught by the find below.
  if (oldBox == newBox) {
    Utils::Log::theLog()->print(Utils::MessageClass::Debug, "render", -1, __FILE__, __LINE__,
                                "NBody update old box and new box the same");
    return false;
  }
  if (newBox && tree_.find(JtBodyKey(*newBox, body))) return false;
  Utils::Vector<JtBody*> before;
  Utils::Vector<JtBody*> after;
  if (oldBox && newBox) {
    // Built only to get the box as six floats, hence no owner.
    const JtBodyKey moved(*newBox, nullptr);
    const JtNBTree::Move how = tree_.move(JtBodyKey(*oldBox, body), moved.v);
    if (how == JtNBTree::Move::kMissing) return false;
    // The body's key, where it stays, is no body it overlaps; its place in the lists is taken anew either way.
    unlistBody(body);
    gatherBoth(*oldBox, *newBox, body, before, after);
    if (how == JtNBTree::Move::kInPlace) {
      listBody(body);
    } else {
      // The move left a dead node and insertKey adds a new one, so changed() is called for each.
      changed();
      insertKey(body, *newBox);
    }
    classify(body, before, after, leaving, entering, staying);
    return true;
  }
  if (oldBox) {
    // The key goes first, so a body that was never indexed returns before any link is undone.
    if (!tree_.remove(JtBodyKey(*oldBox, body))) return false;
    unlistBody(body);
    changed();
  }
  if (oldBox) gather(*oldBox, body, before);
  if (newBox) gather(*newBox, body, after);
  for (unsigned int i = 0; i < before.count(); ++i) {
    removeBody(body, before[i]);
    appendPortal(before[i], leaving);
  }
  for (unsigned int i = 0; i < after.count(); ++i) {
    addBody(body, after[i]);
    appendPortal(after[i], entering);
  }
  if (newBox) insertKey(body, *newBox);
  return true;
}

void JtNBody::classify(JtBody* body, Utils::Vector<JtBody*>& before, Utils::Vector<JtBody*>& after,
                       Utils::Vector<JtBody*>& leaving, Utils::Vector<JtBody*>& entering,
                       Utils::Vector<JtBody*>& staying) {
  // Both lists must reach the limit: 6 and 6 go through the set, 5 and 200 through linear search.
  if (before.count() >= kLinearSetLimit && after.count() >= kLinearSetLimit) {
    classifyBySet(body, before, after, leaving, entering, staying);
    return;
  }
  for (unsigned int i = 0; i < before.count(); ++i) {
    JtBody* x = before[i];
    uint32_t at = 0;
    if (after.locate(x, at)) {
      appendPortal(x, staying);
      // What is left in after at the end is the newcomers. With before {A, B} and after {B, C}, A
      // leaves, B stays with its links untouched, and C enters.
      after.removeAtOrdered(at);
    } else {
      appendPortal(x, leaving);
      removeBody(body, x);
    }
  }
  for (unsigned int i = 0; i < after.count(); ++i) {
    appendPortal(after[i], entering);
    addBody(body, after[i]);
  }
}

void JtNBody::classifyBySet(JtBody* body, const Utils::Vector<JtBody*>& before, const Utils::Vector<JtBody*>& after,
                            Utils::Vector<JtBody*>& leaving, Utils::Vector<JtBody*>& entering,
                            Utils::Vector<JtBody*>& staying) {
  // Unlike the linear way, this adds newcomers before it removes the bodies left behind, and
  // removes those in address order rather than walk order.
  std::set<JtBody*, std::less<JtBody*>> remaining(before.data(), before.data() + before.count());
  for (unsigned int i = 0; i < after.count(); ++i) {
    JtBody* x = after[i];
    if (remaining.erase(x) != 0) {
      appendPortal(x, staying);
    } else {
      appendPortal(x, entering);
      addBody(body, x);
    }
  }
  for (JtBody* x : remaining) {
    appendPortal(x, leaving);
    removeBody(body, x);
  }
}

// Pairs ---------------------------------------------------------------------------------------------------

void JtNBody::addBody(JtBody* a, JtBody* b) {
  const unsigned int ca = a->caps();
  const unsigned int cb = b->caps();
  // The light source and the lightable body may be either of the two, and each is told of the
  // other.
  if (((ca | cb) & JtGeomCaps::kLightSource) != 0 && (lightable(ca) || lightable(cb))) {
    a->addLight(JtProtector<JtBody>(b));
    b->addLight(JtProtector<JtBody>(a));
  }
  // The listener bit alone does not allow the cast, so the brand is checked as well. The test
  // below covers the same pair with the roles swapped.
  if ((ca & JtGeomCaps::kListener) != 0 && (cb & JtGeomCaps::kAudible) != 0 && isMicrophone(a)) {
    static_cast<JtMicrophone*>(a)->addSound(b);
  }
  if ((cb & JtGeomCaps::kListener) != 0 && (ca & JtGeomCaps::kAudible) != 0 && isMicrophone(b)) {
    static_cast<JtMicrophone*>(b)->addSound(a);
  }
  if ((ca & JtGeomCaps::kCollisionCaps) != 0 && (cb & JtGeomCaps::kCollisionCaps) != 0) {
    JtWorld::theWorld()->addPair(JtProtector<JtBody>(a), JtProtector<JtBody>(b));
  }
}

// Its conditions must match those of addBody, and caps must read as they did when the link was
// made; otherwise a link is left behind.
void JtNBody::removeBody(JtBody* a, JtBody* b) {
  const unsigned int ca = a->caps();
  const unsigned int cb = b->caps();
  if (((ca | cb) & JtGeomCaps::kLightSource) != 0 && (lightable(ca) || lightable(cb))) {
    a->removeLight(JtProtector<JtBody>(b));
    b->removeLight(JtProtector<JtBody>(a));
  }
  if ((ca & JtGeomCaps::kListener) != 0 && (cb & JtGeomCaps::kAudible) != 0 && isMicrophone(a)) {
    static_cast<JtMicrophone*>(a)->removeSound(b);
  }
  if ((cb & JtGeomCaps::kListener) != 0 && (ca & JtGeomCaps::kAudible) != 0 && isMicrophone(b)) {
    static_cast<JtMicrophone*>(b)->removeSound(a);
  }
  if ((ca & JtGeomCaps::kCollisionCaps) != 0 && (cb & JtGeomCaps::kCollisionCaps) != 0) {
    JtWorld::theWorld()->removePair(JtProtector<JtBody>(a), JtProtector<JtBody>(b));
  }
}

void JtNBody::addBodies(JtBody* a, const Utils::Vector<JtBody*>& others) {
  for (unsigned int i = 0; i < others.count(); ++i) addBody(a, others[i]);
}

void JtNBody::removeBodies(JtBody* a, const Utils::Vector<JtBody*>& others) {
  for (unsigned int i = 0; i < others.count(); ++i) removeBody(a, others[i]);
}

// Queries -------------------------------------------------------------------------------------------------

bool JtNBody::rangeQuery(const Maths::Box3f& box, Filter filter, void* data) const {
  struct Wrapped {
    Filter filter;
    void* data;
  } wrapped{filter, data};
  float low[6];
  float high[6];
  JtNBTree::overlapRange(box, low, high);
  return tree_.rangeQuery(
      low, high,
      [](const JtBodyKey& key, void* wrappedData) {
        // Returning true skips the body and keeps the walk going; only the filter's false ends it
        // and becomes the result.
        if ((key.body->caps() & kQueryCaps) == 0) return true;
        const Wrapped& w = *static_cast<Wrapped*>(wrappedData);
        return w.filter(key, w.data);
      },
      &wrapped);
}

// Takes the least of the stored minima and the greatest of the stored maxima. An index with no
// live keys gives a box of zeros at the origin.
Maths::Box3f JtNBody::box() const {
  float v[6];
  for (unsigned int i = 0; i < 3; ++i) {
    if (!tree_.minimum(i, v[i])) v[i] = 0.0f;
    if (!tree_.maximum(i + 3, v[i + 3])) v[i + 3] = 0.0f;
  }
  return Maths::Box3f(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// A limit that is no number could never be halved to a short segment: such a ray finds nothing, and an
// infinite one searches as far as floats go.
bool JtNBody::intersect(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude,
                        JtIntersection& hit) const {
  float maximum = hit.dist();
  if (std::isnan(maximum)) return false;
  if (std::isinf(maximum)) maximum = FLT_MAX;
  // The incoming hit.dist() is the search limit. Segments are searched from the origin outwards,
  // so the first one with a hit ends the search.
  RayQuery query{ray, closest, flags, exclude, hit, 0.0f, maximum};
  float low[6];
  float high[6];
  for (;;) {
    query.found = false;
    JtNBTree::overlapRange(query.segmentBox(), low, high);
    if (query.r - query.s < kShortSegment) {
      tree_.rangeQuery(low, high, &testAtOnce, &query);
    } else {
      query.count = 0;
      query.overflow = false;
      tree_.rangeQuery(low, high, &collect, &query);
      if (query.overflow) {
        // Too many candidates: retry the nearer half. With a limit of 100, [0, 100] becomes [0,
        // 50]; if that holds no hit, the search goes on with [50, 100].
        query.r = (query.s + query.r) * 0.5f;
        continue;
      }
      for (unsigned int i = 0; i < query.count && query.test(*query.candidates[i]); ++i) {
      }
    }
    if (query.found) return true;
    // An exact comparison is enough, since without a hit r is either still the limit itself or a
    // midpoint set above.
    if (query.r == maximum) return false;
    query.s = query.r;
    query.r = maximum;
  }
}

// Imposters -----------------------------------------------------------------------------------------------

void JtNBody::addImposters(const Maths::Box3f& box, const JtOIDRef<JtCell>& neighbour) {
  JtProtector<JtCell> cell(neighbour.demand());
  if (!cell.valid() || !cell->nbody()) return;
  const std::vector<FoundKey> found = keysWithin(cell->nbody()->tree(), box);
  Utils::Vector<JtBody*> leaving;
  Utils::Vector<JtBody*> entering;
  Utils::Vector<JtBody*> staying;
  for (const FoundKey& key : found) {
    JtBody* body = &*key.body;
    // A body already here with the same box is refused by update, so repeating the call adds no
    // second key. The portal lists are not used.
    if (moving(*body) || isSoundInstance(body)) update(body, nullptr, &key.box, leaving, entering, staying);
  }
}

void JtNBody::removeImposters(const Maths::Box3f& box, const JtOIDRef<JtCell>& cellA, const JtOIDRef<JtCell>& cellB) {
  std::vector<FoundKey> dropped;
  for (const FoundKey& key : keysWithin(tree_, box)) {
    const JtBody& body = *key.body;
    // With a valid cellA, drops bodies hosted by it or whose mover is in it. Otherwise drops those
    // whose mover is not in cellB, which takes in bodies without a mover when cellB is valid.
    const bool drop = cellA.valid() ? body.hostCell() == cellA || moverCell(body) == cellA : moverCell(body) != cellB;
    if (drop) dropped.push_back(key);
  }
  for (const FoundKey& key : dropped) {
    // Fresh lists for each body, so the portals one body left are not passed on for the next.
    Utils::Vector<JtBody*> leaving;
    Utils::Vector<JtBody*> entering;
    Utils::Vector<JtBody*> staying;
    JtBody* body = &*key.body;
    Maths::Box3f keyBox = key.box;
    update(body, &keyBox, nullptr, leaving, entering, staying);
    if (leaving.count() != 0) JtCell::updateNeighbour(body, leaving, &keyBox, nullptr, false);
  }
}
