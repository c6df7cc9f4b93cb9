// Files the maker of zone cages with the visualisee kinds ("Zone") while it lives: the plug-in keeps one from
// its load to its unload.
#pragma once

namespace JEditor {

class ZoneVisualiserMaker {
 public:
  ZoneVisualiserMaker();
  ~ZoneVisualiserMaker();
  ZoneVisualiserMaker(const ZoneVisualiserMaker&) = delete;
  ZoneVisualiserMaker& operator=(const ZoneVisualiserMaker&) = delete;
};

}  // namespace JEditor
