/*
 * Draws a geometry that exists in several levels and fades from one level to another when the
 * wanted level changes. A TransitionState is kept in states_ for each pair of body and key, with
 * the level shown, the level aimed at and the start of the blend. setLevel moves the target, and
 * render compares the two levels, blends or falls back to whatever can be drawn. CacheLod adds a
 * choice by camera distance, made before the common render runs.
 */
#include "jkworld/cache_transition.h"

#include <cmath>

#include "jdraw/driver_types.h"
#include "jdraw/renderer.h"
#include "jkservices/game_clock.h"
#include "jkworld/cache_shader.h"
#include "jkworld/skin.h"
#include "jkworld/transition.h"
#include "jmaths/matrix4f.h"

namespace {

// The level of a choice value: truncated toward zero to a 32-bit integer, then the unsigned minimum with the
// last level, so that a negative value, one beyond the 32-bit range or none (not a number) is the last level.
unsigned int levelOf(float value, unsigned int last) {
  // The bounds are compared in double because 2147483647 has no exact float. With last = 3, 2.7
  // gives 2 and -0.5 gives 0, while -1.0 becomes 4294967295 and so gives 3.
  const double truncated = std::trunc(static_cast<double>(value));
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return last;
  const unsigned int level = static_cast<unsigned int>(static_cast<int32_t>(truncated));
  return level < last ? level : last;
}

}  // namespace

// A level without a valid reference still gets an empty holder, so that an index into holders_ is
// also the transition's level index. The joint count is the largest among the levels that are
// exactly JtSkin.
CacheTransition::CacheTransition(JtGeomCache* cache, JtTransition& transition)
    : CacheGeom(cache, JtOIDRef<JtGeom>(transition.JtStorableBase::self())),
      transitionTime_(transition.transitionTime()) {
  unsigned int joints = 0;
  for (unsigned int i = 0; i < transition.geomCount(); ++i) {
    const JtOIDRef<JtGeom>& level = transition.geom(i);
    if (!level.valid()) {
      holders_.add(Utils::Ref<GeomHolder>());
      continue;
    }
    JtProtector<JtGeom> geom(level.demand());
    if (geom.valid() && jtIsExactly<JtSkin>(*geom)) {
      const unsigned int count = static_cast<const JtSkin&>(*geom).jointCount();
      joints = count > joints ? count : joints;
    }
    holders_.add(Utils::Ref<GeomHolder>(cache->getGeomHolder(level)));
  }
  jointCount(joints);
  // The last level is prepared at once, as it is the one drawFallBack ends on.
  if (holders_.count() > 0 && holders_[holders_.count() - 1]) holders_[holders_.count() - 1]->createRenderable();
}

const TransitionState* CacheTransition::state(CacheBody* body, unsigned int key) const {
  const auto found = states_.find(Key(body, key));
  return found == states_.end() ? nullptr : &found->second;
}

// The first call for a pair sets shown and target alike, so nothing fades in. A new target during
// a blend restarts the clock but leaves shown: from 0 towards 2, a call with 1 blends from 0 to 1.
void CacheTransition::setLevel(CacheBody* body, unsigned int key, unsigned int level) {
  if (holders_.count() == 0) return;
  const uint16_t wanted = static_cast<uint16_t>(level < holders_.count() ? level : holders_.count() - 1);
  const auto found = states_.find(Key(body, key));
  if (found == states_.end()) {
    TransitionState fresh;
    fresh.shown = fresh.target = wanted;
    states_.emplace(Key(body, key), fresh);
    return;
  }
  TransitionState& state = found->second;
  // Callers may repeat the same level each frame; without this return the blend would start again
  // each time.
  if (state.target == wanted) return;
  state.target = wanted;
  if (transitionTime_ > 0.0f) {
    state.blendStart = JtGameClock::theGameClock().time();
  } else {
    state.shown = wanted;
  }
}

// True once per frame for each counter passed in, so every user needs a counter of its own.
bool CacheTransition::newFrame(unsigned int& seen) const {
  if (seen == cache_->frameCount()) return false;
  seen = cache_->frameCount();
  return true;
}

bool CacheTransition::drawLevel(unsigned int level, CacheBody* body, unsigned int key, const JtFadeData* fade,
                                bool load, bool clip) {
  GeomHolder* holder = level < holders_.count() ? holders_[level].get() : nullptr;
  return holder && holder->render(body, key, fade, load, clip);
}

