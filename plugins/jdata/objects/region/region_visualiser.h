// The visualiser of a region in the 3-D screens. The active mark of a region shown by an instance (handle
// mode) draws six translucent face quads and an arrow handle standing out of each face; the handle under the
// pointer lights up, and dragging it moves its face along its axis, the whole drag one undo step. The
// instance itself is hidden meanwhile when it could be picked in place of the handles. Every other mark draws
// the region's box, translucent. A region in a read-only file is drawn but ignores the pointer.
#pragma once

#include <memory>
#include <vector>

#include "geom/geom_visualiser.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/region.h"
#include "region/region_vis.h"

namespace JEditor {

class RegionVisualiser : public GeomVisualiser {
  Q_OBJECT

 public:
  // What the visualiser draws now; empty handles and lists for what the mode does not use.
  struct Parts {
    std::vector<J::Group> handleGroups;
    J::Mesh unselHandleMesh;
    J::Mesh selHandleMesh;
    std::vector<J::Instance> selHandles;
    std::vector<J::Instance> unselHandles;
    J::Mesh boxMesh;
    std::vector<J::Mesh> quadMeshes;
    std::vector<J::Instance> quadInstances;
  };

  RegionVisualiser(VisType type, Visualisee* visualisee);
  ~RegionVisualiser() override;

  // The active mark of a region seen through an instance.
  bool handleMode() const;
  // Ends a drag under way without a step, the region's box as it was before the press.
  void abandonDrag();
  J::Region region() const;
  J::Instance instance() const;
  const Parts& parts() const;
  // The lit handle; RegionHandles::kNone when none is.
  unsigned int hovered() const;
  bool readOnly() const;

  void onButtonPress(const PointerEvent& event, const J::RayInfo* pick) override;
  void onButtonRelease(const PointerEvent& event) override;
  void onPosition(const PointerEvent& event) override;
  void onMouseOver(const PointerEvent& event, bool entered, const J::RayInfo* pick) override;

 public slots:
  // A change of the visualised region made elsewhere: handles and quads, or the plain box, anew.
  void onObjectChanged(const J::Object& object);
  void onDhSizeChanged();
  void onRvcColorChanged(JEditor::RegionVisColor index);

 signals:
  // A change of the region that the visualiser made.
  void objectChanged(const J::Object& object);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
