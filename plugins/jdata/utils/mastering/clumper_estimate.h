// The mastering tool's estimate for one start zone: the engine builds the clumps of the scope around it, the
// zones are levelled by their steps from it, and a row per zone counts itself from the clumps, level by level,
// so that an asset shared by several zones is claimed by the nearest.
#pragma once

#include <map>
#include <vector>

#include "jserver/clump.h"
#include "jserver/zone.h"

namespace JEditor {
class ZAProgressDlgImpl;
}

namespace ClumperHelpers {

class ZoneList;

class ClumperEstimate {
 public:
  // Adds the start zone's summary row with its in-scope zones (within the radius) and fringe (one step
  // further) to the list; nothing when the scope has no clumps. Index: the start zone's place in the run.
  void calculateZone(ZoneList& list, const J::Zone& startZone, unsigned int radius,
                     JEditor::ZAProgressDlgImpl& progress, unsigned int index);

  const std::vector<J::Clump>& clumps() const { return clumps_; }
  const std::map<J::Zone, unsigned int>& levels() const { return levels_; }

 private:
  // Gives the zones that clumps lead to from the zone the next level, depth first; a zone keeps its first.
  void assignLevels(const J::Zone& zone);

  std::vector<J::Clump> clumps_;
  std::map<J::Zone, unsigned int> levels_;
};

}  // namespace ClumperHelpers
