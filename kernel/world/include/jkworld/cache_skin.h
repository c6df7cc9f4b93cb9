// The renderable of a skin: its wedges with their blend weights and joint indices in the skin layout of its
// joints per wedge, one element per surface, drawn under the joints' palette in place of the body's model
// matrix. A skin whose joints per wedge lie outside 1 to 4 has no layout and draws nothing.
#pragma once

#include "jkworld/cache_mesh.h"

class JtSkin;

class JKWORLD_API CacheSkin : public CacheMesh {
 public:
  static constexpr unsigned int kMostJointsPerWedge = 4;

  // The skin layout for n joints per wedge: position, n - 1 weights, the blend-index word, normal, one pair of
  // texture coordinates.
  static unsigned int format(unsigned int jointsPerWedge) { return 0x460 | (4 * jointsPerWedge - 3); }

  CacheSkin(JtGeomCache* cache, JtSkin& skin);

  void render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool clip) override;

 protected:
  void build(JtGeom& geom) override;
};
