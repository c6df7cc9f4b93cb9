// The renderables of transitions and level-of-detail holders: a holder of the render cache for each level, and
// for each (body, key) the level shown and the one blending in. A blend draws the old level and the new one
// faded in by the share of the transition time gone; the last level is built at once so that something can
// always be drawn while the others load on demand.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "jkworld/geom_cache.h"
#include "jutils/time.h"
#include "jutils/vector.h"

class JtLodHolder;
class JtTransition;

// The level of one body: shown and target are equal when steady; while they differ, the blend started then.
struct JKWORLD_API TransitionState {
  Utils::Time blendStart;
  uint16_t shown = 0;
  uint16_t target = 0;
};

class JKWORLD_API CacheTransition : public CacheGeom {
 public:
  CacheTransition(JtGeomCache* cache, JtTransition& transition);
  CacheTransition(const CacheTransition&) = delete;
  CacheTransition& operator=(const CacheTransition&) = delete;

  // The body's next level: a new state shows it at once, a change starts a blend (or switches at once with a
  // transition time of 0). Levels past the last are the last.
  void setLevel(CacheBody* body, unsigned int key, unsigned int level);
  void render(CacheBody* body, unsigned int key, const JtFadeData* fade, bool clip) override;
  void bodyRemoved(CacheBody* body) override;

  // The body's state, or null.
  const TransitionState* state(CacheBody* body, unsigned int key) const;
  unsigned int levelCount() const { return holders_.count(); }
  GeomHolder* holder(unsigned int level) const { return holders_[level].get(); }
  float transitionTime() const { return transitionTime_; }

 protected:
  bool newFrame(unsigned int& seen) const;

 private:
  using Key = std::pair<CacheBody*, unsigned int>;

  // Draws the level through its holder; false when it has no renderable (asking for it when `load` is set).
  bool drawLevel(unsigned int level, CacheBody* body, unsigned int key, const JtFadeData* fade, bool load, bool clip);
  // The shown level, else the first that draws, else the last one asked for.
  void drawFallBack(TransitionState& state, CacheBody* body, unsigned int key, bool clip);

  float transitionTime_;
  Utils::Vector<Utils::Ref<GeomHolder>> holders_;
  std::map<Key, TransitionState> states_;
  unsigned int frameSeen_ = ~0u;
};

class JKWORLD_API CacheLod : public CacheTransition {
 public:
  CacheLod(JtGeomCache* cache, JtLodHolder& holder);

  // The level of the body's distance from the camera: one level per distance range, shifted by the cache's
  // LOD factor of up to every level.
  void chooseLevel(CacheBody* body, unsigned int key);
  void render(CacheBody* body, unsigned int key, const JtFadeData* fade, bool clip) override;

  float inverseRange() const { return inverseRange_; }

 private:
  float inverseRange_;
  unsigned int rangeFrameSeen_ = ~0u;
};