// A pair not seen before is only recorded at level 0 and not drawn in this call. The fade passed
// in is not used.
void CacheTransition::render(CacheBody* body, unsigned int key, const JtFadeData*, bool clip) {
  const auto found = states_.find(Key(body, key));
  if (found == states_.end()) {
    setLevel(body, key, 0);
    return;
  }
  // The time is read again at most once a frame, and only from a resident object, so that drawing
  // does not load it.
  if (newFrame(frameSeen_) && geom().resident()) {
    JtProtector<JtGeom> transition(geom().demand());
    if (transition.valid()) transitionTime_ = static_cast<const JtTransition&>(*transition).transitionTime();
  }
  TransitionState& state = found->second;
  const unsigned int target = state.target;
  if (state.shown != target) {
    // With a start of 10, a time of 11 and a transition time of 4, x is 0.25: the old level is
    // drawn whole, then the target over it with factor 0.25.
    const double x = static_cast<double>(JtGameClock::theGameClock().time() - state.blendStart) / transitionTime_;
    if (x > 1.0) {
      state.shown = state.target;
      if (drawLevel(target, body, key, nullptr, true, clip)) return;
    } else if (!(target < holders_.count() && holders_[target] && holders_[target]->hasRenderable())) {
      // The target has no renderable yet; it is requested with load set, and drawFallBack below
      // then draws the level shown.
      drawLevel(target, body, key, nullptr, true, clip);
    } else if (state.shown < holders_.count() && holders_[state.shown] && holders_[state.shown]->hasRenderable()) {
      drawLevel(state.shown, body, key, nullptr, true, clip);
      JtFadeData fading;
      fading.factor = static_cast<float>(x);
      fading.depthWriteOff = false;
      drawLevel(target, body, key, &fading, true, clip);
      return;
    }
  }
  drawFallBack(state, body, key, clip);
}

// Tries the shown level, then the first level that draws without loading, and at last the final
// level with loading allowed.
void CacheTransition::drawFallBack(TransitionState& state, CacheBody* body, unsigned int key, bool clip) {
  if (drawLevel(state.shown, body, key, nullptr, true, clip)) return;
  for (unsigned int level = 0; level < holders_.count(); ++level) {
    if (drawLevel(level, body, key, nullptr, false, clip)) return;
  }
  if (holders_.count() > 0) drawLevel(holders_.count() - 1, body, key, nullptr, true, clip);
}

// The states are keyed by the body's address, so one left behind would pass to a later body at
// that address.
void CacheTransition::bodyRemoved(CacheBody* body) {
  for (auto at = states_.begin(); at != states_.end();) {
    at = at->first.first == body ? states_.erase(at) : std::next(at);
  }
}

CacheLod::CacheLod(JtGeomCache* cache, JtLodHolder& holder)
    : CacheTransition(cache, holder), inverseRange_(1.0f / holder.lodRange()) {}

// Takes the position from the renderer's model matrix, which must be set beforehand. With 4
// levels, range 100, distance 250, angle 1 and factor 0 the value is 2.5, level 2; a factor of
// 0.25 adds one level.
void CacheLod::chooseLevel(CacheBody* body, unsigned int key) {
  const unsigned int n = levelCount();
  if (n == 0) return;
  Maths::Matrix4f model;
  cache_->renderer()->getMatrix(Draw::kModelMatrix, model);
  const Maths::Vec3<float> position(model[3].x, model[3].y, model[3].z);
  const float distance = (position - cache_->cameraPosition()).modulus();
  const float value = distance * cache_->xAngle() * inverseRange_ + static_cast<float>(n) * cache_->lodFactor();
  setLevel(body, key, levelOf(value, n - 1));
}

void CacheLod::render(CacheBody* body, unsigned int key, const JtFadeData* fade, bool clip) {
  if (newFrame(rangeFrameSeen_) && geom().resident()) {
    JtProtector<JtGeom> holder(geom().demand());
    if (holder.valid()) inverseRange_ = 1.0f / static_cast<const JtLodHolder&>(*holder).lodRange();
  }
  // Choosing first creates the state, so that even a first render finds one and draws.
  chooseLevel(body, key);
  CacheTransition::render(body, key, fade, clip);
}
