// The cluster the cluster tests share, made in the sample database's plinth: the cluster "frame" of three
// transforms (0 and 2 roots, 2 two units to the side of 0, 1 under 0 one unit to the other side) with the meshes "CRATE" and "rail" on transform 0, "bolt" on 1 and
// "CRATE" on 2; the design name "wheel" of transform 0 as its fact, the markups "front" and "rear" on
// transform 0 through jgamedev's heart target; and the cluster instance "rig" of it in the group "plinth".
#pragma once

#include "jserver/cluster_instance.h"
#include "jserver/database.h"

namespace JDataTest {

struct ClusterFixture {
  // False when the engine refused a step.
  static bool build(const J::Database& database);
  static J::Cluster frame();
  static J::ClusterInstance rig();
};

}  // namespace JDataTest
