/*
 * Keeps a geometry as a numbered list of levels and lets a body choose which one is shown. Ray and
 * sphere tests ask the first level, the box and disabling go to the last, and loading and joint
 * counts walk the whole list. JtLodHolder reuses that list and its stream layout, adding a range
 * and a bias. JtTransitionInstance stores the chosen level on the body, so instances sharing one
 * transition keep separate choices, and it pushes the number into the cached geometry when it is
 * set and again before drawing.
 */
#include "jkworld/transition.h"

#include "jkstore/dstream.h"
#include "jkworld/cache_body.h"
#include "jkworld/cache_transition.h"
#include "jkworld/load_object.h"
#include "jkworld/skin.h"

JT_WORLD_REGISTER_PACKED(JtTransition)
JT_WORLD_REGISTER_PACKED(JtLodHolder)
JT_WORLD_REGISTER_PACKED(JtTransitionInstance)

namespace {

// Transitions nested deeper than this (or in a cycle) add nothing to a joint count.
const unsigned int kMostNesting = 16;

}  // namespace

// Transitions ----------------------------------------------------------------------------------------------------

JtTransition::JtTransition() : JtGeom(0x7Eu) {}

JtTransition::JtTransition(JtRegBlank* blank) : JtGeom(blank) {}

// Pads the list with null references up to the index: geom(2, g) on an empty list leaves levels 0
// and 1 null, so readers must check valid() on an entry before demanding it.
unsigned int JtTransition::geom(unsigned int level, const JtOIDRef<JtGeom>& geom) {
  while (levels_.count() <= level) levels_.add(JtOIDRef<JtGeom>());
  levels_[level] = geom;
  // The transition takes its caps from level 0 alone. Setting another level, or a null level 0,
  // leaves the present caps as they are.
  if (level == 0 && geom.valid()) {
    JtProtector<JtGeom> first(geom.demand());
    if (first.valid()) setCaps(first->caps());
  }
  return 0;
}

unsigned int JtTransition::transitionTime(float seconds) {
  transitionTime_ = seconds;
  return 0;
}

unsigned int JtTransition::jointCount() const { return jointCount(0); }

// Takes the largest count among the levels, not their sum: skins of 12 and 20 joints beside a
// nested transition of 15 give 20. Null levels and geometry that is neither a skin nor a
// transition count as 0.
unsigned int JtTransition::jointCount(unsigned int depth) const {
  unsigned int most = 0;
  // Depths 0 to 15 are counted. A transition that contains itself therefore stops here instead of
  // recursing without end.
  if (depth >= kMostNesting) return most;
  for (uint32_t i = 0; i < levels_.count(); ++i) {
    if (!levels_[i].valid()) continue;
    JtProtector<JtGeom> level(levels_[i].demand());
    if (!level.valid()) continue;
    unsigned int count = 0;
    if (jtIsKindOf<JtSkin>(*level)) count = static_cast<const JtSkin&>(*level).jointCount();
    if (jtIsKindOf<JtTransition>(*level) || jtIsKindOf<JtLodHolder>(*level)) {
      count = static_cast<const JtTransition&>(*level).jointCount(depth + 1);
    }
    most = count > most ? count : most;
  }
  return most;
}

bool JtTransition::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit,
                                float tmin, float tmax) const {
  // There is no fallback: with level 0 null the ray misses, even if later levels hold geometry.
  if (levels_.count() == 0 || !levels_[0].valid()) return false;
  JtProtector<JtGeom> first(levels_[0].demand());
  return first.valid() && first->rayIntersect(ray, nearest, mask, hit, tmin, tmax);
}

bool JtTransition::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  if (levels_.count() == 0 || !levels_[0].valid()) return false;
  JtProtector<JtGeom> first(levels_[0].demand());
  return first.valid() && first->sphereIntersect(sphere, hit);
}

void JtTransition::preLoad(JtSimpleLoadObject* loader) {
  for (uint32_t i = 0; i < levels_.count(); ++i) {
    if (levels_[i].valid()) loader->loadDependency(levels_[i]);
  }
}

void JtTransition::postLoad(Utils::Vector<JtOIDRefBase>& releasable) {
  // Each level is pinned while it runs its own postLoad, and all of them add to the same
  // releasable list.
  for (uint32_t i = 0; i < levels_.count(); ++i) {
    if (!levels_[i].valid()) continue;
    JtProtector<JtGeom> level(levels_[i].demand());
    if (level.valid()) level->postLoad(releasable);
  }
}

Maths::Box3f JtTransition::box() const {
  if (levels_.count() == 0) return Maths::Box3f(0, 0, 0, 0, 0, 0);
  // The last entry decides even when it is null; the result is then an empty box at the origin,
  // not the box of an earlier level.
  const JtOIDRef<JtGeom>& last = levels_[levels_.count() - 1];
  JtProtector<JtGeom> level;
  if (last.valid()) level = JtProtector<JtGeom>(last.demand());
  return level.valid() ? level->box() : Maths::Box3f(0, 0, 0, 0, 0, 0);
}

