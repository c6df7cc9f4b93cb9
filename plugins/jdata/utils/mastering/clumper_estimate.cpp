/*
 * Turns one start zone into a branch of the zone list. The engine builds the clumps of a scope one
 * step wider than the radius, assignLevels() follows them from zone to zone, and the rows are then
 * made level by level. A ZoneItem counts itself in its constructor and claims assets through the
 * summary row, so the order of construction decides which zone carries a shared asset.
 */
#include "mastering/clumper_estimate.h"

#include "analysis/za_progress_dlg.h"
#include "jserver/scope.h"
#include "mastering/clumper_items.h"
#include "mastering/zone_list.h"

namespace ClumperHelpers {

void ClumperEstimate::calculateZone(ZoneList& list, const J::Zone& startZone, unsigned int radius,
                                    JEditor::ZAProgressDlgImpl& progress, unsigned int index) {
  progress.setZoneIndex(index);
  progress.setCurrentZone(QString::fromUtf8(static_cast<const char*>(startZone.name())));
  progress.setCurrentSteps(3);
  progress.setCurrentProgress(0);

  const J::Scope scope = J::Scope::create(startZone.root(), radius + 1);
  progress.setCurrentProgress(1);
  const J::List built = J::Clump::buildClumps(scope);
  clumps_.clear();
  levels_.clear();
  if (built.size() == 0) return;
  progress.setCurrentProgress(2);
  clumps_.reserve(built.size());
  for (unsigned int i = 0; i < built.size(); ++i) clumps_.push_back(J::Clump::cast(built.at(i)));

  levels_[startZone] = 0;
  assignLevels(startZone);
  progress.setCurrentSteps(static_cast<unsigned int>(levels_.size()));
  progress.setCurrentProgress(0);

  auto* summary = new SummaryItem(&list, startZone);
  auto* inScope = new InScopeItem(summary);
  auto* fringe = new FringeItem(summary);
  for (QTreeWidgetItem* row : {static_cast<QTreeWidgetItem*>(summary), static_cast<QTreeWidgetItem*>(inScope),
                               static_cast<QTreeWidgetItem*>(fringe)}) {
    row->setExpanded(true);
  }
  unsigned int done = 0;
  // With radius 2, levels 0 to 2 go under In-Scope and level 3 under Fringe. The rows belong to
  // their parent item.
  for (unsigned int level = 0; level <= radius + 1; ++level) {
    for (const auto& [zone, zoneLevel] : levels_) {
      if (zoneLevel != level) continue;
      new ZoneItem(level <= radius ? static_cast<ClumperItem*>(inScope) : fringe, zone, level, clumps_);
      progress.setCurrentProgress(++done);
    }
  }
}

void ClumperEstimate::assignLevels(const J::Zone& zone) {
  const unsigned int next = levels_[zone] + 1;
  std::vector<J::Zone> found;
  for (const J::Clump& clump : clumps_) {
    if (clump.fromZone() != zone) continue;
    const J::Zone to = clump.toZone();
    // Only newly placed zones are followed, which also ends the recursion where clumps lead back,
    // as from A to B to A.
    if (levels_.emplace(to, next).second) found.push_back(to);
  }
  for (const J::Zone& reached : found) assignLevels(reached);
}

}  // namespace ClumperHelpers