void JtTransition::disabled(bool off, JtBody* body) {
  if (levels_.count() == 0 || !levels_[levels_.count() - 1].valid()) return;
  JtProtector<JtGeom> last(levels_[levels_.count() - 1].demand());
  if (last.valid()) last->disabled(off, body);
}

CacheGeom* JtTransition::createRenderable(JtGeomCache* cache) { return new CacheTransition(cache, *this); }

unsigned int JtTransition::packLevels(DStream& stream) const {
  stream.put(caps());
  stream.put(levels_.count());
  for (uint32_t i = 0; i < levels_.count(); ++i) stream.put(levels_[i]);
  return stream.put(transitionTime_);
}

// Reads into locals and assigns the members only once every read has succeeded, so a failed stream
// leaves the caps, levels and time unchanged. The order of reads must match packLevels.
unsigned int JtTransition::unpackLevels(DStream& stream) {
  unsigned int caps = 0;
  unsigned int count = 0;
  Utils::Vector<JtOIDRef<JtGeom>> levels;
  float time = 0.0f;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(count);
  // The count comes from the stream, so it is checked before it drives the loop below.
  if (result == 0) result = stream.checkCount(count, 1);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtOIDRefBase level;
    result = stream.get(level);
    levels.add(JtOIDRef<JtGeom>(level));
  }
  if (result == 0) result = stream.get(time);
  if (result != 0) return result;
  JtGeomCaps::setCaps(caps);
  levels_ = levels;
  transitionTime_ = time;
  return 0;
}

unsigned int JtTransition::pack(DStream& stream) const { return packLevels(stream); }

unsigned int JtTransition::unpack(DStream& stream) { return unpackLevels(stream); }

// Level-of-detail holders --------------------------------------------------------------------------------------

JtLodHolder::JtLodHolder() {}

JtLodHolder::JtLodHolder(JtRegBlank* blank) : JtTransition(blank) {}

unsigned int JtLodHolder::lodRange(float range) {
  lodRange_ = range;
  modified(true);
  return 0;
}

unsigned int JtLodHolder::distLODBias(float bias) {
  distLODBias_ = bias;
  modified(true);
  return 0;
}

CacheGeom* JtLodHolder::createRenderable(JtGeomCache* cache) { return new CacheLod(cache, *this); }

unsigned int JtLodHolder::pack(DStream& stream) const {
  packLevels(stream);
  stream.put(unread_);
  stream.put(lodRange_);
  return stream.put(distLODBias_);
}

unsigned int JtLodHolder::unpack(DStream& stream) {
  unsigned int result = unpackLevels(stream);
  // unread_ is only carried through here, yet it sits between the level data and lodRange_ in the
  // stream, so dropping it would shift the fields after it.
  if (result == 0) result = stream.get(unread_);
  if (result == 0) result = stream.get(lodRange_);
  if (result == 0) result = stream.get(distLODBias_);
  return result;
}

// Transition instances -----------------------------------------------------------------------------------------

JtTransitionInstance::JtTransitionInstance() {}

JtTransitionInstance::JtTransitionInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtTransition>& transition)
    : JtBody(mover, JtOIDRef<JtGeom>(transition)) {}

JtTransitionInstance::JtTransitionInstance(JtRegBlank* blank) : JtBody(blank) {}

unsigned int JtTransitionInstance::level(unsigned int level) {
  level_ = level;
  updateLevel();
  return 0;
}

void JtTransitionInstance::updateLevel() {
  // Without a cache object there is nothing to update yet; level_ keeps the choice, and render
  // tries again.
  if (!jtHoldsObject(cacheObject())) return;
  CacheBody* body = static_cast<CacheBody*>(cacheObject());
  // The cast gives null for a body whose cached geometry is not a CacheTransition, and the level
  // is then not passed on.
  if (auto* transition = dynamic_cast<CacheTransition*>(body->geom())) transition->setLevel(body, 0, level_);
}

void JtTransitionInstance::render(JtGeomCache* cache, bool clip) {
  updateLevel();
  JtBody::render(cache, clip);
}

JtOIDRef<JtBody> JtTransitionInstance::clone(const JtOIDRef<JtMover>& onMover) const {
  // The copy refers to the same transition, so the levels are shared and not duplicated. The
  // protector holds the new body while its level and caps are filled in.
  JtProtector<JtTransitionInstance> copy(new JtTransitionInstance(onMover, JtOIDRef<JtTransition>(geom())));
  copy->level_ = level_;
  copy->setCaps(caps());
  return JtOIDRef<JtBody>(copy->JtStorableBase::self());
}

unsigned int JtTransitionInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(unread_);
  return stream.put(level_);
}

unsigned int JtTransitionInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  if (result == 0) result = stream.get(unread_);
  if (result == 0) result = stream.get(level_);
  return result;
}
